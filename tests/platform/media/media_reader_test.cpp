#include "platform/media/forward_frame_cursor.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/media_probe.h"
#include "platform/media/video_frame_reader.h"
#include "platform/media/yuv_row_converter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace qv {
namespace {

// One 2 s, 30 fps pattern movie with a tone, shared by the tests of this file.
class MediaReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new QTemporaryDir;
        test::writeFixture(moviePath());
        test::FixtureOptions fast;
        fast.frameRate = 60;
        fast.seconds = 1;
        fast.audio = false;
        test::writeFixture(fastMoviePath(), fast);
        fast.lateMs = {0, 1, 6, 3, 0, 7, 2, 5};  // as in CursorWithALeadShowsTheNearestOfLateStampedFrames
        test::writeFixture(lateMoviePath(), fast);
        test::FixtureOptions keyed;
        keyed.audio = false;
        keyed.keyFrameInterval = 15;
        test::writeFixture(keyedMoviePath(), keyed);
    }
    static void TearDownTestSuite() { delete s_folder; }

    static QString moviePath() { return s_folder->filePath(QStringLiteral("movie.mp4")); }
    static QString fastMoviePath() { return s_folder->filePath(QStringLiteral("fast.mp4")); }
    // 60 fps, each frame stamped 0-7 ms after its tick.
    static QString lateMoviePath() { return s_folder->filePath(QStringLiteral("late.mp4")); }
    // 2 s, 30 fps, a key frame at least every 15 frames.
    static QString keyedMoviePath() { return s_folder->filePath(QStringLiteral("keyed.mp4")); }

    static std::unique_ptr<VideoFrameReader> openMovie(const QString& path = moviePath()) {
        auto reader = VideoFrameReader::open(path);
        EXPECT_TRUE(reader) << reader.error().message.toStdString();
        return reader ? std::move(*reader) : nullptr;
    }

    static QTemporaryDir* s_folder;
};

QTemporaryDir* MediaReaderTest::s_folder = nullptr;

TEST_F(MediaReaderTest, ProbeDescribesTheMovie) {
    auto info = MediaProbe::probe(moviePath());
    ASSERT_TRUE(info) << info.error().message.toStdString();
    EXPECT_NEAR(info->duration, 2.0, 0.05);
    ASSERT_TRUE(info->video);
    EXPECT_EQ(info->video->width, 320);
    EXPECT_EQ(info->video->height, 240);
    EXPECT_DOUBLE_EQ(info->video->frameRate, 30.0);
    EXPECT_DOUBLE_EQ(info->video->baseFrameRate, 30.0);
    EXPECT_EQ(info->video->frameCount, 60);
    EXPECT_EQ(info->video->profile, QStringLiteral("High"));
    ASSERT_TRUE(info->audio);
    EXPECT_EQ(info->audio->sampleRate, 44100);
    EXPECT_EQ(info->audio->channels, 2);
}

TEST_F(MediaReaderTest, ProbeAndReadersReportUnusableFiles) {
    const QString garbage = s_folder->filePath(QStringLiteral("garbage.mp4"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(5000, 'x'));
    file.close();
    const QString audioOnly = s_folder->filePath(QStringLiteral("audio.m4a"));
    {
        MediaWriterSettings settings{audioOnly, MediaContainer::m4a, WriterMode::direct, std::nullopt, AudioEncoderSettings{}};
        auto writer = MediaFileWriter::create(settings);
        ASSERT_TRUE(writer);
        const auto samples = test::tone(440, 44100, 2, 44100);
        ASSERT_TRUE((*writer)->writeAudio(AudioBufferView{samples.data(), 44100, AudioSampleFormat::float32, 44100, 2, 0}));
        ASSERT_TRUE((*writer)->finish());
    }
    struct Case {
        const char* name;
        QString path;
        MediaErrorCode probe;
        MediaErrorCode videoReader;
    };
    const Case cases[] = {
        {"missing", s_folder->filePath(QStringLiteral("missing.mp4")), MediaErrorCode::fileNotFound, MediaErrorCode::fileNotFound},
        {"garbage", garbage, MediaErrorCode::unreadable, MediaErrorCode::unreadable},
        {"audio only", audioOnly, MediaErrorCode(0), MediaErrorCode::noVideoTrack},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto info = MediaProbe::probe(testCase.path);
        if (testCase.probe == MediaErrorCode(0)) {
            ASSERT_TRUE(info);
            EXPECT_FALSE(info->video);
            EXPECT_NEAR(info->duration, 1.0, 0.05);
        } else {
            ASSERT_FALSE(info);
            EXPECT_EQ(mediaErrorCode(info.error()), testCase.probe);
            EXPECT_TRUE(info.error().message.contains(testCase.path));
        }
        auto reader = VideoFrameReader::open(testCase.path);
        ASSERT_FALSE(reader);
        EXPECT_EQ(mediaErrorCode(reader.error()), testCase.videoReader);
    }
}

TEST_F(MediaReaderTest, ReadsEveryFrameInOrderWithItsTime) {
    for (VideoPixelFormat format : {VideoPixelFormat::bgra, VideoPixelFormat::rgba}) {
        auto reader = VideoFrameReader::open(moviePath(), format);
        ASSERT_TRUE(reader);
        int count = 0;
        for (auto frame = (*reader)->readFrame(); frame && *frame; frame = (*reader)->readFrame(), ++count) {
            const VideoFrame& picture = **frame;
            ASSERT_EQ(picture.format, format);
            ASSERT_EQ(picture.width, 320);
            ASSERT_EQ(picture.height, 240);
            EXPECT_EQ(test::patternIndex(picture), count);
            EXPECT_NEAR(picture.timeSeconds(), count / 30.0, 1e-6);
            // The gradient's red channel is 128 in the source; BGRA and RGBA put it apart.
            const uint8_t* pixel = picture.row(200) + 100 * 4;
            EXPECT_NEAR(pixel[format == VideoPixelFormat::bgra ? 2 : 0], 128, 12);
            EXPECT_EQ(pixel[3], 255);
        }
        EXPECT_EQ(count, 60);
    }
}

// An I420 reader keeps the decoded planes; turned into RGBA band by band (as an export's lanes
// upload them), they give the bytes of the RGBA reader's whole pictures, the last band, shorter,
// too.
TEST_F(MediaReaderTest, I420PicturesTurnIntoTheRgbaPicturesBandByBand) {
    auto rgba = VideoFrameReader::open(moviePath(), VideoPixelFormat::rgba);
    auto i420 = VideoFrameReader::open(moviePath(), VideoPixelFormat::i420);
    ASSERT_TRUE(rgba && i420);
    YuvRowConverter converter;
    for (int index = 0; index < 60; index += 7) {
        std::optional<VideoFrame> whole;
        std::optional<VideoFrame> planes;
        do {
            auto a = (*rgba)->readFrame();
            auto b = (*i420)->readFrame();
            ASSERT_TRUE(a && *a && b && *b);
            whole = std::move(**a);
            planes = std::move(**b);
        } while (test::patternIndex(*whole) < index);
        ASSERT_EQ(planes->format, VideoPixelFormat::i420);
        ASSERT_EQ(planes->width, 320);
        ASSERT_EQ(planes->height, 240);
        EXPECT_EQ(planes->timeNs, whole->timeNs);
        for (const auto& [top, count] : {std::pair(0, 64), std::pair(64, 64), std::pair(192, 48), std::pair(238, 2)}) {
            const YuvRowConverter::Rows rows = converter.rows(*planes, top, count);
            ASSERT_TRUE(rows.data);
            for (int y = 0; y < count; ++y)
                ASSERT_EQ(std::memcmp(rows.data + qsizetype(y) * rows.stride, whole->row(top + y), 320 * 4), 0)
                    << "frame " << index << ", row " << top + y;
        }
    }
    // Bands start on a row of chroma and stay inside the picture.
    auto frame = (*i420)->readFrame();
    ASSERT_TRUE(frame && *frame);
    EXPECT_FALSE(converter.rows(**frame, 1, 64).data);
    EXPECT_FALSE(converter.rows(**frame, 192, 64).data);
}

// Each frame decoded into the previous one's pixels: the same pictures, in the same memory.
TEST_F(MediaReaderTest, ReadsIntoThePixelsOfAnEarlierFrame) {
    auto reader = VideoFrameReader::open(moviePath(), VideoPixelFormat::rgba);
    ASSERT_TRUE(reader);
    auto first = (*reader)->readFrame();
    ASSERT_TRUE(first && *first);
    PixelBuffer pixels = std::move((*first)->pixels);
    const uint8_t* memory = pixels.data();
    for (int index = 1; index < 60; ++index) {
        auto frame = (*reader)->readFrame(std::move(pixels));
        ASSERT_TRUE(frame && *frame);
        EXPECT_EQ((*frame)->pixels.data(), memory);
        EXPECT_EQ(test::patternIndex(**frame), index);
        EXPECT_NEAR((*frame)->timeSeconds(), index / 30.0, 1e-6);
        pixels = std::move((*frame)->pixels);
    }
}

TEST_F(MediaReaderTest, SeekLandsOnTheFrameOnScreenAtThatTime) {
    struct Case {
        double seconds;
        int frame;  // -1: the end
    };
    // Each seek follows two frames read; forward ones within reach decode on from there,
    // the picture read last included.
    const Case cases[] = {{0.0, 0},        {-1.0, 0},  {1.0, 30},  {1.0 + 0.5 / 30, 30}, {1.0 - 1e-4, 29},
                          {0.25, 7},       {0.4, 12},  {0.45, 13}, {0.5 + 1e-4, 15},     {16.5 / 30, 16},
                          {1.97, 59},      {5.0, 59},  {0.9, 27}};
    auto reader = openMovie();
    ASSERT_TRUE(reader);
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.seconds);
        ASSERT_TRUE(reader->seek(testCase.seconds));
        auto frame = reader->readFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_EQ(test::patternIndex(**frame), testCase.frame);
        auto next = reader->readFrame();
        ASSERT_TRUE(next);
        if (testCase.frame < 59)
            EXPECT_EQ(next->has_value() ? test::patternIndex(**next) : -1, testCase.frame + 1);
        else
            EXPECT_FALSE(next->has_value());
    }
}

// A seek to a key frame lands on the first at or after the time, else on the last before it,
// and reading goes on from there.
TEST_F(MediaReaderTest, SeekToKeyFrameLandsOnTheFirstKeyFrameFromThatTime) {
    const std::vector<double> keys = test::videoPackets(keyedMoviePath()).keyFrames;
    ASSERT_GE(keys.size(), 4u);
    auto reader = openMovie(keyedMoviePath());
    ASSERT_TRUE(reader);
    for (const double seconds : {0.0, 0.4, 0.5, 1.0 + 1e-3, 1.55, 1.97, 5.0, 0.1}) {
        SCOPED_TRACE(seconds);
        const auto key = std::find_if(keys.begin(), keys.end(), [&](double key) { return key >= seconds - 1e-6; });
        const double expected = key != keys.end() ? *key : keys.back();
        ASSERT_TRUE(reader->seekToKeyFrame(seconds));
        auto frame = reader->readFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_NEAR((*frame)->timeSeconds(), expected, 1e-6);
        const int index = test::patternIndex(**frame);
        EXPECT_EQ(index, int(std::lround(expected * 30)));
        auto next = reader->readFrame();
        ASSERT_TRUE(next);
        if (index < 59)
            EXPECT_EQ(next->has_value() ? test::patternIndex(**next) : -1, index + 1);
        else
            EXPECT_FALSE(next->has_value());
    }
}

// Asking for the next frame's time decodes that frame without taking it: the next read returns
// it, asking twice changes nothing, and a seek after the question lands where it would without.
TEST_F(MediaReaderTest, NextFrameTimeNamesTheFrameReadNext) {
    auto reader = openMovie();
    ASSERT_TRUE(reader);
    for (int index = 0; index < 60; ++index) {
        for (int ask = 0; ask < 2; ++ask) {
            auto time = reader->nextFrameTime();
            ASSERT_TRUE(time && *time) << index;
            EXPECT_NEAR(**time, index / 30.0, 1e-6) << index;
        }
        auto frame = reader->readFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_EQ(test::patternIndex(**frame), index);
    }
    auto end = reader->nextFrameTime();
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->has_value());

    struct Case {
        double seconds;
        int frame;
    };
    // Each after frame 10 has been read and frame 11 asked for: backwards, onto the frame asked
    // for, between the two, and past it within decoding reach.
    const Case cases[] = {{0.1, 3}, {11.0 / 30, 11}, {10.5 / 30, 10}, {0.5 + 1e-4, 15}};
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.seconds);
        ASSERT_TRUE(reader->seek(10.0 / 30));
        auto tenth = reader->readFrame();
        ASSERT_TRUE(tenth && *tenth);
        ASSERT_EQ(test::patternIndex(**tenth), 10);
        auto asked = reader->nextFrameTime();
        ASSERT_TRUE(asked && *asked);
        EXPECT_NEAR(**asked, 11.0 / 30, 1e-6);
        ASSERT_TRUE(reader->seek(testCase.seconds));
        auto time = reader->nextFrameTime();
        ASSERT_TRUE(time && *time);
        EXPECT_NEAR(**time, testCase.frame / 30.0, 1e-6);
        auto frame = reader->readFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_EQ(test::patternIndex(**frame), testCase.frame);
    }
}

// Each row asks the cursor for a source time and names the frame it must return.
struct CursorStep {
    double seconds;
    int frame;
};

void expectSteps(ForwardFrameCursor& cursor, const std::vector<CursorStep>& steps) {
    for (const CursorStep& step : steps) {
        SCOPED_TRACE(step.seconds);
        auto frame = cursor.frameAt(step.seconds);
        ASSERT_TRUE(frame);
        EXPECT_EQ(test::patternIndex(*frame), step.frame);
    }
}

TEST_F(MediaReaderTest, CursorReturnsTheFrameWhoseIntervalHoldsTheTime) {
    auto reader = openMovie();
    ASSERT_TRUE(reader);
    ForwardFrameCursor cursor(*reader);
    expectSteps(cursor, {
                            {-0.5, 0},              // before the first frame: the first frame
                            {0.0, 0},
                            {1.0 / 30 - 2e-3, 0},   // 2 ms before frame 1: still frame 0
                            {1.0 / 30 - 2e-4, 1},   // a stamp rounded up counts as the time itself
                            {1.0 / 30, 1},          // frame 1 starts exactly here
                            {1.5 / 30, 1},
                            {10.0 / 30, 10},
                            {0.1, 10},              // backwards: the cursor does not rewind
                            {31.0 / 30 + 1e-3, 31},
                            {1.99, 59},
                            {3.0, 59},              // after the end: the last frame, again and again
                            {4.0, 59},
                        });
}

TEST_F(MediaReaderTest, CursorAt30FpsOverA60FpsMovieShowsEverySecondFrame) {
    auto reader = openMovie(fastMoviePath());
    ASSERT_TRUE(reader);
    ForwardFrameCursor cursor(*reader);
    for (int output = 0; output < 30; ++output) {
        auto frame = cursor.frameAt(output / 30.0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(test::patternIndex(*frame), 2 * output) << output;
    }
}

// A capture stamps frames when its tick woke: with half an output frame of lead each frame still
// lands on its own output frame at the capture rate and at half of it; at twice the rate each
// frame first shows on the output frame nearest its stamp.
TEST_F(MediaReaderTest, CursorWithALeadShowsTheNearestOfLateStampedFrames) {
    const std::vector<int> lateMs = {0, 1, 6, 3, 0, 7, 2, 5};
    const auto firstOutputAt120 = [&](int frame) {
        const double stamp = frame / 60.0 + lateMs[size_t(frame) % lateMs.size()] / 1000.0;
        return int(std::lround(stamp * 120));
    };
    struct Case {
        double outputRate;
        std::function<int(int output)> expected;
    };
    const Case cases[] = {
        {60, [](int output) { return output; }},
        {30, [](int output) { return 2 * output; }},
        {120, [&](int output) {
             int frame = 0;
             while (firstOutputAt120(frame + 1) <= output)
                 ++frame;
             return frame;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputRate);
        auto reader = openMovie(lateMoviePath());
        ASSERT_TRUE(reader);
        ForwardFrameCursor cursor(*reader, 0.5 / c.outputRate);
        for (int output = 0; output < int(c.outputRate) - 2; ++output) {
            auto frame = cursor.frameAt(output / c.outputRate);
            ASSERT_TRUE(frame);
            EXPECT_EQ(test::patternIndex(*frame), c.expected(output)) << output;
        }
    }
}

TEST_F(MediaReaderTest, CursorAskedForTheSameTimeAgainKeepsItsFrame) {
    auto reader = openMovie();
    ASSERT_TRUE(reader);
    ForwardFrameCursor cursor(*reader);
    // A warm-up read of time 0 leaves frame 0 for the first step, and nothing is skipped.
    expectSteps(cursor, {{0.0, 0}, {0.0, 0}, {1.0 / 30, 1}, {2.5 / 30, 2}});
}

} // namespace
} // namespace qv
