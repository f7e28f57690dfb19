#include "export/performance_monitor.h"

#include "base/logging.h"
#include "base/monotonic_clock.h"

namespace qv {
namespace {

// An average over no jobs prints as 0.
double average(double total, quint64 count) {
    return count == 0 ? 0.0 : total / double(count);
}

} // namespace

QString PerformanceMonitor::dateText(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

void PerformanceMonitor::startMonitoring() {
    m_started = true;
    m_startTime = monotonicSeconds();
    m_startDate = QDateTime::currentDateTimeUtc();
    QV_LOG_VERBOSE("Processing started at: {}", dateText(m_startDate));
}

void PerformanceMonitor::generateFinalReport() {
    m_totalTime = monotonicSeconds() - m_startTime;
    const double f = m_totalFrameExtractTime;
    const double r = m_totalRenderTime;
    const double w = m_totalVideoWriteTime;
    const quint64 n = m_processedFrameCount;
    const double t = m_totalTime;
    QV_LOG_VERBOSE("\n=== Final Processing Report ===");
    QV_LOG_VERBOSE("Processing started at: {}", dateText(m_startDate));
    QV_LOG_VERBOSE("Processing ended at: {}", dateText(QDateTime::currentDateTimeUtc()));
    QV_LOG_VERBOSE("Total wall clock time: {:.2f} seconds", t);
    QV_LOG_VERBOSE("===========================\n");
    QV_LOG_VERBOSE("Performance Statistics:");
    QV_LOG_VERBOSE("------------------------");
    QV_LOG_VERBOSE("Total processed job: {}", n);
    QV_LOG_VERBOSE("Total time from start to finish: {:.2f}s", t);
    QV_LOG_VERBOSE("Total f time: {:.2f}s", f);
    QV_LOG_VERBOSE("Total r time: {:.2f}s", r);
    QV_LOG_VERBOSE("Total w time: {:.2f}s", w);
    QV_LOG_VERBOSE("------------------------");
    QV_LOG_VERBOSE("Average f time: {:.4f}s", average(f, n));
    QV_LOG_VERBOSE("Average r time: {:.4f}s", average(r, n));
    QV_LOG_VERBOSE("Average w time: {:.4f}s", average(w, n));
    QV_LOG_VERBOSE("Average total time per job: {:.4f}s", average(t, n));
    QV_LOG_VERBOSE("jps: {:.2f}", t > 0 ? double(n) / t : 0.0);
    QV_LOG_VERBOSE("------------------------");
}

} // namespace qv
