#pragma once

#include "base/settings_key.h"

#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace qv {

// The output resolution of an export. Its raw value is what the option's button shows.
enum class ResolutionOption { p720, p1080, p2K, original };

const QList<ResolutionOption>& allResolutionOptions();
QString rawValue(ResolutionOption option);  // "720p", "1080p", "2K", "原始"
std::optional<ResolutionOption> resolutionOptionFromRaw(const QString& raw);
// The localisation key of the option's display name: "720p", "1080p", "2K", "original".
QString displayNameKey(ResolutionOption option);
// The fixed output height (720, 1080, 1440); none for the original size.
std::optional<double> fixedHeight(ResolutionOption option);

// The size an export asks for: a fixed height with the width that keeps `aspectRatio`, or the
// source's own size. Not rounded: the renderer makes the encoded size whole and even.
QSizeF outputSize(ResolutionOption option, double aspectRatio, QSizeF originalSize);
// What an export of `source` asked for `asked` renders: the source's aspect at the asked height,
// or the source's own size when nothing is asked (a zero side). May be fractional.
QSizeF renderedSize(QSizeF asked, QSizeF source);
// The frame such an export writes: the rendered size with the fractions dropped and each side
// made even (H.264 4:2:0 needs even sides). The renderer renders this size and the options
// sheet names it.
QSize writtenFrameSize(QSizeF asked, QSizeF source);
// The line under the resolution buttons, e.g. "1080p (1662×1080)": the raw value and the size
// of the frame the export writes.
QString displayText(ResolutionOption option, double aspectRatio, QSizeF originalSize);

// The output frame rate; the raw value is frames per second.
enum class FrameRateOption { fps15 = 15, fps30 = 30, fps60 = 60 };

const QList<FrameRateOption>& allFrameRateOptions();
std::optional<FrameRateOption> frameRateOptionFromRaw(int raw);
QString buttonLabel(FrameRateOption option);  // "15fps", "30fps", "60fps"

// The quality; its raw value goes unchanged to the export writer's bit-rate rule.
enum class VideoQuality { low, medium, high };

const QList<VideoQuality>& allVideoQualities();
double rawValue(VideoQuality quality);  // 0.3, 0.7, 1.0
// Exactly 0.3, 0.7 or 1.0; nothing for any other number.
std::optional<VideoQuality> videoQualityFromRaw(double raw);
QString displayNameKey(VideoQuality quality);  // "low", "medium", "high"

// The three remembered choices of the options sheet, as their raw values.
namespace ExportSettingsKeys {
inline const SettingsKey<QString> selectedResolution{QStringLiteral("selectedResolution"), QStringLiteral("1080p")};
inline const SettingsKey<int> selectedFrameRate{QStringLiteral("selectedFrameRate"), 60};
inline const SettingsKey<double> selectedQuality{QStringLiteral("selectedQuality"), 0.7};
} // namespace ExportSettingsKeys

// One choice of the three options. A stored value that names no option (edited by hand,
// written by another version) reads as the default: 1080p, 60 fps, medium. The stored value
// itself stays until the user picks again.
struct ExportOptions {
    ResolutionOption resolution = ResolutionOption::p1080;
    FrameRateOption frameRate = FrameRateOption::fps60;
    VideoQuality quality = VideoQuality::medium;

    bool operator==(const ExportOptions&) const = default;

    static ExportOptions stored();
    static void store(ResolutionOption option);
    static void store(FrameRateOption option);
    static void store(VideoQuality quality);
};

// Elapsed seconds as "mm:ss" (fractions dropped; minutes keep counting past 99: "100:00").
QString formatTime(double seconds);

} // namespace qv
