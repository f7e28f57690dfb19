#include "library/custom_background.h"

#include "base/iso_date.h"
#include "library/library_json.h"

namespace qv {

QJsonObject CustomBackground::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("filename"), filename},
        {QStringLiteral("originalPath"), LibraryJson::fileUrlText(originalPath)},
        {QStringLiteral("thumbnailPath"), LibraryJson::fileUrlText(thumbnailPath)},
        {QStringLiteral("uploadDate"), formatInternetDateTime(uploadDate)},
        {QStringLiteral("fileSize"), fileSize},
        {QStringLiteral("dimensions"), LibraryJson::pairArray(dimensions.width(), dimensions.height())},
        {QStringLiteral("sortOrder"), sortOrder},
    };
}

CustomBackground CustomBackground::fromJson(const JsonObjectReader& json) {
    CustomBackground background;
    background.id = json.requiredString(QStringLiteral("id"));
    background.filename = json.requiredString(QStringLiteral("filename"));
    background.originalPath = LibraryJson::pathFromFileUrl(json.required(QStringLiteral("originalPath")));
    background.thumbnailPath = LibraryJson::pathFromFileUrl(json.required(QStringLiteral("thumbnailPath")));
    const JsonValueReader date = json.required(QStringLiteral("uploadDate"));
    const std::optional<QDateTime> parsed = parseInternetDateTime(date.toString());
    if (!parsed)
        date.fail(QStringLiteral("expected an ISO 8601 date"));
    background.uploadDate = *parsed;
    background.fileSize = json.requiredInt64(QStringLiteral("fileSize"));
    background.dimensions = LibraryJson::sizeFrom(json.required(QStringLiteral("dimensions")));
    background.sortOrder = json.requiredInt64(QStringLiteral("sortOrder"));
    return background;
}

} // namespace qv
