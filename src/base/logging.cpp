#include "base/logging.h"

#include <QDir>
#include <QStandardPaths>

#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/sinks/syslog_sink.h>

#include <algorithm>
#include <ctime>
#include <mutex>
#include <utility>
#include <syslog.h>

namespace qv {
namespace {

class Distribution final : public spdlog::sinks::dist_sink_mt {
public:
    // Under the lock every message passes, so no line comes between.
    void handOver(const LogSinkPtr& held, const LogSinkPtr& sink) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const spdlog::details::log_msg_buffer& line :
             std::static_pointer_cast<spdlog::sinks::ringbuffer_sink_mt>(held)->last_raw())
            sink->log(line);
        std::replace(sinks_.begin(), sinks_.end(), held, sink);
    }
};

struct CoreLogging {
    std::shared_ptr<Distribution> distribution = std::make_shared<Distribution>();
    std::shared_ptr<spdlog::logger> logger = std::make_shared<spdlog::logger>("quorvex", distribution);
    LogSinkPtr applicationSink;

    CoreLogging() {
        logger->set_level(spdlog::level::info);
        logger->flush_on(spdlog::level::trace);
        auto systemLog = std::make_shared<spdlog::sinks::syslog_sink_mt>("quorvex", LOG_PID, LOG_USER, true);
        systemLog->set_pattern("%v");
        distribution->add_sink(systemLog);
        applicationSink = makeApplicationSink();
        distribution->add_sink(applicationSink);
    }

    static LogSinkPtr makeApplicationSink() {
        if (auto sink = tryDailyFileSink(Logging::applicationLogFolder(), 31))
            return sink;
        // The folder cannot be used: the temporary folder, keeping fewer days.
        if (auto sink = tryDailyFileSink(QDir::tempPath() + QStringLiteral("/Quorvex/Logs"), 7))
            return sink;
        // Nowhere to write a file: the system log alone keeps the messages.
        return std::make_shared<spdlog::sinks::null_sink_mt>();
    }

    static LogSinkPtr tryDailyFileSink(const QString& folder, int maxFiles) {
        if (!QDir().mkpath(folder))
            return nullptr;
        try {
            return Logging::makeDailyFileSink(folder, QStringLiteral("quorvex"), maxFiles);
        } catch (const spdlog::spdlog_ex&) {
            return nullptr;
        }
    }
};

CoreLogging& coreLogging() {
    static CoreLogging instance;
    return instance;
}

} // namespace

const char* logLevelName(spdlog::level::level_enum level) {
    switch (level) {
    case spdlog::level::err: return "ERROR";
    case spdlog::level::warn: return "WARNING";
    case spdlog::level::info: return "INFO";
    case spdlog::level::debug: return "DEBUG";
    case spdlog::level::trace: return "VERBOSE";
    default: return "UNKNOWN";
    }
}

void LogLineFormatter::format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& destination) {
    const auto sinceEpoch = message.time.time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch - seconds).count();
    const std::time_t time = std::time_t(seconds.count());
    std::tm local{};
    localtime_r(&time, &local);
    fmt::format_to(std::back_inserter(destination), "[{:04}-{:02}-{:02} {:02}:{:02}:{:02}.{:03}] [{}] ",
                   local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   local.tm_sec, millis, logLevelName(message.level));
    destination.append(message.payload.begin(), message.payload.end());
    destination.push_back('\n');
}

std::unique_ptr<spdlog::formatter> LogLineFormatter::clone() const {
    return std::make_unique<LogLineFormatter>();
}

spdlog::logger& Logging::core() {
    return *coreLogging().logger;
}

void Logging::attach(const LogSinkPtr& sink) {
    coreLogging().distribution->add_sink(sink);
}

void Logging::detach(const LogSinkPtr& sink) {
    coreLogging().distribution->remove_sink(sink);
}

LogSinkPtr Logging::makeDailyFileSink(const QString& folder, const QString& baseName, int maxFiles) {
    const std::string path = QDir(folder).filePath(baseName + QStringLiteral(".log")).toStdString();
    auto sink = std::make_shared<spdlog::sinks::daily_file_sink_mt>(path, 0, 0, false, uint16_t(maxFiles));
    sink->set_formatter(std::make_unique<LogLineFormatter>());
    return sink;
}

QString Logging::applicationLogFolder() {
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (stateHome.isEmpty())
        stateHome = QDir::homePath() + QStringLiteral("/.local/state");
    return stateHome + QStringLiteral("/Quorvex/logs");
}

LogSinkPtr appLogger() {
    return coreLogging().applicationSink;
}

HeldLogLines::HeldLogLines(size_t capacity) : m_sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(capacity)) {
    Logging::attach(m_sink);
}

HeldLogLines::~HeldLogLines() {
    if (m_sink)
        Logging::detach(m_sink);
}

void HeldLogLines::handTo(const LogSinkPtr& sink) {
    if (m_sink)
        coreLogging().distribution->handOver(std::exchange(m_sink, nullptr), sink);
    else
        Logging::attach(sink);
}

} // namespace qv
