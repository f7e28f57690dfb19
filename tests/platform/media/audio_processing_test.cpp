#include "platform/media/audio_file_reader.h"
#include "platform/media/audio_mixing.h"
#include "platform/media/audio_tempo.h"
#include "platform/media/media_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv {
namespace {

class AudioProcessingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = new QTemporaryDir;
        test::writeFixture(moviePath());
        test::FixtureOptions silentMovie;
        silentMovie.audio = false;
        silentMovie.seconds = 0.5;
        test::writeFixture(silentMoviePath(), silentMovie);
    }
    static void TearDownTestSuite() { delete s_folder; }

    static QString moviePath() { return s_folder->filePath(QStringLiteral("movie.mp4")); }
    static QString silentMoviePath() { return s_folder->filePath(QStringLiteral("silent.mp4")); }

    static AudioSamples toneSamples(double seconds, int rate = 44100) {
        AudioSamples samples;
        samples.sampleRate = rate;
        samples.channels = 2;
        samples.samples = test::tone(440, rate, 2, qint64(seconds * rate));
        return samples;
    }

    static QTemporaryDir* s_folder;
};

QTemporaryDir* AudioProcessingTest::s_folder = nullptr;

TEST_F(AudioProcessingTest, DecodesToTheRequestedRateAndLayout) {
    struct Case {
        int rate;
        int channels;
    };
    for (const Case& testCase : {Case{44100, 2}, Case{48000, 2}, Case{22050, 1}, Case{96000, 6}}) {
        SCOPED_TRACE(testCase.rate);
        auto samples = AudioFileReader::decode(moviePath(), testCase.rate, testCase.channels);
        ASSERT_TRUE(samples) << samples.error().message.toStdString();
        EXPECT_EQ(samples->sampleRate, testCase.rate);
        EXPECT_EQ(samples->channels, testCase.channels);
        EXPECT_EQ(samples->timeNs, 0);
        // The encoder pads its last frame: up to one AAC frame (23 ms) more than was written.
        EXPECT_NEAR(samples->durationSeconds(), 2.01, 0.015);
        EXPECT_NEAR(test::measuredFrequency(*samples), 440, 1);
        EXPECT_GT(test::rms(*samples, 0.2, 1.8), 0.2);
    }
}

TEST_F(AudioProcessingTest, SeekIsSampleExact) {
    struct Case {
        int rate;
        double tolerance;  // resampling restarts on another sub-sample phase after a seek
    };
    for (const Case& testCase : {Case{44100, 1e-4}, Case{48000, 0.02}}) {
        SCOPED_TRACE(testCase.rate);
        auto whole = AudioFileReader::decode(moviePath(), testCase.rate, 2);
        ASSERT_TRUE(whole);
        auto reader = AudioFileReader::open(moviePath(), testCase.rate, 2);
        ASSERT_TRUE(reader);
        for (double start : {1.2345, 0.05, 0.7}) {
            ASSERT_TRUE((*reader)->seek(start));
            auto part = (*reader)->read(4800);
            ASSERT_TRUE(part);
            ASSERT_EQ(part->frameCount(), 4800);
            const qint64 first = std::llround(start * testCase.rate);
            EXPECT_EQ(part->timeNs, first * 1'000'000'000 / testCase.rate);
            double largest = 0;
            for (size_t i = 0; i < part->samples.size(); ++i)
                largest = std::max(largest, double(std::abs(part->samples[i] - whole->samples[size_t(first * 2) + i])));
            EXPECT_LT(largest, testCase.tolerance) << start;
        }
    }
}

TEST_F(AudioProcessingTest, DecodesARangeAndStopsAtTheEnd) {
    auto range = AudioFileReader::decode(moviePath(), 44100, 2, 0.5, 1.0);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->frameCount(), 44100);
    EXPECT_EQ(range->timeNs, 500'000'000);

    auto tail = AudioFileReader::decode(moviePath(), 44100, 2, 1.5, 10.0);
    ASSERT_TRUE(tail);
    EXPECT_NEAR(tail->durationSeconds(), 0.51, 0.015);

    auto reader = AudioFileReader::open(moviePath());
    ASSERT_TRUE(reader);
    ASSERT_TRUE((*reader)->seek(3.0));
    auto past = (*reader)->read(1000);
    ASSERT_TRUE(past);
    EXPECT_TRUE(past->empty());
}

TEST_F(AudioProcessingTest, ReaderReportsUnusableInput) {
    struct Case {
        const char* name;
        QString path;
        int rate;
        MediaErrorCode code;
    };
    const Case cases[] = {
        {"no audio track", silentMoviePath(), 44100, MediaErrorCode::noAudioTrack},
        {"missing", s_folder->filePath(QStringLiteral("none.m4a")), 44100, MediaErrorCode::fileNotFound},
        {"zero rate", moviePath(), 0, MediaErrorCode::invalidArgument},
    };
    for (const Case& testCase : cases) {
        auto reader = AudioFileReader::open(testCase.path, testCase.rate, 2);
        ASSERT_FALSE(reader) << testCase.name;
        EXPECT_EQ(mediaErrorCode(reader.error()), testCase.code) << testCase.name;
    }
}

TEST_F(AudioProcessingTest, TempoChangesDurationAndKeepsPitch) {
    const AudioSamples input = toneSamples(2.0);
    for (double factor : {2.0, 0.5, 1.5, 4.0, 0.25, 1.0}) {
        SCOPED_TRACE(factor);
        auto output = AudioTempo::apply(input, factor);
        ASSERT_TRUE(output) << output.error().message.toStdString();
        EXPECT_EQ(output->sampleRate, 44100);
        EXPECT_EQ(output->channels, 2);
        EXPECT_EQ(output->frameCount(), llround(88200 / factor));
        EXPECT_NEAR(test::measuredFrequency(*output), 440, 4);
    }
}

TEST_F(AudioProcessingTest, TempoStreamsInPieces) {
    const AudioSamples input = toneSamples(2.0);
    auto tempo = AudioTempo::create(44100, 2, 1.5);
    ASSERT_TRUE(tempo);
    std::vector<float> output;
    for (qint64 first = 0; first < input.frameCount(); first += 1000) {
        auto piece = (*tempo)->process(input.samples.data() + first * 2, std::min<qint64>(1000, input.frameCount() - first));
        ASSERT_TRUE(piece);
        output.insert(output.end(), piece->begin(), piece->end());
    }
    auto rest = (*tempo)->finish();
    ASSERT_TRUE(rest);
    output.insert(output.end(), rest->begin(), rest->end());
    auto whole = AudioTempo::apply(input, 1.5);
    ASSERT_TRUE(whole);
    EXPECT_EQ(output.size(), whole->samples.size());
    EXPECT_EQ(output.size(), size_t(2 * 58800));
}

TEST_F(AudioProcessingTest, TempoStagesStayWithinTheFilterRange) {
    struct Case {
        double factor;
        std::vector<double> stages;
    };
    const Case cases[] = {{1.0, {1.0}}, {2.0, {2.0}}, {0.5, {0.5}}, {4.0, {2.0, 2.0}}, {3.0, {2.0, 1.5}},
                          {0.25, {0.5, 0.5}}, {0.3, {0.5, 0.6}}, {10.0, {2.0, 2.0, 2.0, 1.25}}};
    for (const Case& testCase : cases) {
        const auto stages = AudioTempo::stages(testCase.factor);
        ASSERT_EQ(stages.size(), testCase.stages.size()) << testCase.factor;
        for (size_t i = 0; i < stages.size(); ++i)
            EXPECT_NEAR(stages[i], testCase.stages[i], 1e-12) << testCase.factor;
    }
    for (double invalid : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        auto tempo = AudioTempo::create(44100, 2, invalid);
        ASSERT_FALSE(tempo) << invalid;
        EXPECT_EQ(mediaErrorCode(tempo.error()), MediaErrorCode::invalidArgument);
    }
}

TEST(AudioMixing, AddsSourcesAtTheirVolumesAndClamps) {
    struct Case {
        std::vector<float> destination;
        std::vector<float> source;
        float gain;
        std::vector<float> mixed;
        std::vector<float> clamped;
    };
    const Case cases[] = {
        {{0.1f, -0.2f}, {0.5f, 0.5f}, 1.0f, {0.6f, 0.3f}, {0.6f, 0.3f}},
        {{0.1f, -0.2f}, {0.5f, 0.5f}, 0.0f, {0.1f, -0.2f}, {0.1f, -0.2f}},
        {{0.9f, -0.9f}, {0.5f, -0.5f}, 0.5f, {1.15f, -1.15f}, {1.0f, -1.0f}},
    };
    for (const Case& testCase : cases) {
        std::vector<float> samples = testCase.destination;
        mixAudio(samples.data(), testCase.source.data(), qint64(samples.size()), testCase.gain);
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_NEAR(samples[i], testCase.mixed[i], 1e-6);
        clampAudio(samples.data(), qint64(samples.size()));
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_NEAR(samples[i], testCase.clamped[i], 1e-6);
    }
}

} // namespace
} // namespace qv
