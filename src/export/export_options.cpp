#include "export/export_options.h"

#include "project/localized_text.h"

#include <climits>
#include <cmath>

namespace qv {

const QList<ResolutionOption>& allResolutionOptions() {
    static const QList<ResolutionOption> options{ResolutionOption::p720, ResolutionOption::p1080,
                                                 ResolutionOption::p2K, ResolutionOption::original};
    return options;
}

QString rawValue(ResolutionOption option) {
    switch (option) {
    case ResolutionOption::p720: return QStringLiteral("720p");
    case ResolutionOption::p1080: return QStringLiteral("1080p");
    case ResolutionOption::p2K: return QStringLiteral("2K");
    case ResolutionOption::original: return QStringLiteral("原始");
    }
    return {};
}

std::optional<ResolutionOption> resolutionOptionFromRaw(const QString& raw) {
    for (ResolutionOption option : allResolutionOptions())
        if (rawValue(option) == raw)
            return option;
    return std::nullopt;
}

QString displayNameKey(ResolutionOption option) {
    return option == ResolutionOption::original ? QStringLiteral("original") : rawValue(option);
}

std::optional<double> fixedHeight(ResolutionOption option) {
    switch (option) {
    case ResolutionOption::p720: return 720.0;
    case ResolutionOption::p1080: return 1080.0;
    case ResolutionOption::p2K: return 1440.0;
    case ResolutionOption::original: break;
    }
    return std::nullopt;
}

QSizeF outputSize(ResolutionOption option, double aspectRatio, QSizeF originalSize) {
    if (const auto height = fixedHeight(option))
        return {aspectRatio * *height, *height};
    return originalSize;
}

QSizeF renderedSize(QSizeF asked, QSizeF source) {
    if (asked.width() == 0 || asked.height() == 0)
        return source;
    // Multiplied first: the source's own height gives back exactly its own width.
    return {source.width() * asked.height() / source.height(), asked.height()};
}

QSize writtenFrameSize(QSizeF asked, QSizeF source) {
    const QSizeF rendered = renderedSize(asked, source);
    const auto even = [](double side) {
        return std::isfinite(side) && side > 0 && side < double(INT_MAX) ? int(side) & ~1 : 0;
    };
    return {even(rendered.width()), even(rendered.height())};
}

QString displayText(ResolutionOption option, double aspectRatio, QSizeF originalSize) {
    const QSize size = writtenFrameSize(outputSize(option, aspectRatio, originalSize), originalSize);
    return QStringLiteral("%1 (%2×%3)")
        .arg(localizedText(rawValue(option).toUtf8().constData()))
        .arg(size.width())
        .arg(size.height());
}

const QList<FrameRateOption>& allFrameRateOptions() {
    static const QList<FrameRateOption> options{FrameRateOption::fps15, FrameRateOption::fps30, FrameRateOption::fps60};
    return options;
}

std::optional<FrameRateOption> frameRateOptionFromRaw(int raw) {
    for (FrameRateOption option : allFrameRateOptions())
        if (int(option) == raw)
            return option;
    return std::nullopt;
}

QString buttonLabel(FrameRateOption option) {
    return QStringLiteral("%1fps").arg(int(option));
}

const QList<VideoQuality>& allVideoQualities() {
    static const QList<VideoQuality> qualities{VideoQuality::low, VideoQuality::medium, VideoQuality::high};
    return qualities;
}

double rawValue(VideoQuality quality) {
    switch (quality) {
    case VideoQuality::low: return 0.3;
    case VideoQuality::medium: return 0.7;
    case VideoQuality::high: return 1.0;
    }
    return 1.0;
}

std::optional<VideoQuality> videoQualityFromRaw(double raw) {
    for (VideoQuality quality : allVideoQualities())
        if (rawValue(quality) == raw)
            return quality;
    return std::nullopt;
}

QString displayNameKey(VideoQuality quality) {
    switch (quality) {
    case VideoQuality::low: return QStringLiteral("low");
    case VideoQuality::medium: return QStringLiteral("medium");
    case VideoQuality::high: return QStringLiteral("high");
    }
    return {};
}

ExportOptions ExportOptions::stored() {
    const ExportOptions fallback;
    return {resolutionOptionFromRaw(ExportSettingsKeys::selectedResolution.read()).value_or(fallback.resolution),
            frameRateOptionFromRaw(ExportSettingsKeys::selectedFrameRate.read()).value_or(fallback.frameRate),
            videoQualityFromRaw(ExportSettingsKeys::selectedQuality.read()).value_or(fallback.quality)};
}

void ExportOptions::store(ResolutionOption option) {
    ExportSettingsKeys::selectedResolution.write(rawValue(option));
}

void ExportOptions::store(FrameRateOption option) {
    ExportSettingsKeys::selectedFrameRate.write(int(option));
}

void ExportOptions::store(VideoQuality quality) {
    ExportSettingsKeys::selectedQuality.write(rawValue(quality));
}

QString formatTime(double seconds) {
    const auto whole = qint64(std::trunc(seconds));
    const qint64 minutes = whole / 60;
    return QString::asprintf("%02lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(whole - minutes * 60));
}

} // namespace qv
