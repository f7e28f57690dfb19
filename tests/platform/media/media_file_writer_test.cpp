#include "platform/media/media_file_writer.h"

#include "platform/media/audio_file_reader.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/media_probe.h"
#include "platform/media/recording_file_finisher.h"
#include "platform/media/video_frame_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <csignal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include <sys/mount.h>

namespace qv {
namespace {

constexpr qint64 second = 1'000'000'000;

struct InputShape {
    int width = 320;
    int height = 240;
    double frameRate = 30;
    int audioRate = 44100;
    int audioChannels = 2;
    AudioSampleFormat audioFormat = AudioSampleFormat::float32;
};

struct Expectation {
    QString videoCodec;  // empty: no video track
    QString profile;
    int width = 0;
    int height = 0;
    double frameRate = 0;
    int audioRate = 0;  // 0: no audio track
    int audioChannels = 0;
};

struct WriterCase {
    const char* name;
    const char* fileName;
    MediaWriterSettings settings;
    InputShape input;
    Expectation expected;
};

VideoEncoderSettings videoSettings(int width, int height, double frameRate, FrameTiming timing,
                                   VideoProfile profile = VideoProfile::automatic, VideoCodec codec = VideoCodec::h264) {
    VideoEncoderSettings video;
    video.width = width;
    video.height = height;
    video.frameRate = frameRate;
    video.timing = timing;
    video.profile = profile;
    video.codec = codec;
    video.averageBitRate = 1'500'000;
    if (profile == VideoProfile::high)
        video.preset = QStringLiteral("veryfast");
    return video;
}

MediaWriterSettings settings(MediaContainer container, WriterMode mode, std::optional<VideoEncoderSettings> video,
                             std::optional<AudioEncoderSettings> audio) {
    return MediaWriterSettings{QString(), container, mode, std::move(video), std::move(audio)};
}

std::vector<uint8_t> int16Samples(const std::vector<float>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    auto* values = reinterpret_cast<int16_t*>(bytes.data());
    for (size_t i = 0; i < samples.size(); ++i)
        values[i] = int16_t(std::lround(samples[i] * 32767));
    return bytes;
}

// Two seconds of pattern frames and tone, as the case's input describes them.
void writeTwoSeconds(MediaFileWriter& writer, const WriterCase& testCase) {
    const InputShape& input = testCase.input;
    if (testCase.settings.video) {
        for (int i = 0; i < int(2 * input.frameRate); ++i) {
            const auto pixels = test::patternFrame(input.width, input.height, i);
            const auto frame = VideoFrameView::packed(pixels.data(), input.width * 4, input.width, input.height,
                                                      VideoPixelFormat::bgra, qint64(std::llround(i * 1e9 / input.frameRate)));
            ASSERT_TRUE(writer.writeVideoFrame(frame));
        }
    }
    if (testCase.settings.audio) {
        const qint64 chunk = input.audioRate / 100;
        for (qint64 first = 0; first < 2 * input.audioRate; first += chunk) {
            const auto samples = test::tone(440, input.audioRate, input.audioChannels, chunk, first);
            const auto converted = int16Samples(samples);
            const void* data = input.audioFormat == AudioSampleFormat::int16 ? static_cast<const void*>(converted.data())
                                                                             : static_cast<const void*>(samples.data());
            ASSERT_TRUE(writer.writeAudio(
                AudioBufferView{data, chunk, input.audioFormat, input.audioRate, input.audioChannels, first * second / input.audioRate}));
        }
    }
}

class MediaFileWriterCases : public ::testing::TestWithParam<WriterCase> {
protected:
    QTemporaryDir m_folder;
};

TEST_P(MediaFileWriterCases, WritesPlayableFilesWithTheRequestedStreams) {
    WriterCase testCase = GetParam();
    testCase.settings.path = m_folder.filePath(QString::fromLatin1(testCase.fileName));
    auto writer = MediaFileWriter::create(testCase.settings);
    ASSERT_TRUE(writer) << writer.error().message.toStdString();
    writeTwoSeconds(**writer, testCase);
    const Status finished = (*writer)->finish();
    ASSERT_TRUE(finished) << finished.error().message.toStdString();

    EXPECT_FALSE(RecordingFileFinisher::isUnfinished(testCase.settings.path));
    const auto boxes = test::topLevelBoxes(testCase.settings.path);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    EXPECT_TRUE(moov < std::find(boxes.begin(), boxes.end(), "mdat")) << "index at the front";

    auto info = MediaProbe::probe(testCase.settings.path);
    ASSERT_TRUE(info) << info.error().message.toStdString();
    EXPECT_NEAR(info->duration, 2.0, 0.1);
    const Expectation& expected = testCase.expected;
    ASSERT_EQ(info->video.has_value(), !expected.videoCodec.isEmpty());
    if (info->video) {
        EXPECT_EQ(info->video->codec, expected.videoCodec);
        EXPECT_EQ(info->video->profile, expected.profile);
        EXPECT_EQ(info->video->width, expected.width);
        EXPECT_EQ(info->video->height, expected.height);
        EXPECT_NEAR(info->video->frameRate, expected.frameRate, 0.5);
        EXPECT_EQ(info->video->frameCount, qint64(2 * testCase.input.frameRate));
        EXPECT_NEAR(info->video->duration, 2.0, 0.05);
        // The pictures survive conversion, scaling and encoding: frame 7 shows index 7.
        auto reader = VideoFrameReader::open(testCase.settings.path);
        ASSERT_TRUE(reader);
        ASSERT_TRUE((*reader)->seek(7 / testCase.input.frameRate));
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_EQ(test::patternIndex(**frame), 7);
    }
    ASSERT_EQ(info->audio.has_value(), expected.audioRate > 0);
    if (info->audio) {
        EXPECT_EQ(info->audio->codec, QStringLiteral("aac"));
        EXPECT_EQ(info->audio->sampleRate, expected.audioRate);
        EXPECT_EQ(info->audio->channels, expected.audioChannels);
        EXPECT_NEAR(info->audio->duration, 2.0, 0.05);
        auto samples = AudioFileReader::decode(testCase.settings.path, 44100, 1, 0.5, 1.0);
        ASSERT_TRUE(samples);
        EXPECT_NEAR(test::measuredFrequency(*samples), 440, 2);
    }
}

const AudioEncoderSettings recordedAudio{44100, 2, 96000};
const AudioEncoderSettings exportAudio{44100, 2, 128000};

INSTANTIATE_TEST_SUITE_P(
    Writers, MediaFileWriterCases,
    ::testing::Values(
        WriterCase{"ExportH264HighWithAac", "export.mp4",
                   settings(MediaContainer::mp4, WriterMode::direct,
                            videoSettings(320, 240, 30, FrameTiming::constant, VideoProfile::high), exportAudio),
                   {}, {"h264", "High", 320, 240, 30, 44100, 2}},
        WriterCase{"OddSizeRoundedDownToEven", "odd.mp4",
                   settings(MediaContainer::mp4, WriterMode::direct, videoSettings(321, 241, 30, FrameTiming::constant), std::nullopt),
                   {321, 241}, {"h264", "Constrained Baseline", 320, 240, 30}},
        WriterCase{"ScreenRecordingWithVariableTiming", "recorded_output.mp4",
                   settings(MediaContainer::mp4, WriterMode::crashSafe, videoSettings(320, 240, 60, FrameTiming::variable), std::nullopt),
                   {320, 240, 60}, {"h264", "Constrained Baseline", 320, 240, 60}},
        WriterCase{"CameraScaledToItsSettings", "recorded_output_camera.mp4",
                   settings(MediaContainer::mp4, WriterMode::crashSafe, videoSettings(320, 240, 30, FrameTiming::variable), std::nullopt),
                   {640, 480}, {"h264", "Constrained Baseline", 320, 240, 30}},
        WriterCase{"MicrophoneFromMono48kInt16", "recorded_output_mic.m4a",
                   settings(MediaContainer::m4a, WriterMode::crashSafe, std::nullopt, recordedAudio),
                   {320, 240, 30, 48000, 1, AudioSampleFormat::int16}, {{}, {}, 0, 0, 0, 44100, 2}},
        WriterCase{"SystemAudioFrom48kStereo", "recorded_output_system.m4a",
                   settings(MediaContainer::m4a, WriterMode::crashSafe, std::nullopt, recordedAudio),
                   {320, 240, 30, 48000, 2}, {{}, {}, 0, 0, 0, 44100, 2}},
        WriterCase{"Hevc", "hevc.mp4",
                   settings(MediaContainer::mp4, WriterMode::direct,
                            videoSettings(320, 240, 30, FrameTiming::constant, VideoProfile::automatic, VideoCodec::hevc), std::nullopt),
                   {}, {"hevc", "Main", 320, 240, 30}}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

class MediaFileWriterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_folder.filePath(name); }

    std::unique_ptr<MediaFileWriter> create(MediaWriterSettings settings) {
        auto writer = MediaFileWriter::create(settings);
        EXPECT_TRUE(writer) << writer.error().message.toStdString();
        return writer ? std::move(*writer) : nullptr;
    }

    static Status writePattern(MediaFileWriter& writer, int index, qint64 timeNs, int width = 320, int height = 240) {
        const auto pixels = test::patternFrame(width, height, index);
        return writer.writeVideoFrame(VideoFrameView::packed(pixels.data(), width * 4, width, height, VideoPixelFormat::bgra, timeNs));
    }

    static Status writeTone(MediaFileWriter& writer, qint64 timeNs, double seconds, int rate = 48000) {
        const auto samples = test::tone(440, rate, 2, qint64(seconds * rate));
        return writer.writeAudio(AudioBufferView{samples.data(), qint64(samples.size() / 2), AudioSampleFormat::float32, rate, 2, timeNs});
    }

    QTemporaryDir m_folder;
};

TEST_F(MediaFileWriterTest, KeyFramesComeAtMostTheConfiguredIntervalApart) {
    struct Case {
        int interval;
        int expectedMaxGap;  // frames at 30 fps
    };
    for (const Case& testCase : {Case{10, 10}, Case{0, 60}}) {
        SCOPED_TRACE(testCase.interval);
        const QString file = path(QStringLiteral("keys%1.mp4").arg(testCase.interval));
        VideoEncoderSettings video = videoSettings(320, 240, 30, FrameTiming::constant);
        video.keyFrameInterval = testCase.interval;
        auto writer = create({file, MediaContainer::mp4, WriterMode::direct, video, std::nullopt});
        ASSERT_TRUE(writer);
        for (int i = 0; i < 150; ++i)
            ASSERT_TRUE(writePattern(*writer, i, i * second / 30));
        ASSERT_TRUE(writer->finish());
        const auto packets = test::videoPackets(file);
        ASSERT_FALSE(packets.keyFrames.empty());
        EXPECT_EQ(packets.keyFrames.front(), 0.0);
        double previous = 0, largestGap = 0;
        for (double key : packets.keyFrames) {
            largestGap = std::max(largestGap, key - previous);
            previous = key;
        }
        largestGap = std::max(largestGap, packets.all.back() + 1.0 / 30 - previous);
        EXPECT_LE(std::lround(largestGap * 30), testCase.expectedMaxGap);
        EXPECT_GT(packets.keyFrames.size(), size_t(150 / testCase.expectedMaxGap) - 1);
    }
}

// A screen that stands still delivers a frame now and then. What is on disk when the process
// is killed must already hold those frames: with look-ahead and reordering the encoder would
// keep every one of them and the recording would be lost whole.
TEST_F(MediaFileWriterTest, LowLatencyRecordingHasItsSparseFramesOnDiskBeforeItFinishes) {
    const QString file = path(QStringLiteral("still.mp4"));
    VideoEncoderSettings video = videoSettings(320, 240, 60, FrameTiming::variable);
    video.lowLatency = true;
    video.threads = 4;
    auto writer = create({file, MediaContainer::mp4, WriterMode::crashSafe, video, std::nullopt});
    ASSERT_TRUE(writer);
    for (int index = 0; index < 5; ++index)
        ASSERT_TRUE(writePattern(*writer, index, index * second));

    // The file as a kill would leave it, finished as the next launch finishes it.
    const QString killed = path(QStringLiteral("killed.mp4"));
    ASSERT_TRUE(QFile::copy(file, killed));
    ASSERT_TRUE(RecordingFileFinisher::isUnfinished(killed));
    const Status finished = RecordingFileFinisher::finish(killed);
    ASSERT_TRUE(finished) << finished.error().message.toStdString();
    const auto info = MediaProbe::probe(killed);
    ASSERT_TRUE(info && info->video);
    EXPECT_GE(info->video->duration, 3.0);
    ASSERT_TRUE(writer->finish());
}

TEST_F(MediaFileWriterTest, VariableTimingKeepsEachStampAndDropsFramesThatDoNotAdvance) {
    const QString file = path(QStringLiteral("vfr.mp4"));
    auto writer = create({file, MediaContainer::mp4, WriterMode::crashSafe, videoSettings(320, 240, 60, FrameTiming::variable), std::nullopt});
    ASSERT_TRUE(writer);
    const qint64 origin = 5 * second;
    writer->startSession(origin);
    ASSERT_TRUE(writePattern(*writer, 0, origin - second / 10));  // before the session: dropped
    const std::vector<qint64> written{0, 10'000'000, 50'000'000, 51'000'000, 500'000'000, 1'000'000'000, 1'016'666'667};
    int index = 1;
    for (qint64 time : written) {
        ASSERT_TRUE(writePattern(*writer, index++, origin + time));
        if (time == 50'000'000) {
            ASSERT_TRUE(writePattern(*writer, 99, origin + time));           // repeated stamp: dropped
            ASSERT_TRUE(writePattern(*writer, 98, origin + time - 20'000'000));  // earlier stamp: dropped
        }
    }
    EXPECT_EQ(writer->statistics().videoFramesWritten, qint64(written.size()));
    EXPECT_EQ(writer->statistics().videoFramesDropped, 3);
    ASSERT_TRUE(writer->finish());

    auto reader = VideoFrameReader::open(file);
    ASSERT_TRUE(reader);
    for (size_t i = 0; i < written.size(); ++i) {
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_NEAR(double((*frame)->timeNs), double(written[i]), 1e9 / 90000) << i;
        EXPECT_EQ(test::patternIndex(**frame), int(i) + 1);
    }
    auto end = (*reader)->readFrame();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->has_value());
}

TEST_F(MediaFileWriterTest, AudioGapsBecomeSilenceAndOverlapsAreCut) {
    const QString file = path(QStringLiteral("gaps.m4a"));
    auto writer = create({file, MediaContainer::m4a, WriterMode::crashSafe, std::nullopt, recordedAudio});
    ASSERT_TRUE(writer);
    const qint64 origin = 100 * second;
    ASSERT_TRUE(writeTone(*writer, origin, 1.0));                        // 0-1 s
    ASSERT_TRUE(writeTone(*writer, origin + 2 * second, 1.0));           // a pause: 1-2 s silent
    ASSERT_TRUE(writeTone(*writer, origin + 2 * second + 800'000'000, 0.5));  // overlaps 0.2 s: 3-3.3 s
    ASSERT_TRUE(writeTone(*writer, origin + 3 * second + 320'000'000, 0.7));  // 20 ms late: jitter, no gap
    ASSERT_TRUE(writer->finish());

    auto samples = AudioFileReader::decode(file, 44100, 2);
    ASSERT_TRUE(samples) << samples.error().message.toStdString();
    EXPECT_NEAR(samples->durationSeconds(), 4.0, 0.05);
    EXPECT_NEAR(test::rms(*samples, 0.1, 0.9), 0.354, 0.02);
    EXPECT_LT(test::rms(*samples, 1.1, 1.9), 0.001);
    EXPECT_NEAR(test::rms(*samples, 2.1, 3.9), 0.354, 0.02);
}

TEST_F(MediaFileWriterTest, AverageBitRateHoldsOnDemandingContent) {
    const QString file = path(QStringLiteral("noise.mp4"));
    VideoEncoderSettings video = videoSettings(320, 240, 30, FrameTiming::constant);
    video.averageBitRate = 800'000;
    auto writer = create({file, MediaContainer::mp4, WriterMode::direct, video, std::nullopt});
    ASSERT_TRUE(writer);
    std::mt19937 random(7);
    std::vector<uint8_t> pixels(320 * 240 * 4);
    for (int i = 0; i < 90; ++i) {
        for (auto& value : pixels)
            value = uint8_t(random());
        ASSERT_TRUE(writer->writeVideoFrame(VideoFrameView::packed(pixels.data(), 320 * 4, 320, 240, VideoPixelFormat::bgra, i * second / 30)));
    }
    ASSERT_TRUE(writer->finish());
    const double rate = test::videoPackets(file).videoBitRate;
    EXPECT_GT(rate, 800'000 * 0.75);
    EXPECT_LT(rate, 800'000 * 1.25);
}

TEST_F(MediaFileWriterTest, VideoAndAudioFromTwoThreadsShareOneFile) {
    const QString file = path(QStringLiteral("threads.mp4"));
    auto writer = create({file, MediaContainer::mp4, WriterMode::crashSafe, videoSettings(320, 240, 30, FrameTiming::variable), recordedAudio});
    ASSERT_TRUE(writer);
    writer->startSession(0);
    std::thread video([&] {
        for (int i = 0; i < 60; ++i)
            EXPECT_TRUE(writePattern(*writer, i, i * second / 30));
    });
    std::thread audio([&] {
        for (int i = 0; i < 200; ++i) {
            const auto samples = test::tone(440, 48000, 2, 480, i * 480);
            EXPECT_TRUE(writer->writeAudio(AudioBufferView{samples.data(), 480, AudioSampleFormat::float32, 48000, 2, i * second / 100}));
        }
    });
    video.join();
    audio.join();
    ASSERT_TRUE(writer->finish());
    auto info = MediaProbe::probe(file);
    ASSERT_TRUE(info && info->video && info->audio);
    EXPECT_EQ(info->video->frameCount, 60);
    EXPECT_NEAR(info->audio->duration, 2.0, 0.05);
}

TEST_F(MediaFileWriterTest, DirectModeKeepsTheOldFileUntilTheNewOneIsComplete) {
    const QString file = path(QStringLiteral("export.mp4"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous export");
    old.close();
    const MediaWriterSettings exportSettings{file, MediaContainer::mp4, WriterMode::direct,
                                             videoSettings(320, 240, 30, FrameTiming::constant), std::nullopt};
    {
        auto abandoned = create(exportSettings);
        ASSERT_TRUE(abandoned);
        ASSERT_TRUE(writePattern(*abandoned, 0, 0));
        abandoned->abandon();
    }
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous export"));
    kept.close();
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.mp4")});

    auto writer = create(exportSettings);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writePattern(*writer, 0, 0));
    ASSERT_TRUE(writer->finish());
    auto info = MediaProbe::probe(file);
    ASSERT_TRUE(info && info->video);
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("export.mp4")});
}

// An export killed midway leaves its hidden work file behind; the next export to that name
// removes it, but neither the work file of an export of that name still running in another
// process nor those of other names.
TEST_F(MediaFileWriterTest, AnExportRemovesTheWorkFilesKilledExportsOfItsNameLeft) {
    const QString file = path(QStringLiteral("kill2.mp4"));
    const auto workFiles = [this] {
        return QDir(m_folder.path()).entryList({QStringLiteral(".kill2.mp4.*.writing")}, QDir::Files | QDir::Hidden);
    };
    // Each child takes its turn: the one that starts second keeps the first one's work file.
    const QString notes = path(QStringLiteral("notes"));
    QProcess running;
    const QString runningFile = test::startExport(running, file, notes);
    QProcess killed;
    const QString killedFile = test::startExport(killed, file, notes);
    ASSERT_TRUE(QFileInfo::exists(path(runningFile)));
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(path(killedFile)));
    QFile otherName(path(QStringLiteral(".kill.mp4.0123abcd.writing")));
    ASSERT_TRUE(otherName.open(QIODevice::WriteOnly));
    otherName.close();

    auto writer = create({file, MediaContainer::mp4, WriterMode::direct, videoSettings(320, 240, 30, FrameTiming::constant),
                          std::nullopt});
    ASSERT_TRUE(writer);
    EXPECT_FALSE(QFileInfo::exists(path(killedFile)));
    EXPECT_TRUE(QFileInfo::exists(path(runningFile)));
    ASSERT_TRUE(writePattern(*writer, 0, 0));
    ASSERT_TRUE(writer->finish());
    EXPECT_TRUE(MediaProbe::probe(file));
    EXPECT_EQ(workFiles(), QStringList{runningFile});
    EXPECT_TRUE(otherName.exists());
    running.kill();
    running.waitForFinished(10000);
}

// The pattern in a camera's YUV layouts (BT.601, limited range), planes packed one after another.
struct YuvPicture {
    std::vector<uint8_t> bytes;
    VideoFrameView view;
};

YuvPicture yuvPattern(VideoPixelFormat format, int index, qint64 timeNs) {
    const int width = 320, height = 240;
    const auto bgra = test::patternFrame(width, height, index);
    auto sample = [&](int x, int y, int channel) {
        const uint8_t* pixel = &bgra[(size_t(y) * width + size_t(x)) * 4];
        const double b = pixel[0], g = pixel[1], r = pixel[2];
        const double value = channel == 0 ? 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255
                           : channel == 1 ? 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255
                                          : 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
        return uint8_t(std::clamp(std::lround(value), 0L, 255L));
    };
    YuvPicture picture;
    picture.view.format = format;
    picture.view.width = width;
    picture.view.height = height;
    picture.view.timeNs = timeNs;
    if (format == VideoPixelFormat::yuyv422) {
        picture.bytes.resize(size_t(width) * height * 2);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* out = &picture.bytes[(size_t(y) * width + size_t(x)) * 2];
                out[0] = sample(x, y, 0);
                out[1] = sample(x & ~1, y, x % 2 == 0 ? 1 : 2);
            }
        picture.view.planes = {picture.bytes.data()};
        picture.view.strides = {width * 2};
        return picture;
    }
    const size_t lumaSize = size_t(width) * height;
    picture.bytes.resize(lumaSize * 3 / 2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.bytes[size_t(y) * width + size_t(x)] = sample(x, y, 0);
    uint8_t* chroma = picture.bytes.data() + lumaSize;
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            if (format == VideoPixelFormat::nv12) {
                chroma[size_t(y) * width + size_t(x) * 2] = sample(x * 2, y * 2, 1);
                chroma[size_t(y) * width + size_t(x) * 2 + 1] = sample(x * 2, y * 2, 2);
            } else {
                chroma[size_t(y) * (width / 2) + size_t(x)] = sample(x * 2, y * 2, 1);
                chroma[lumaSize / 4 + size_t(y) * (width / 2) + size_t(x)] = sample(x * 2, y * 2, 2);
            }
        }
    if (format == VideoPixelFormat::nv12) {
        picture.view.planes = {picture.bytes.data(), chroma};
        picture.view.strides = {width, width};
    } else {
        picture.view.planes = {picture.bytes.data(), chroma, chroma + lumaSize / 4};
        picture.view.strides = {width, width / 2, width / 2};
    }
    return picture;
}

TEST_F(MediaFileWriterTest, TakesCameraYuvLayouts) {
    for (VideoPixelFormat format : {VideoPixelFormat::yuyv422, VideoPixelFormat::nv12, VideoPixelFormat::i420}) {
        SCOPED_TRACE(int(format));
        const QString file = path(QStringLiteral("camera%1.mp4").arg(int(format)));
        auto writer = create({file, MediaContainer::mp4, WriterMode::direct, videoSettings(320, 240, 30, FrameTiming::constant), std::nullopt});
        ASSERT_TRUE(writer);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(writer->writeVideoFrame(yuvPattern(format, i + 40, i * second / 30).view));
        ASSERT_TRUE(writer->finish());
        auto reader = VideoFrameReader::open(file);
        ASSERT_TRUE(reader);
        ASSERT_TRUE((*reader)->seek(3.0 / 30));
        auto frame = (*reader)->readFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_EQ(test::patternIndex(**frame), 43);
        // The gradient's red channel (128) comes back through both colour conversions.
        EXPECT_NEAR((*frame)->row(200)[100 * 4 + 2], 128, 12);
    }
}

TEST_F(MediaFileWriterTest, AFrameItCannotTakeLeavesTheFileUsable) {
    const QString file = path(QStringLiteral("misfit.mp4"));
    auto writer = create({file, MediaContainer::mp4, WriterMode::direct, videoSettings(320, 240, 30, FrameTiming::constant), std::nullopt});
    ASSERT_TRUE(writer);
    VideoFrameView missingPlane;
    missingPlane.format = VideoPixelFormat::nv12;
    missingPlane.width = 320;
    missingPlane.height = 240;
    const Status refused = writer->writeVideoFrame(missingPlane);
    ASSERT_FALSE(refused);
    EXPECT_EQ(mediaErrorCode(refused.error()), MediaErrorCode::invalidArgument);
    ASSERT_TRUE(writePattern(*writer, 0, 0));
    ASSERT_TRUE(writer->finish());
    auto info = MediaProbe::probe(file);
    ASSERT_TRUE(info && info->video);
    EXPECT_EQ(info->video->frameCount, 1);
}

TEST_F(MediaFileWriterTest, RefusesSettingsItCannotHonour) {
    const auto video = videoSettings(320, 240, 30, FrameTiming::constant);
    auto zeroSize = video;
    zeroSize.width = 0;
    auto noRate = video;
    noRate.averageBitRate = 0;
    auto hevcHigh = video;
    hevcHigh.codec = VideoCodec::hevc;
    hevcHigh.profile = VideoProfile::high;
    auto badPreset = video;
    badPreset.preset = QStringLiteral("warp-speed");
    struct Case {
        const char* name;
        MediaWriterSettings settings;
        MediaErrorCode code;
    };
    QFile existing(path(QStringLiteral("existing.mp4")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const Case cases[] = {
        {"no streams", {path(QStringLiteral("a.mp4")), MediaContainer::mp4, WriterMode::direct, std::nullopt, std::nullopt},
         MediaErrorCode::invalidArgument},
        {"video in m4a", {path(QStringLiteral("a.m4a")), MediaContainer::m4a, WriterMode::direct, video, std::nullopt},
         MediaErrorCode::invalidArgument},
        {"zero width", {path(QStringLiteral("a.mp4")), MediaContainer::mp4, WriterMode::direct, zeroSize, std::nullopt},
         MediaErrorCode::invalidArgument},
        {"no bit rate", {path(QStringLiteral("a.mp4")), MediaContainer::mp4, WriterMode::direct, noRate, std::nullopt},
         MediaErrorCode::invalidArgument},
        {"hevc high", {path(QStringLiteral("a.mp4")), MediaContainer::mp4, WriterMode::direct, hevcHigh, std::nullopt},
         MediaErrorCode::invalidArgument},
        {"unknown preset", {path(QStringLiteral("a.mp4")), MediaContainer::mp4, WriterMode::direct, badPreset, std::nullopt},
         MediaErrorCode::encoderFailure},
        {"odd audio rate", {path(QStringLiteral("a.m4a")), MediaContainer::m4a, WriterMode::direct, std::nullopt, AudioEncoderSettings{12345, 2, 96000}},
         MediaErrorCode::invalidArgument},
        {"missing folder", {path(QStringLiteral("missing/a.mp4")), MediaContainer::mp4, WriterMode::crashSafe, video, std::nullopt},
         MediaErrorCode::writeFailed},
        {"recording over a file", {existing.fileName(), MediaContainer::mp4, WriterMode::crashSafe, video, std::nullopt},
         MediaErrorCode::writeFailed},
    };
    for (const Case& testCase : cases) {
        auto writer = MediaFileWriter::create(testCase.settings);
        ASSERT_FALSE(writer) << testCase.name;
        EXPECT_EQ(mediaErrorCode(writer.error()), testCase.code) << testCase.name << ": " << writer.error().message.toStdString();
        EXPECT_EQ(writer.error().domain, QStringLiteral("Media"));
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("a.mp4"))));
}

TEST_F(MediaFileWriterTest, ReportsMisuseAndEmptyFiles) {
    const QString file = path(QStringLiteral("empty.m4a"));
    auto writer = create({file, MediaContainer::m4a, WriterMode::crashSafe, std::nullopt, recordedAudio});
    ASSERT_TRUE(writer);
    const auto pixels = test::patternFrame(320, 240, 0);
    const Status noVideo = writer->writeVideoFrame(VideoFrameView::packed(pixels.data(), 1280, 320, 240, VideoPixelFormat::bgra, 0));
    ASSERT_FALSE(noVideo);
    EXPECT_EQ(mediaErrorCode(noVideo.error()), MediaErrorCode::invalidArgument);
    const Status badBuffer = writer->writeAudio(AudioBufferView{nullptr, 10, AudioSampleFormat::float32, 48000, 2, 0});
    ASSERT_FALSE(badBuffer);
    EXPECT_EQ(mediaErrorCode(badBuffer.error()), MediaErrorCode::invalidArgument);

    const Status finished = writer->finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(mediaErrorCode(finished.error()), MediaErrorCode::nothingWritten);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(writeTone(*writer, 0, 0.1)) << "a closed writer refuses samples";
}

// A folder on a file system mounted read-only refuses the file for that, not for want of space,
// in whichever way the file is written; the system's own words come along.
TEST_F(MediaFileWriterTest, ReportsAReadOnlyDiskAsSuch) {
    const QString mountPoint = path(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", MS_RDONLY, "size=16m") != 0)
        GTEST_SKIP() << "a read-only file system cannot be mounted here: " << std::strerror(errno);
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH); });
    const auto video = videoSettings(320, 240, 30, FrameTiming::constant);
    for (const WriterMode mode : {WriterMode::crashSafe, WriterMode::direct}) {
        SCOPED_TRACE(mode == WriterMode::direct ? "direct" : "crash-safe");
        auto writer = MediaFileWriter::create({QDir(mountPoint).filePath(QStringLiteral("a.mp4")), MediaContainer::mp4, mode, video,
                                               std::nullopt});
        ASSERT_FALSE(writer);
        EXPECT_EQ(mediaErrorCode(writer.error()), MediaErrorCode::readOnly) << writer.error().message.toStdString();
        EXPECT_EQ(writer.error().systemReason, QString::fromLocal8Bit(std::strerror(EROFS)));
    }
}

// A child process writes under a small file-size limit, the usual way to run out of space here.
TEST_F(MediaFileWriterTest, ReportsAFullDiskAndLeavesNoPartialFile) {
    const QString file = path(QStringLiteral("full.mp4"));
    QProcess child;
    child.start(QStringLiteral(MEDIA_CRASH_WRITER), {QStringLiteral("disk-full"), file});
    ASSERT_TRUE(child.waitForFinished(20000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    EXPECT_EQ(output, QStringLiteral("error %1").arg(int(MediaErrorCode::diskFull))) << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace qv
