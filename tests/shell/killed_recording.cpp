#include "killed_recording.h"

#include "platform/media/media_file_writer.h"
#include "recording/recording_recovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qv::test {

void writeKilledRecording(const QString& path, int frames, bool video) {
    constexpr qint64 second = 1'000'000'000;
    MediaWriterSettings settings{path, video ? MediaContainer::mp4 : MediaContainer::m4a, WriterMode::crashSafe,
                                 std::nullopt, std::nullopt};
    if (video) {
        VideoEncoderSettings encoder;
        encoder.width = 64;
        encoder.height = 48;
        encoder.frameRate = 30;
        encoder.averageBitRate = 200'000;
        settings.video = encoder;
    } else {
        settings.audio = AudioEncoderSettings{};
    }
    auto writer = MediaFileWriter::create(settings);
    ASSERT_TRUE(writer);
    std::vector<uint8_t> pixels(64 * 48 * 4, 0x80);
    for (int i = 0; i < frames; ++i)
        ASSERT_TRUE((*writer)->writeVideoFrame(
            VideoFrameView::packed(pixels.data(), 64 * 4, 64, 48, VideoPixelFormat::bgra, i * second / 30)));
    (*writer)->abandon();

    // The lock as QLockFile writes it, for a process that has ended.
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    QFile lock(QFileInfo(path).dir().filePath(recordingLockFileName));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
               QSysInfo::machineHostName().toUtf8() + '\n');
}

} // namespace qv::test
