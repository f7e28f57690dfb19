#include "base/resolution.h"

namespace qv {

const QList<Resolution>& allResolutions() {
    static const QList<Resolution> all{Resolution::Original, Resolution::Res720p, Resolution::Res1080p,
                                       Resolution::Res2K, Resolution::Res4K};
    return all;
}

std::optional<Resolution> resolutionFromRaw(int raw) {
    if (raw < 0 || raw > 4) return std::nullopt;
    return Resolution(raw);
}

QString displayNameKey(Resolution resolution) {
    switch (resolution) {
    case Resolution::Original: return QStringLiteral("resolution_original");
    case Resolution::Res720p: return QStringLiteral("resolution_720p");
    case Resolution::Res1080p: return QStringLiteral("resolution_1080p");
    case Resolution::Res2K: return QStringLiteral("resolution_2k");
    case Resolution::Res4K: return QStringLiteral("resolution_4k");
    }
    return {};
}

std::optional<int> targetHeight(Resolution resolution) {
    switch (resolution) {
    case Resolution::Original: return std::nullopt;
    case Resolution::Res720p: return 720;
    case Resolution::Res1080p: return 1080;
    case Resolution::Res2K: return 1440;
    case Resolution::Res4K: return 2160;
    }
    return std::nullopt;
}

} // namespace qv
