// A child process for the media tests.
//   media_crash_writer record-video <path>  writes a crash-safe 320x240 recording in real time
//   media_crash_writer record-audio <path>  writes a crash-safe M4A tone in real time
//     Both print "origin <ns>" once the first sample is written and run until killed (30 s at most).
//   media_crash_writer disk-full <path>      writes under a 256 KiB file-size limit and prints "error <code>"
//   media_crash_writer export <path> <notes>  writes an export as the application does, its work file
//     noted in the folder <notes>; prints "writing" once the work file is there and runs until
//     killed (30 s at most)

#include "base/monotonic_clock.h"
#include "platform/media/media_file_writer.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/work_file.h"

#include <QString>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace qv;

namespace {

constexpr qint64 second = 1'000'000'000;

VideoEncoderSettings smallVideo() {
    VideoEncoderSettings video;
    video.width = 320;
    video.height = 240;
    video.frameRate = 30;
    video.averageBitRate = 1'000'000;
    return video;
}

void announceOrigin(qint64 origin) {
    std::printf("origin %lld\n", static_cast<long long>(origin));
    std::fflush(stdout);
}

int recordVideo(const QString& path) {
    auto writer = MediaFileWriter::create({path, MediaContainer::mp4, WriterMode::crashSafe, smallVideo(), std::nullopt});
    if (!writer)
        return 2;
    const qint64 origin = monotonicNanoseconds();
    for (int i = 0; i < 30 * 30; ++i) {
        const qint64 due = origin + i * second / 30;
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<qint64>(0, due - monotonicNanoseconds())));
        const auto pixels = test::patternFrame(320, 240, i);
        if (!(*writer)->writeVideoFrame(VideoFrameView::packed(pixels.data(), 1280, 320, 240, VideoPixelFormat::bgra, due)))
            return 3;
        if (i == 0)
            announceOrigin(origin);
    }
    return 0;
}

int recordAudio(const QString& path) {
    auto writer = MediaFileWriter::create({path, MediaContainer::m4a, WriterMode::crashSafe, std::nullopt, AudioEncoderSettings{}});
    if (!writer)
        return 2;
    const qint64 origin = monotonicNanoseconds();
    const qint64 chunk = 480;  // 10 ms at 48 kHz
    for (qint64 first = 0; first < 30 * 48000; first += chunk) {
        const qint64 due = origin + first * second / 48000;
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<qint64>(0, due - monotonicNanoseconds())));
        const auto samples = test::tone(440, 48000, 2, chunk, first);
        if (!(*writer)->writeAudio(AudioBufferView{samples.data(), chunk, AudioSampleFormat::float32, 48000, 2, due}))
            return 3;
        if (first == 0)
            announceOrigin(origin);
    }
    return 0;
}

int fillDisk(const QString& path) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{256 * 1024, 256 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto writer = MediaFileWriter::create({path, MediaContainer::mp4, WriterMode::direct, smallVideo(), std::nullopt});
    if (!writer)
        return 2;
    std::vector<uint8_t> noise(320 * 240 * 4);
    Status status;
    for (int i = 0; i < 3000 && status; ++i) {
        for (size_t byte = 0; byte < noise.size(); ++byte)
            noise[byte] = uint8_t((byte * 7919 + size_t(i) * 104729) >> 3);
        status = (*writer)->writeVideoFrame(VideoFrameView::packed(noise.data(), 1280, 320, 240, VideoPixelFormat::bgra, i * second / 30));
    }
    if (status)
        status = (*writer)->finish();
    std::printf("error %d\n", status ? 0 : status.error().code);
    return 0;
}

int writeExport(const QString& path, const QString& notes) {
    WorkFile::setNotesFolder(notes);
    auto writer = MediaFileWriter::create({path, MediaContainer::mp4, WriterMode::direct, smallVideo(), std::nullopt});
    if (!writer)
        return 2;
    std::printf("writing\n");
    std::fflush(stdout);
    const qint64 origin = monotonicNanoseconds();
    for (int i = 0; i < 30 * 30; ++i) {
        const qint64 due = origin + i * second / 30;
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::max<qint64>(0, due - monotonicNanoseconds())));
        const auto pixels = test::patternFrame(320, 240, i);
        if (!(*writer)->writeVideoFrame(VideoFrameView::packed(pixels.data(), 1280, 320, 240, VideoPixelFormat::bgra, i * second / 30)))
            return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 1;
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "export") == 0 && argc == 4)
        return writeExport(path, QString::fromLocal8Bit(argv[3]));
    if (argc != 3)
        return 1;
    if (std::strcmp(argv[1], "record-video") == 0)
        return recordVideo(path);
    if (std::strcmp(argv[1], "record-audio") == 0)
        return recordAudio(path);
    if (std::strcmp(argv[1], "disk-full") == 0)
        return fillDisk(path);
    return 1;
}
