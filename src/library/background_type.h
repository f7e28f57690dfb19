#pragma once

#include <QString>

#include <optional>

namespace qv {

// Which kind of picture lies behind the screen card. Stored by its raw value.
enum class BackgroundType { Wallpaper, Gradient, Color, Custom };

QString backgroundTypeRawValue(BackgroundType type);                       // "Wallpaper", "Gradient", "Color", "Custom"
std::optional<BackgroundType> backgroundTypeFromRawValue(const QString& rawValue);
QString backgroundTypeCaseName(BackgroundType type);                       // "wallpaper", "gradient", "color", "custom"

} // namespace qv
