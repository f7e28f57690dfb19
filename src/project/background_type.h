#pragma once

#include "project/named_enum.h"

namespace qv {

// What lies behind the screen card; stored by its raw text ("Wallpaper", "Gradient", ...).
enum class BackgroundType { Wallpaper, Gradient, Color, Custom };

inline constexpr NamedEnum<BackgroundType, 4> backgroundTypeNames{{{
    {BackgroundType::Wallpaper, "Wallpaper"},
    {BackgroundType::Gradient, "Gradient"},
    {BackgroundType::Color, "Color"},
    {BackgroundType::Custom, "Custom"},
}}};

// The localisation key of its title, e.g. "background_type_gradient".
QString titleKey(BackgroundType type);

} // namespace qv
