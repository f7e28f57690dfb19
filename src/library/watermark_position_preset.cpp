#include "library/watermark_position_preset.h"

#include "base/logging.h"
#include "base/settings_keys.h"
#include "base/uuid_text.h"
#include "library/library_json.h"

#include <algorithm>

namespace qv {

QPointF WatermarkPositionPreset::adjustedPosition(double videoAspectRatio) const {
    if (videoAspectRatio == aspectRatio)
        return position;
    return {std::clamp(position.x(), 0.0, 1.0), std::clamp(position.y(), 0.0, 1.0)};
}

QJsonObject WatermarkPositionPreset::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("position"), LibraryJson::pairArray(position.x(), position.y())},
        {QStringLiteral("scale"), scale},
        {QStringLiteral("aspectRatio"), aspectRatio},
        {QStringLiteral("createdDate"), LibraryJson::referenceSeconds(createdDate)},
        {QStringLiteral("isBuiltIn"), isBuiltIn},
    };
}

WatermarkPositionPreset WatermarkPositionPreset::fromJson(const JsonObjectReader& json) {
    WatermarkPositionPreset preset;
    preset.id = json.requiredString(QStringLiteral("id"));
    preset.name = json.requiredString(QStringLiteral("name"));
    preset.position = LibraryJson::pointFrom(json.required(QStringLiteral("position")));
    preset.scale = json.requiredDouble(QStringLiteral("scale"));
    preset.aspectRatio = json.requiredDouble(QStringLiteral("aspectRatio"));
    preset.createdDate = LibraryJson::dateFromReferenceSeconds(json.requiredDouble(QStringLiteral("createdDate")));
    preset.isBuiltIn = json.requiredBool(QStringLiteral("isBuiltIn"));
    return preset;
}

WatermarkPositionPresetManager::WatermarkPositionPresetManager(QObject* parent) : QObject(parent) {
    loadPresets();
    if (!SettingsKeys::watermarkBuiltinPresetsInitialized.read())
        SettingsKeys::watermarkBuiltinPresetsInitialized.write(true);
}

WatermarkPositionPresetManager& WatermarkPositionPresetManager::shared() {
    static WatermarkPositionPresetManager* instance = new WatermarkPositionPresetManager();
    return *instance;
}

void WatermarkPositionPresetManager::loadPresets() {
    const QList<QJsonObject> stored = SettingsKeys::watermarkPositionPresets.read();
    QList<WatermarkPositionPreset> presets;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        try {
            presets.append(WatermarkPositionPreset::fromJson(
                JsonObjectReader(stored[i], QStringLiteral("watermark_position_presets[%1]").arg(i))));
        } catch (const JsonDecodeError& error) {
            QV_LOG_WARNING("Skipped an unreadable watermark preset at {}: {}", error.path(), error.reason());
        }
    }
    const qsizetype count = presets.size();
    presets.removeIf([](const WatermarkPositionPreset& preset) { return preset.isBuiltIn; });
    m_presets = std::move(presets);
    if (m_presets.size() != count)
        savePresets();
    emit presetsChanged();
}

void WatermarkPositionPresetManager::savePresets() const {
    QList<QJsonObject> stored;
    for (const WatermarkPositionPreset& preset : m_presets)
        stored.append(preset.toJson());
    SettingsKeys::watermarkPositionPresets.write(stored);
    SettingsKeys::watermarkBuiltinPresetsInitialized.write(true);
}

void WatermarkPositionPresetManager::addPreset(const QString& name, const QPointF& position, double scale,
                                               double aspectRatio) {
    if (name.isEmpty())
        return;
    m_presets.append({newUuidText(), name, position, scale, aspectRatio, QDateTime::currentDateTimeUtc(), false});
    savePresets();
    emit presetsChanged();
}

void WatermarkPositionPresetManager::deletePreset(const QString& id) {
    m_presets.removeIf([&](const WatermarkPositionPreset& preset) { return preset.id == id && !preset.isBuiltIn; });
    savePresets();
    emit presetsChanged();
}

} // namespace qv
