#pragma once

#include "export/renderer.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/media_types.h"

#include <QSize>
#include <QString>

#include <QList>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>

namespace qv::test {

// A recorded project made by the test itself, for exports: a screen video whose frames show
// their own number as a row of dark grey and white bands (bit 0 at the left; with a hold of k,
// each picture stays for k frames and shows the number of its first), a microphone file
// with a 440 Hz tone whose level changes every second, a system-audio file with a 1000 Hz tone,
// the event files, a cursor image and "project.json" with a full-frame card, no corners, no
// zoom blocks and a hidden cursor, so the exported frames show the recorded ones.
struct ExportFixtureOptions {
    QSize size{320, 180};
    double frameRate = 30;
    double seconds = 6;
    bool withMicrophone = true;
    bool withSystemAudio = true;
    bool withCamera = false;
    int holdFrames = 1;
};

// The microphone tone's amplitude during each second of the recording.
inline constexpr std::array<double, 6> microphoneLevels{0.10, 0.15, 0.25, 0.60, 0.35, 0.45};
inline constexpr double systemAudioLevel = 0.3;
inline constexpr int counterBands = 10;

// A new project folder below `parent`.
QString makeExportFixtureProject(const QString& parent, const ExportFixtureOptions& options = {});

// The frame number shown by a picture of the fixture's screen video (BGRA or RGBA), read from
// the middle row; -1 when a band is neither clearly black nor clearly white.
int readFrameCounter(const VideoFrame& frame);

// Root mean square of interleaved samples over [start, end) seconds of the buffer.
double rootMeanSquare(const AudioSamples& audio, double start, double end);

// What an export reported until it finished.
struct ExportRun {
    std::optional<ExportResult> result;
    QList<double> progress;
    int finishedCount = 0;
};

// Collects an export's signals from its construction on (an export started beforehand
// reports nothing before the event loop runs); wait() runs the event loop until it has finished.
class ExportWatch {
public:
    explicit ExportWatch(const std::shared_ptr<Renderer>& renderer);
    ExportRun wait(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

private:
    std::shared_ptr<ExportRun> m_run;
};

ExportRun waitForExport(const std::shared_ptr<Renderer>& renderer);
// Starts an export to `output` and waits for its end.
ExportRun runExport(const std::shared_ptr<Renderer>& renderer, const QString& output);

// A test with a folder of its own for one export's output, "export.mp4", which may hold a
// previous export that a failed one must leave untouched.
class ExportOutputTest : public ::testing::Test {
protected:
    void SetUp() override;

    void writeOldExport() const;
    // The previous export is still there, and nothing else in the folder.
    void expectOldExportUntouched() const;

    QString m_dir;
    QString m_output;
};

} // namespace qv::test
