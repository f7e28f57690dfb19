#include "library/background_type.h"

#include <array>

namespace qv {

namespace {

constexpr std::array<BackgroundType, 4> allTypes = {BackgroundType::Wallpaper, BackgroundType::Gradient,
                                                    BackgroundType::Color, BackgroundType::Custom};

} // namespace

QString backgroundTypeRawValue(BackgroundType type) {
    switch (type) {
    case BackgroundType::Wallpaper: return QStringLiteral("Wallpaper");
    case BackgroundType::Gradient: return QStringLiteral("Gradient");
    case BackgroundType::Color: return QStringLiteral("Color");
    case BackgroundType::Custom: return QStringLiteral("Custom");
    }
    return {};
}

std::optional<BackgroundType> backgroundTypeFromRawValue(const QString& rawValue) {
    for (BackgroundType type : allTypes)
        if (backgroundTypeRawValue(type) == rawValue)
            return type;
    return std::nullopt;
}

QString backgroundTypeCaseName(BackgroundType type) {
    return backgroundTypeRawValue(type).toLower();
}

} // namespace qv
