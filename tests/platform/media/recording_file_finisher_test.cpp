#include "platform/media/recording_file_finisher.h"

#include "base/monotonic_clock.h"
#include "platform/media/audio_file_reader.h"
#include "platform/media/media_file_writer.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/media_probe.h"
#include "platform/media/video_frame_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

namespace qv {
namespace {

constexpr qint64 second = 1'000'000'000;

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList filesIn(const QTemporaryDir& folder) {
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class RecordingFileFinisherTest : public ::testing::Test {
protected:
    // A crash-safe recording of `frames` pattern frames at 30 fps, left unfinished.
    QString unfinishedRecording(const QString& name, int frames) {
        std::vector<qint64> times;
        for (int i = 0; i < frames; ++i)
            times.push_back(i * second / 30);
        return unfinishedRecording(name, times);
    }

    // The same with a pattern frame at each of `times` (ns); `lowLatency` as screen recordings.
    QString unfinishedRecording(const QString& name, const std::vector<qint64>& times, bool lowLatency = false) {
        const QString path = m_folder.filePath(name);
        VideoEncoderSettings video;
        video.width = 320;
        video.height = 240;
        video.frameRate = 30;
        video.averageBitRate = 1'000'000;
        video.lowLatency = lowLatency;
        auto writer = MediaFileWriter::create({path, MediaContainer::mp4, WriterMode::crashSafe, video, std::nullopt});
        EXPECT_TRUE(writer);
        for (size_t i = 0; writer && i < times.size(); ++i) {
            const auto pixels = test::patternFrame(320, 240, int(i));
            EXPECT_TRUE((*writer)->writeVideoFrame(VideoFrameView::packed(pixels.data(), 1280, 320, 240, VideoPixelFormat::bgra, times[i])));
        }
        if (writer)
            (*writer)->abandon();
        return path;
    }

    QTemporaryDir m_folder;
};

struct KilledChild {
    QString mode;
    QString path;
    QProcess process;
    qint64 origin = 0;
};

// The real thing: recorders killed with SIGKILL in the middle of writing.
TEST_F(RecordingFileFinisherTest, RecordingsKilledMidWriteKeepAllButTheirLastSecond) {
    KilledChild children[2];
    children[0].mode = QStringLiteral("record-video");
    children[0].path = m_folder.filePath(QStringLiteral("recorded_output.mp4"));
    children[1].mode = QStringLiteral("record-audio");
    children[1].path = m_folder.filePath(QStringLiteral("recorded_output_mic.m4a"));
    for (KilledChild& child : children)
        child.process.start(QStringLiteral(MEDIA_CRASH_WRITER), {child.mode, child.path});
    for (KilledChild& child : children) {
        ASSERT_TRUE(child.process.waitForReadyRead(10000)) << child.process.readAllStandardError().toStdString();
        const QByteArray line = child.process.readLine().trimmed();
        ASSERT_TRUE(line.startsWith("origin ")) << line.toStdString();
        child.origin = line.mid(7).toLongLong();
    }
    const qint64 killAt = std::max(children[0].origin, children[1].origin) + 2'300'000'000;
    std::this_thread::sleep_for(std::chrono::nanoseconds(killAt - monotonicNanoseconds()));
    for (KilledChild& child : children)
        ::kill(pid_t(child.process.processId()), SIGKILL);
    const qint64 killedAt = monotonicNanoseconds();
    for (KilledChild& child : children) {
        ASSERT_TRUE(child.process.waitForFinished(5000));
        EXPECT_EQ(child.process.exitStatus(), QProcess::CrashExit);
    }

    for (KilledChild& child : children) {
        SCOPED_TRACE(child.mode.toStdString());
        const double recorded = double(killedAt - child.origin) / 1e9;
        ASSERT_TRUE(RecordingFileFinisher::isUnfinished(child.path));
        const Status finished = RecordingFileFinisher::finish(child.path);
        ASSERT_TRUE(finished) << finished.error().message.toStdString();
        EXPECT_FALSE(RecordingFileFinisher::isUnfinished(child.path));
        auto info = MediaProbe::probe(child.path);
        ASSERT_TRUE(info) << info.error().message.toStdString();
        EXPECT_GE(info->duration, recorded - 1.0);
        EXPECT_LE(info->duration, recorded + 0.05);
        if (info->video) {
            auto reader = VideoFrameReader::open(child.path);
            ASSERT_TRUE(reader);
            // Frames come in order and complete, except that the cut may take the B-frames
            // shown just before the last frame.
            std::vector<int> indices;
            for (auto frame = (*reader)->readFrame(); frame && *frame; frame = (*reader)->readFrame())
                indices.push_back(test::patternIndex(**frame));
            ASSERT_EQ(qint64(indices.size()), info->video->frameCount);
            for (size_t i = 0; i + 1 < indices.size(); ++i)
                EXPECT_EQ(indices[i], int(i));
            EXPECT_GE(indices.back(), int(indices.size()) - 1);
            EXPECT_LE(indices.back(), int(indices.size()) + 2);
        } else {
            auto samples = AudioFileReader::decode(child.path, 44100, 2);
            ASSERT_TRUE(samples);
            EXPECT_NEAR(samples->durationSeconds(), info->duration, 0.05);
            EXPECT_NEAR(test::measuredFrequency(*samples), 440, 2);
        }
    }
    EXPECT_EQ(filesIn(m_folder), (QStringList{QStringLiteral("recorded_output.mp4"), QStringLiteral("recorded_output_mic.m4a")}));
}

TEST_F(RecordingFileFinisherTest, DropsAFragmentCutShortAndKeepsTheRest) {
    const QString path = unfinishedRecording(QStringLiteral("cut.mp4"), 60);
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() - 3000));
    ASSERT_TRUE(RecordingFileFinisher::isUnfinished(path));
    ASSERT_TRUE(RecordingFileFinisher::finish(path));
    auto info = MediaProbe::probe(path);
    ASSERT_TRUE(info && info->video);
    EXPECT_GE(info->duration, 1.0);
    EXPECT_LT(info->duration, 2.0);
    auto reader = VideoFrameReader::open(path);
    ASSERT_TRUE(reader);
    int count = 0;
    for (auto frame = (*reader)->readFrame(); frame && *frame; frame = (*reader)->readFrame())
        EXPECT_EQ(test::patternIndex(**frame), count++);
    EXPECT_EQ(count, info->video->frameCount);
}

// A still screen writes a frame only now and then. Each frame on disk lasts until the next one,
// the last one too: the video of a recording killed on a still screen keeps its length.
TEST_F(RecordingFileFinisherTest, LetsTheLastFrameOfAStillScreenLastUntilTheNextOne) {
    std::vector<qint64> times;
    for (int i = 0; i < 30; ++i)
        times.push_back(i * second / 30);
    for (const qint64 still : {1000, 1400, 1800})
        times.push_back(still * 1'000'000);
    const QString path = unfinishedRecording(QStringLiteral("still.mp4"), times, true);
    ASSERT_TRUE(RecordingFileFinisher::finish(path));
    auto info = MediaProbe::probe(path);
    ASSERT_TRUE(info && info->video);
    // The frame at 1.8 s was still in memory when the writer went; the one at 1.4 s is the last.
    EXPECT_NEAR(info->duration, 1.8, 0.01);
    EXPECT_EQ(info->video->frameCount, 32);
}

TEST_F(RecordingFileFinisherTest, LeavesFilesItCannotFinishUntouched) {
    struct Case {
        const char* name;
        QString path;
        MediaErrorCode code;
    };
    // Killed before its first fragment: an empty file.
    const QString empty = unfinishedRecording(QStringLiteral("empty.mp4"), 0);
    // A fragment box followed by garbage.
    const QString garbage = m_folder.filePath(QStringLiteral("garbage.mp4"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("00000010") + "moof" + QByteArray(8, '\x7f') + QByteArray(4000, '\x11'));
    file.close();
    const Case cases[] = {
        {"killed before its first fragment", empty, MediaErrorCode::nothingWritten},
        {"garbage", garbage, MediaErrorCode::unreadable},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QByteArray before = contents(testCase.path);
        ASSERT_TRUE(RecordingFileFinisher::isUnfinished(testCase.path));
        const Status finished = RecordingFileFinisher::finish(testCase.path);
        ASSERT_FALSE(finished);
        EXPECT_EQ(mediaErrorCode(finished.error()), testCase.code) << finished.error().message.toStdString();
        EXPECT_EQ(contents(testCase.path), before);
    }
    EXPECT_EQ(filesIn(m_folder), (QStringList{QStringLiteral("empty.mp4"), QStringLiteral("garbage.mp4")}));
}

TEST_F(RecordingFileFinisherTest, RegularAndMissingFiles) {
    const QString regular = m_folder.filePath(QStringLiteral("regular.mp4"));
    test::writeFixture(regular);
    const QByteArray before = contents(regular);
    EXPECT_FALSE(RecordingFileFinisher::isUnfinished(regular));
    EXPECT_TRUE(RecordingFileFinisher::finish(regular));
    EXPECT_EQ(contents(regular), before);

    // Random bytes are a damaged file, not a recording to finish (nor to remove as empty).
    const QString damaged = m_folder.filePath(QStringLiteral("damaged.mp4"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray noise(64 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    file.write(noise);
    file.close();
    EXPECT_FALSE(RecordingFileFinisher::isUnfinished(damaged));
    EXPECT_EQ(contents(damaged), noise);

    const QString missing = m_folder.filePath(QStringLiteral("missing.mp4"));
    EXPECT_FALSE(RecordingFileFinisher::isUnfinished(missing));
    const Status finished = RecordingFileFinisher::finish(missing);
    ASSERT_FALSE(finished);
    EXPECT_EQ(mediaErrorCode(finished.error()), MediaErrorCode::fileNotFound);
}

// Whether a file holds a sample to read, judged by its whole boxes, not by its size: a recording
// whose disk filled in its first fragment has bytes but nothing to play.
TEST_F(RecordingFileFinisherTest, TellsWhetherAFileHoldsASample) {
    const QString regular = m_folder.filePath(QStringLiteral("regular.mp4"));
    test::writeFixture(regular);
    const QString fragments = unfinishedRecording(QStringLiteral("fragments.mp4"), 60);
    // One frame is held until a later one cuts its fragment: only the header is on disk.
    const QString headerOnly = unfinishedRecording(QStringLiteral("header.mp4"), 1);
    const QString empty = unfinishedRecording(QStringLiteral("empty.mp4"), 0);
    // The first fragment cut short, as by a full disk.
    const QString cutShort = m_folder.filePath(QStringLiteral("cut.mp4"));
    QFile::copy(fragments, cutShort);
    const qsizetype firstFragment = contents(cutShort).indexOf("moof") - 4;
    ASSERT_GT(firstFragment, 0);
    QFile cut(cutShort);
    ASSERT_TRUE(cut.resize(firstFragment + 2000));
    const QString garbage = m_folder.filePath(QStringLiteral("garbage.mp4"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("00000010") + "moof" + QByteArray(8, '\x7f') + QByteArray(4000, '\x11'));
    file.close();
    const struct {
        const char* name;
        QString path;
        bool holdsSamples;
    } cases[] = {
        {"a finished file", regular, true},
        {"whole fragments", fragments, true},
        {"its header alone", headerOnly, false},
        {"nothing at all", empty, false},
        {"its first fragment cut short", cutShort, false},
        {"garbage", garbage, false},
        {"no file", m_folder.filePath(QStringLiteral("missing.mp4")), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordingFileFinisher::holdsSamples(c.path), c.holdsSamples) << c.name;
}

} // namespace
} // namespace qv
