#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qv {

// The capture-resolution setting; stored by its integer raw value.
enum class Resolution { Original = 0, Res720p = 1, Res1080p = 2, Res2K = 3, Res4K = 4 };

const QList<Resolution>& allResolutions();
std::optional<Resolution> resolutionFromRaw(int raw);
// The localisation key of its display name, e.g. "resolution_1080p".
QString displayNameKey(Resolution resolution);
// The target height in pixels; none for the original size (capped at 2160 by the capture).
std::optional<int> targetHeight(Resolution resolution);

} // namespace qv
