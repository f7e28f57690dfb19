#include "recording/capture_configuration.h"

#include "base/settings_keys.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <thread>

namespace qv {
namespace {

constexpr int maximumOriginalHeight = 2160;

int evenFloor(int value) {
    return value - value % 2;
}

} // namespace

OutputSize CaptureConfiguration::scaledOutputSize(int width, int height, double scaleFactor, Resolution resolution) {
    if (height <= 0 || width <= 0)
        return {0, 0, scaleFactor};
    const std::optional<int> target = targetHeight(resolution);
    const double factor = target ? double(*target) / height : std::min(double(maximumOriginalHeight) / height, 1.0);
    return {int(width * factor), int(height * factor), scaleFactor * factor};
}

qint64 CaptureConfiguration::integerScale(double scaleFactor) {
    return std::max<qint64>(1, qint64(std::floor(scaleFactor + 1e-9)));
}

std::optional<CaptureConfiguration> CaptureConfiguration::make(const RecordingConfig& request, const PlatformDisplay& display,
                                                               Resolution resolution, int frameRate) {
    CaptureConfiguration configuration;
    configuration.display = display;
    configuration.frameRate = frameRate;
    const double scale = display.scaleFactor > 0 ? display.scaleFactor : 1.0;
    configuration.integerScaleFactor = integerScale(scale);
    const QRect displayRect(QPoint(0, 0), display.geometry.size());
    configuration.sourceRect = displayRect;
    if (request.streamType == StreamType::Area && request.area) {
        const QRectF& area = *request.area;
        const double heightPoints = display.geometry.height() / scale;
        const double top = heightPoints - area.y() - area.height();
        const QRect pixels(int(area.x() * scale), int(top * scale), int(area.width() * scale), int(area.height() * scale));
        configuration.sourceRect = pixels.intersected(displayRect);
        if (configuration.sourceRect.isEmpty())
            return std::nullopt;
    }
    const OutputSize output =
        scaledOutputSize(configuration.sourceRect.width(), configuration.sourceRect.height(), scale, resolution);
    configuration.outputSize = QSize(output.width, output.height);
    configuration.encodedSize = QSize(evenFloor(output.width), evenFloor(output.height));
    configuration.effectiveScale = output.scale;
    return configuration;
}

ScreenCaptureSettings CaptureConfiguration::screenCaptureSettings(const QString& xDisplay) const {
    ScreenCaptureSettings settings;
    settings.displayId = display.id;
    if (sourceRect != QRect(QPoint(0, 0), display.geometry.size()))
        settings.area = sourceRect;
    settings.frameRate = frameRate;
    settings.queueDepth = queueDepth;
    settings.xDisplay = xDisplay;
    return settings;
}

RecordingDefaults RecordingDefaults::read() {
    RecordingDefaults defaults;
    bool ok = false;
    const int frameRate = UserDefaults::value(QStringLiteral("frameRate")).toInt(&ok);
    if (ok && frameRate >= 1 && frameRate <= 240)
        defaults.frameRate = frameRate;
    const double quality = UserDefaults::value(QStringLiteral("videoQuality")).toDouble(&ok);
    if (ok && std::isfinite(quality))
        defaults.videoQuality = quality;
    const QVariant encoder = UserDefaults::value(QStringLiteral("encoder"));
    if (encoder.isValid())
        defaults.encoder = encoder.toString();
    return defaults;
}

qint64 screenBitRate(VideoCodec codec, double videoQuality, int width, int height, int frameRate) {
    const double factor = codec == VideoCodec::hevc ? 0.5 : 0.9;
    constexpr qint64 leastBitRate = 100'000;
    return std::max(leastBitRate, qint64(std::max(videoQuality, 1.0) * factor * width * height * frameRate));
}

VideoEncoderSettings screenVideoSettings(QSize size, const RecordingDefaults& defaults) {
    VideoEncoderSettings settings;
    settings.width = size.width();
    settings.height = size.height();
    settings.codec = defaults.encoder == QLatin1String("h265") ? VideoCodec::hevc : VideoCodec::h264;
    settings.averageBitRate = screenBitRate(settings.codec, defaults.videoQuality, size.width(), size.height(), defaults.frameRate);
    settings.frameRate = defaults.frameRate;
    settings.keyFrameInterval = 2 * defaults.frameRate;
    settings.timing = FrameTiming::variable;
    settings.lowLatency = true;
    // Four encoder threads keep 1080p60 real time with room to spare; more only cost memory
    // (every frame thread holds frames of its own) and warm-up time at the start.
    settings.threads = int(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    return settings;
}

AudioEncoderSettings recordedAudioSettings() {
    return AudioEncoderSettings{44100, 2, 96000};
}

MediaWriterSettings recordingWriterSettings(const QString& path, std::optional<VideoEncoderSettings> video,
                                            std::optional<AudioEncoderSettings> audio) {
    MediaWriterSettings settings;
    settings.path = path;
    settings.container = video ? MediaContainer::mp4 : MediaContainer::m4a;
    settings.mode = WriterMode::crashSafe;
    settings.video = std::move(video);
    settings.audio = std::move(audio);
    return settings;
}

} // namespace qv
