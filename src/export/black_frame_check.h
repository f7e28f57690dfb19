#pragma once

#include <QDateTime>
#include <QImage>
#include <QRandomGenerator>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

namespace qv {

// Whether a picture counts as black: 100 pixels picked at random, each dark when its weighted
// luminance (0.299 R + 0.587 G + 0.114 B on 0..1) is below `threshold`; black when more than
// 80 of them are. A transparent pixel shows nothing dark, and a translucent one is judged by its
// own colour, not by that colour darkened by its alpha. A picture that cannot be sampled (null
// or empty) counts as black.
bool isBlackScreen(const QImage& image, double threshold,
                   QRandomGenerator& random = *QRandomGenerator::global());

inline constexpr int blackSampleCount = 100;
// `pixel` is not premultiplied (QColor::rgba()).
bool isDarkPixel(QRgb pixel, double threshold);
// More than 80 % of the samples dark.
bool isBlackSampleCount(int darkSamples, int samples = blackSampleCount);

// "screen_capture_<seconds>_<milliseconds>_frame<n>.png": the diagnostic snapshot's name.
QString diagnosticSnapshotName(const QDateTime& time, quint64 processedFrameCount);
// Saves a warm-up snapshot as a PNG into the project folder under that name (logged either way).
void saveDiagnosticSnapshot(const QImage& image, const QString& projectDirectory);

// Before an export writes its first frame it renders the picture at time 0 and waits, half a
// second at a time, until it is not black (a recording whose first frames are still black),
// for at most ten snapshots; then the export goes on either way. Each snapshot is handed to
// `save` (saveDiagnosticSnapshot(), for diagnosis).
struct BlackFrameWarmUp {
    int attempts = 10;
    std::chrono::milliseconds interval{500};
    double threshold = 0.1;

    enum class Outcome { notBlack, timedOut, cancelled };
    Outcome run(const std::function<QImage()>& snapshot, const std::function<void(const QImage&)>& save,
                const std::atomic<bool>& cancelled) const;
};

} // namespace qv
