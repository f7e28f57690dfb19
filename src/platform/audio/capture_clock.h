#pragma once

#include <QtGlobal>

#include <vector>

namespace qv {

// Places captured audio on the monotonic clock. The sound server's latency reports say when
// each chunk was captured (for a monitor: when the sink plays it), but each report is off by a
// few milliseconds, more while the server's interpolation slews after the latency of the device
// changed (a playing client asking a shorter or longer buffer moves a sink's latency), and the
// first report of a stream may still be the one from before it started. A device captures at
// its own steady rate, so the chunks lie on one line: the line is anchored to the first report,
// and moved when the median error of a second of reports says the line is off by more than the
// tolerance, or at once when reports in a row are off by more than a jump. A single report,
// however far off, never moves it.
class CaptureClock {
public:
    explicit CaptureClock(int sampleRate);

    // Capture time of the first frame of a chunk of `frames` frames that follows the previous
    // one; `measured` is that time by the current latency report.
    qint64 place(qint64 measured, qint64 frames);
    // Audio was lost: the next chunk is placed by its own report.
    void restart();

    // How far the line may stray from the reports before it is moved.
    static constexpr qint64 toleranceNs = 3'000'000;
    // Audio over which the reports' error is measured.
    static constexpr qint64 windowNs = 1'000'000'000;
    // An error beyond which the device's latency changed rather than the reports erred.
    static constexpr qint64 jumpNs = 20'000'000;

private:
    qint64 lineTime() const;

    int m_sampleRate;
    bool m_anchored = false;
    qint64 m_anchorTime = 0;
    qint64 m_framesSinceAnchor = 0;
    // Errors of the reports (report − line) since the window started, and its length in frames.
    std::vector<qint64> m_errors;
    qint64 m_windowFrames = 0;
    int m_farReports = 0; // reports in a row off by more than jumpNs
};

} // namespace qv
