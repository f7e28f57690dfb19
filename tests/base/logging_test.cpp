#include "base/logging.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using namespace qv;

namespace {

QString readAllLogs(const QString& folder) {
    QString text;
    for (const QString& name : QDir(folder).entryList({"*.log"}, QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::ReadOnly);
        text += QString::fromUtf8(file.readAll());
    }
    return text;
}

} // namespace

TEST(Logging, ApplicationLogHasTheLineFormatAndLevelNames) {
    appLogger();
    QV_LOG_INFO("abc {}", 1);
    QV_LOG_WARNING("careful {}", QStringLiteral("ü"));
    QV_LOG_ERROR("broken");
    QV_LOG_DEBUG("never written");
    QV_LOG_VERBOSE("never written either");

    const QString logs = readAllLogs(Logging::applicationLogFolder());
    EXPECT_TRUE(Logging::applicationLogFolder().endsWith("/Quorvex/logs"));
    const QRegularExpression line(R"(^\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] \[INFO\] abc 1$)",
                                  QRegularExpression::MultilineOption);
    EXPECT_TRUE(line.match(logs).hasMatch()) << logs.toStdString();
    EXPECT_TRUE(logs.contains("] [WARNING] careful ü\n"));
    EXPECT_TRUE(logs.contains("] [ERROR] broken\n"));
    EXPECT_FALSE(logs.contains("never written"));
}

TEST(Logging, LevelNames) {
    EXPECT_STREQ(logLevelName(spdlog::level::err), "ERROR");
    EXPECT_STREQ(logLevelName(spdlog::level::warn), "WARNING");
    EXPECT_STREQ(logLevelName(spdlog::level::info), "INFO");
    EXPECT_STREQ(logLevelName(spdlog::level::debug), "DEBUG");
    EXPECT_STREQ(logLevelName(spdlog::level::trace), "VERBOSE");
    EXPECT_STREQ(logLevelName(spdlog::level::critical), "UNKNOWN");
}

TEST(Logging, FormatterWritesLocalTimeWithMilliseconds) {
    spdlog::details::log_msg message("quorvex", spdlog::level::info, "abc");
    const std::tm local{.tm_sec = 53, .tm_min = 26, .tm_hour = 9, .tm_mday = 14, .tm_mon = 2, .tm_year = 125,
                        .tm_wday = 0, .tm_yday = 0, .tm_isdst = -1, .tm_gmtoff = 0, .tm_zone = nullptr};
    std::tm copy = local;
    message.time = std::chrono::system_clock::from_time_t(std::mktime(&copy)) + std::chrono::milliseconds(589);
    spdlog::memory_buf_t buffer;
    LogLineFormatter().format(message, buffer);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), "[2025-03-14 09:26:53.589] [INFO] abc\n");
}

TEST(Logging, AttachedSinksReceiveEveryMessageUntilDetached) {
    QTemporaryDir dir;
    const LogSinkPtr sink = Logging::makeDailyFileSink(dir.path(), "extra", 3);
    Logging::attach(sink);
    QV_LOG_INFO("while attached");
    Logging::detach(sink);
    QV_LOG_INFO("after detaching");
    const QString logs = readAllLogs(dir.path());
    EXPECT_TRUE(logs.contains("[INFO] while attached"));
    EXPECT_FALSE(logs.contains("after detaching"));
}

// A log that opens later begins with what was logged before it, and no line that another thread
// logs meanwhile is lost or comes twice.
TEST(Logging, HeldLinesGoFirstIntoTheLogTheyAreHandedTo) {
    QV_LOG_INFO("before holding");
    std::optional<HeldLogLines> held(std::in_place);
    std::atomic<bool> handed = false;
    std::atomic<int> logged = 0;
    std::thread other([&] {
        // Goes on for a while after the hand-over, whatever the machine's pace, holding fewer
        // lines than are kept until then.
        for (int after = 0; after < 200; ++logged) {
            while (!handed && logged >= 500)
                std::this_thread::yield();
            QV_LOG_INFO("line {}", logged.load());
            if (handed)
                ++after;
        }
    });
    while (logged < 100)
        std::this_thread::yield();
    QTemporaryDir dir;
    const LogSinkPtr sink = Logging::makeDailyFileSink(dir.path(), "later", 3);
    held->handTo(sink);
    handed = true;
    other.join();
    held.reset();
    QV_LOG_INFO("written after");
    Logging::detach(sink);

    const QString logs = readAllLogs(dir.path());
    EXPECT_FALSE(logs.contains("before holding"));
    EXPECT_TRUE(logs.contains("written after"));
    static const QRegularExpression numbered(QStringLiteral("\\] line (\\d+)$"), QRegularExpression::MultilineOption);
    QList<int> numbers;
    for (auto match = numbered.globalMatch(logs); match.hasNext();)
        numbers << match.next().captured(1).toInt();
    ASSERT_EQ(numbers.size(), logged.load());
    for (qsizetype index = 0; index < numbers.size(); ++index)
        ASSERT_EQ(numbers[index], index);
}
