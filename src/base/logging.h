#pragma once

#include <QString>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

#include <memory>

// Every component logs through these macros. Messages go to the process-wide logger, which
// hands each message at or above INFO to every attached sink (system log, application log,
// the log folder of every open project). Messages use fmt syntax: QV_LOG_INFO("fps {}", fps).
#define QV_LOG_AT(level, ...) \
    ::qv::Logging::core().log(spdlog::source_loc{__FILE__, __LINE__, SPDLOG_FUNCTION}, level, __VA_ARGS__)
#define QV_LOG_ERROR(...) QV_LOG_AT(spdlog::level::err, __VA_ARGS__)
#define QV_LOG_WARNING(...) QV_LOG_AT(spdlog::level::warn, __VA_ARGS__)
#define QV_LOG_INFO(...) QV_LOG_AT(spdlog::level::info, __VA_ARGS__)
#define QV_LOG_DEBUG(...) QV_LOG_AT(spdlog::level::debug, __VA_ARGS__)
#define QV_LOG_VERBOSE(...) QV_LOG_AT(spdlog::level::trace, __VA_ARGS__)

template <>
struct fmt::formatter<QString> : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const QString& text, Context& context) const {
        const QByteArray utf8 = text.toUtf8();
        return fmt::formatter<std::string_view>::format(std::string_view(utf8.constData(), size_t(utf8.size())), context);
    }
};

namespace qv {

using LogSinkPtr = std::shared_ptr<spdlog::sinks::sink>;

// The level names written in log lines: ERROR, WARNING, INFO, DEBUG, VERBOSE, else UNKNOWN.
const char* logLevelName(spdlog::level::level_enum level);

// "[yyyy-MM-dd HH:mm:ss.SSS] [LEVEL] message", local time, one line per message.
class LogLineFormatter final : public spdlog::formatter {
public:
    void format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& destination) override;
    std::unique_ptr<spdlog::formatter> clone() const override;
};

class Logging {
public:
    // The process-wide logger; its first use installs the system-log sink and the
    // application log file, and sets the minimum level to INFO.
    static spdlog::logger& core();

    static void attach(const LogSinkPtr& sink);
    static void detach(const LogSinkPtr& sink);

    // A daily-rotating file sink with our line format, writing "<folder>/<baseName>_yyyy-MM-dd.log"
    // and keeping at most maxFiles files. Opens the file at once: throws spdlog::spdlog_ex when
    // it cannot be opened.
    static LogSinkPtr makeDailyFileSink(const QString& folder, const QString& baseName, int maxFiles);

    // Folder of the application log: $XDG_STATE_HOME/Quorvex/logs.
    static QString applicationLogFolder();
};

// The application log sink (made, with the system-log sink, on first use).
LogSinkPtr appLogger();

// Keeps a copy of the lines logged while it lives (the last `capacity` of them), for a log that
// opens later to begin with them: a recording's own log takes what its set-up told before the
// recording had a folder.
class HeldLogLines {
public:
    explicit HeldLogLines(size_t capacity = 1000);
    ~HeldLogLines();
    HeldLogLines(const HeldLogLines&) = delete;
    HeldLogLines& operator=(const HeldLogLines&) = delete;

    // Writes the lines held into `sink` and attaches it in place of the holding, at once: every
    // line logged goes to one or the other, and the sink has them in order.
    void handTo(const LogSinkPtr& sink);

private:
    LogSinkPtr m_sink; // a ring buffer sink while it holds
};

} // namespace qv
