#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace qv {

// The timing report of one export, written to the log at VERBOSE when the export ends.
// Jobs are the rendered frames; f is the time spent waiting for decoded frames (fetch), r the
// time spent rendering and reading back, w the time spent handing frames to the encoder
// (waiting for it included). Fed on the export's processing queue, reported on the main
// thread after the loop has ended.
class PerformanceMonitor {
public:
    void startMonitoring();
    void addFrameExtractTime(double seconds) { m_totalFrameExtractTime += seconds; }
    void addRenderTime(double seconds) { m_totalRenderTime += seconds; }
    void addVideoWriteTime(double seconds) { m_totalVideoWriteTime += seconds; }
    void addProcessedJob() { ++m_processedFrameCount; }
    void generateFinalReport();

    bool isStarted() const { return m_started; }
    double startTime() const { return m_startTime; }
    double totalTime() const { return m_totalTime; }
    double totalFrameExtractTime() const { return m_totalFrameExtractTime; }
    double totalRenderTime() const { return m_totalRenderTime; }
    double totalVideoWriteTime() const { return m_totalVideoWriteTime; }

    // "2025-01-31 14:05:09 +0000".
    static QString dateText(const QDateTime& time);

private:
    bool m_started = false;
    double m_startTime = 0;
    QDateTime m_startDate;
    double m_totalTime = 0;
    double m_totalRenderTime = 0;
    double m_totalVideoWriteTime = 0;
    double m_totalFrameExtractTime = 0;
    quint64 m_processedFrameCount = 0;
};

} // namespace qv
