#include "library/custom_watermark.h"

#include "library/library_json.h"

#include <array>

namespace qv {
namespace {

const std::array<std::pair<WatermarkPosition, QLatin1String>, 5> rawValues{{
    {WatermarkPosition::TopLeft, QLatin1String("topLeft")},
    {WatermarkPosition::TopRight, QLatin1String("topRight")},
    {WatermarkPosition::BottomLeft, QLatin1String("bottomLeft")},
    {WatermarkPosition::BottomRight, QLatin1String("bottomRight")},
    {WatermarkPosition::Custom, QLatin1String("custom")},
}};

} // namespace

QString watermarkPositionRawValue(WatermarkPosition position) {
    for (const auto& [value, raw] : rawValues)
        if (value == position)
            return raw;
    return {};
}

std::optional<WatermarkPosition> watermarkPositionFromRawValue(const QString& text) {
    for (const auto& [value, raw] : rawValues)
        if (text == raw)
            return value;
    return std::nullopt;
}

QJsonObject CustomWatermark::toJson() const {
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("filename"), filename},
        {QStringLiteral("originalPath"), LibraryJson::fileUrlText(originalPath)},
        {QStringLiteral("thumbnailPath"), LibraryJson::fileUrlText(thumbnailPath)},
        {QStringLiteral("uploadDate"), LibraryJson::referenceSeconds(uploadDate)},
        {QStringLiteral("fileSize"), fileSize},
        {QStringLiteral("dimensions"), LibraryJson::pairArray(dimensions.width(), dimensions.height())},
        {QStringLiteral("sortOrder"), sortOrder},
        {QStringLiteral("position"), watermarkPositionRawValue(position)},
        {QStringLiteral("scale"), scale},
        {QStringLiteral("opacity"), opacity},
    };
    if (customPosition)
        json.insert(QStringLiteral("customPosition"), LibraryJson::pairArray(customPosition->x(), customPosition->y()));
    return json;
}

CustomWatermark CustomWatermark::fromJson(const JsonObjectReader& json) {
    CustomWatermark watermark;
    watermark.id = json.requiredString(QStringLiteral("id"));
    watermark.filename = json.requiredString(QStringLiteral("filename"));
    watermark.originalPath = LibraryJson::pathFromFileUrl(json.required(QStringLiteral("originalPath")));
    watermark.thumbnailPath = LibraryJson::pathFromFileUrl(json.required(QStringLiteral("thumbnailPath")));
    watermark.uploadDate = LibraryJson::dateFromReferenceSeconds(json.requiredDouble(QStringLiteral("uploadDate")));
    watermark.fileSize = json.requiredInt64(QStringLiteral("fileSize"));
    watermark.dimensions = LibraryJson::sizeFrom(json.required(QStringLiteral("dimensions")));
    watermark.sortOrder = json.requiredInt64(QStringLiteral("sortOrder"));
    const JsonValueReader position = json.required(QStringLiteral("position"));
    const std::optional<WatermarkPosition> parsed = watermarkPositionFromRawValue(position.toString());
    if (!parsed)
        position.fail(QStringLiteral("unknown position"));
    watermark.position = *parsed;
    if (const std::optional<JsonValueReader> point = json.optional(QStringLiteral("customPosition")))
        watermark.customPosition = LibraryJson::pointFrom(*point);
    watermark.scale = json.requiredDouble(QStringLiteral("scale"));
    watermark.opacity = json.requiredDouble(QStringLiteral("opacity"));
    return watermark;
}

} // namespace qv
