#pragma once

#include "base/logging.h"

#include <QRegularExpression>
#include <QStringList>

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>

namespace qv::test {

// Collects "LEVEL message" lines of everything logged while it lives.
class LogCapture {
public:
    LogCapture() : m_sink(std::make_shared<Sink>()) { Logging::attach(m_sink); }
    ~LogCapture() { Logging::detach(m_sink); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const {
        std::lock_guard lock(m_sink->linesMutex);
        return m_sink->lines;
    }
    QStringList linesStartingWith(const QString& prefix) const { return lines().filter(QRegularExpression('^' + QRegularExpression::escape(prefix))); }

private:
    struct Sink : spdlog::sinks::base_sink<std::mutex> {
        std::mutex linesMutex;
        QStringList lines;

    protected:
        void sink_it_(const spdlog::details::log_msg& message) override {
            const QString text = QString::fromUtf8(message.payload.data(), qsizetype(message.payload.size()));
            std::lock_guard lock(linesMutex);
            lines.append(QString::fromLatin1(logLevelName(message.level)) + u' ' + text);
        }
        void flush_() override {}
    };
    std::shared_ptr<Sink> m_sink;
};

} // namespace qv::test
