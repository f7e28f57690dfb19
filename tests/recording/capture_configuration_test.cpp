#include "recording/capture_configuration.h"

#include "base/settings_keys.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

struct SizeCase {
    int width;
    int height;
    double scaleFactor;
    Resolution resolution;
    OutputSize expected;
};

TEST(CaptureConfigurationTest, ScalesTheCaptureToTheResolutionsHeight) {
    const SizeCase cases[] = {
        {3456, 2234, 2, Resolution::Original, {3341, 2160, 2 * 2160.0 / 2234}},
        {3456, 2234, 2, Resolution::Res720p, {1113, 720, 2 * 720.0 / 2234}},
        {3456, 2234, 2, Resolution::Res1080p, {1670, 1080, 2 * 1080.0 / 2234}},
        {3456, 2234, 2, Resolution::Res2K, {2227, 1440, 2 * 1440.0 / 2234}},
        {3456, 2234, 2, Resolution::Res4K, {3341, 2160, 2 * 2160.0 / 2234}},
        {1920, 1080, 1, Resolution::Original, {1920, 1080, 1.0}},     // never enlarged
        {1920, 1080, 1, Resolution::Res720p, {1280, 720, 2.0 / 3}},
        {1920, 1080, 1, Resolution::Res4K, {3840, 2160, 2.0}},        // fixed heights enlarge
        {2560, 1440, 2, Resolution::Res4K, {3840, 2160, 3.0}},
        {3840, 2880, 1, Resolution::Original, {2880, 2160, 0.75}},
        {1728, 1117, 1, Resolution::Original, {1728, 1117, 1.0}},
        {500, 312, 1, Resolution::Res720p, {1153, 719, 720.0 / 312}}, // truncation leaves 719
    };
    for (const SizeCase& test : cases) {
        const OutputSize size = CaptureConfiguration::scaledOutputSize(test.width, test.height, test.scaleFactor, test.resolution);
        EXPECT_EQ(size.width, test.expected.width) << test.width << "x" << test.height;
        EXPECT_EQ(size.height, test.expected.height) << test.width << "x" << test.height;
        EXPECT_DOUBLE_EQ(size.scale, test.expected.scale) << test.width << "x" << test.height;
    }
}

struct BitRateCase {
    const char* encoder;
    double quality;
    VideoCodec codec;
    qint64 bitRate;
};

TEST(CaptureConfigurationTest, EncodesTheScreenAtTheQualitysBitRate) {
    // 1920 × 1080 at 60 frames per second.
    const BitRateCase cases[] = {
        {"h264", 1.0, VideoCodec::h264, 111'974'400},
        {"h265", 1.0, VideoCodec::hevc, 62'208'000},
        {"H265", 1.0, VideoCodec::h264, 111'974'400},
        {"hevc", 1.0, VideoCodec::h264, 111'974'400},
        {" h265", 1.0, VideoCodec::h264, 111'974'400},
        {"", 1.0, VideoCodec::h264, 111'974'400},
        {"h264", 0.5, VideoCodec::h264, 111'974'400}, // below 1 counts as 1
        {"h264", 2.0, VideoCodec::h264, 223'948'800},
        {"h264", 3.0, VideoCodec::h264, 335'923'200},
    };
    for (const BitRateCase& test : cases) {
        RecordingDefaults defaults;
        defaults.encoder = QString::fromLatin1(test.encoder);
        defaults.videoQuality = test.quality;
        defaults.frameRate = 60;
        const VideoEncoderSettings settings = screenVideoSettings(QSize(1920, 1080), defaults);
        EXPECT_EQ(settings.codec, test.codec) << test.encoder;
        EXPECT_EQ(settings.averageBitRate, test.bitRate) << test.encoder << " " << test.quality;
        EXPECT_EQ(settings.frameRate, 60);
        EXPECT_EQ(settings.keyFrameInterval, 120);
        EXPECT_EQ(settings.timing, FrameTiming::variable);
        EXPECT_EQ(settings.preset, QString::fromLatin1(realTimeVideoPreset));
    }
    const AudioEncoderSettings audio = recordedAudioSettings();
    EXPECT_EQ(audio.sampleRate, 44100);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.bitRate, 96000);
}

TEST(CaptureConfigurationTest, ReadsTheRecordingDefaults) {
    UserDefaults::registerLaunchDefaults();
    RecordingDefaults defaults = RecordingDefaults::read();
    EXPECT_EQ(defaults.frameRate, 60);
    EXPECT_EQ(defaults.videoQuality, 1.0);
    EXPECT_EQ(defaults.encoder, QStringLiteral("h264"));
    const std::pair<QVariant, int> frameRates[] = {{30, 30}, {0, 60}, {-5, 60}, {1000, 60}, {QStringLiteral("fast"), 60}};
    for (const auto& [stored, expected] : frameRates) {
        UserDefaults::setValue(QStringLiteral("frameRate"), stored);
        EXPECT_EQ(RecordingDefaults::read().frameRate, expected) << stored.toString().toStdString();
    }
    UserDefaults::removeValue(QStringLiteral("frameRate"));
}

PlatformDisplay display(QSize pixels, double scale) {
    PlatformDisplay result;
    result.id = QStringLiteral("DP-1");
    result.geometry = QRect(QPoint(1920, 0), pixels);
    result.scaleFactor = scale;
    return result;
}

TEST(CaptureConfigurationTest, TurnsABottomLeftAreaInPointsIntoPixelsOfTheDisplay) {
    RecordingConfig request;
    request.streamType = StreamType::Area;
    request.area = QRectF(100, 100, 800, 600);
    const auto capture = CaptureConfiguration::make(request, display(QSize(3456, 2234), 2), Resolution::Original, 60);
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->sourceRect, QRect(200, 834, 1600, 1200)); // (100, 417, 800, 600) in points
    EXPECT_EQ(capture->outputSize, QSize(1600, 1200));
    EXPECT_EQ(capture->encodedSize, QSize(1600, 1200));
    EXPECT_EQ(capture->integerScaleFactor, 2);
    EXPECT_DOUBLE_EQ(capture->effectiveScale, 2.0);
    const ScreenCaptureSettings settings = capture->screenCaptureSettings(QStringLiteral(":5"));
    EXPECT_EQ(settings.displayId, QStringLiteral("DP-1"));
    EXPECT_EQ(settings.area, QRect(200, 834, 1600, 1200));
    EXPECT_EQ(settings.frameRate, 60);
    EXPECT_EQ(settings.queueDepth, 1);
    EXPECT_EQ(settings.xDisplay, QStringLiteral(":5"));
    EXPECT_EQ(RecordingConfig::areaFromTopLeft(QRectF(100, 417, 800, 600), 1117), QRectF(100, 100, 800, 600));
}

TEST(CaptureConfigurationTest, RecordsAWholeDisplayAtAnEvenSize) {
    RecordingConfig request;
    const auto capture = CaptureConfiguration::make(request, display(QSize(3456, 2234), 2), Resolution::Res720p, 30);
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->sourceRect, QRect(0, 0, 3456, 2234));
    EXPECT_EQ(capture->outputSize, QSize(1113, 720));
    EXPECT_EQ(capture->encodedSize, QSize(1112, 720));
    EXPECT_FALSE(capture->screenCaptureSettings({}).area) << "the whole display needs no region";
    // An area that misses the display, and one of a single pixel, cannot be recorded.
    request.streamType = StreamType::Area;
    request.area = QRectF(5000, 100, 200, 200);
    EXPECT_FALSE(CaptureConfiguration::make(request, display(QSize(1920, 1080), 1), Resolution::Original, 60));
    // An area under 16 × 16 encoded pixels (even sizes) is there but too small to record.
    const std::pair<QRectF, bool> small[] = {{QRectF(10, 10, 1, 1), true},   {QRectF(10, 10, 3, 3), true},
                                             {QRectF(10, 10, 17, 15), true},  {QRectF(10, 10, 16, 16), false},
                                             {QRectF(10, 10, 17, 17), false}};
    for (const auto& [area, tooSmall] : small) {
        request.area = area;
        const auto capture = CaptureConfiguration::make(request, display(QSize(1920, 1080), 1), Resolution::Original, 60);
        ASSERT_TRUE(capture);
        EXPECT_EQ(capture->tooSmall(), tooSmall) << area.width() << "x" << area.height();
    }
    // On a display of two pixels a point, 8 points are 16 pixels.
    request.area = QRectF(10, 10, 8, 8);
    EXPECT_FALSE(CaptureConfiguration::make(request, display(QSize(3456, 2234), 2), Resolution::Original, 60)->tooSmall());
    // libx264 counts whole kbit/s: the rate of the smallest area at one frame a second still
    // opens it.
    EXPECT_EQ(screenBitRate(VideoCodec::h264, 1.0, 16, 16, 1), 100'000);
    EXPECT_EQ(screenBitRate(VideoCodec::h264, 1.0, 1920, 1080, 60), qint64(0.9 * 1920 * 1080 * 60));
    // A fractional scale keeps its pixels; the recorded scale factor is its whole part.
    request.area = QRectF(0, 0, 400, 300);
    const auto fractional = CaptureConfiguration::make(request, display(QSize(1920, 1080), 1.5), Resolution::Original, 60);
    ASSERT_TRUE(fractional);
    EXPECT_EQ(fractional->sourceRect, QRect(0, 630, 600, 450));
    EXPECT_EQ(fractional->integerScaleFactor, 1);
}

} // namespace
} // namespace qv::test
