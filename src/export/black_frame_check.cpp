#include "export/black_frame_check.h"

#include "base/logging.h"

#include <QDir>

#include <thread>

namespace qv {
namespace {

// The ratio of dark samples above which a picture is black.
constexpr double blackRatioLimit = 0.8;

// Sleeps in short steps so that a cancellation ends the wait at once.
bool sleepUnlessCancelled(std::chrono::milliseconds duration, const std::atomic<bool>& cancelled) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        if (cancelled)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), until - std::chrono::steady_clock::now()));
    }
    return !cancelled;
}

} // namespace

bool isDarkPixel(QRgb pixel, double threshold) {
    if (qAlpha(pixel) == 0)
        return false;
    const double luminance = 0.299 * qRed(pixel) / 255.0 + 0.587 * qGreen(pixel) / 255.0 + 0.114 * qBlue(pixel) / 255.0;
    return luminance < threshold;
}

bool isBlackSampleCount(int darkSamples, int samples) {
    return samples > 0 && double(darkSamples) / samples > blackRatioLimit;
}

bool isBlackScreen(const QImage& image, double threshold, QRandomGenerator& random) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        QV_LOG_ERROR("Failed to get CGImage from NSImage");
        return true;
    }
    int dark = 0;
    for (int i = 0; i < blackSampleCount; ++i) {
        const int x = int(random.bounded(image.width()));
        const int y = int(random.bounded(image.height()));
        // pixel() hands premultiplied formats as stored; pixelColor() takes the alpha out.
        if (isDarkPixel(image.pixelColor(x, y).rgba(), threshold))
            ++dark;
    }
    const double ratio = double(dark) / blackSampleCount;
    const bool black = isBlackSampleCount(dark);
    QV_LOG_VERBOSE("Screen appears to be {} (black pixel ratio: {:.2f})", black ? "black" : "non-black", ratio);
    return black;
}

QString diagnosticSnapshotName(const QDateTime& time, quint64 processedFrameCount) {
    const qint64 milliseconds = time.toMSecsSinceEpoch();
    return QString::asprintf("screen_capture_%lld_%03lld_frame%llu.png", static_cast<long long>(milliseconds / 1000),
                             static_cast<long long>(milliseconds % 1000),
                             static_cast<unsigned long long>(processedFrameCount));
}

void saveDiagnosticSnapshot(const QImage& image, const QString& projectDirectory) {
    const QString path = QDir(projectDirectory).filePath(diagnosticSnapshotName(QDateTime::currentDateTimeUtc(), 0));
    if (image.save(path, "PNG"))
        QV_LOG_INFO("Screen capture saved to: {}", path);
    else
        QV_LOG_ERROR("Failed to save screen capture: cannot write {}", path);
}

BlackFrameWarmUp::Outcome BlackFrameWarmUp::run(const std::function<QImage()>& snapshot,
                                                const std::function<void(const QImage&)>& save,
                                                const std::atomic<bool>& cancelled) const {
    for (int attempt = 1;; ++attempt) {
        if (cancelled)
            return Outcome::cancelled;
        const QImage image = snapshot();
        if (!image.isNull())
            save(image);
        if (!isBlackScreen(image, threshold)) {
            QV_LOG_VERBOSE("Non-black screen detected, proceeding with processing");
            return Outcome::notBlack;
        }
        QV_LOG_VERBOSE("Black screen detected, attempt {}/{}", attempt, attempts);
        if (attempt >= attempts) {
            QV_LOG_ERROR("Black screen check timed out after {} attempts", attempts);
            return Outcome::timedOut;
        }
        if (!sleepUnlessCancelled(interval, cancelled))
            return Outcome::cancelled;
    }
}

} // namespace qv
