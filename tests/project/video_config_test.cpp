#include "project/video_config.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <limits>

using namespace qv;

TEST(VideoConfig, InitialValues) {
    const VideoConfig c;
    EXPECT_EQ(c.inputWidth, 3456);
    EXPECT_EQ(c.inputHeight, 2234);
    EXPECT_EQ(c.fps, 10);
    EXPECT_EQ(c.renderFps, 10);
    EXPECT_EQ(c.resolution, (VideoResolution{3456, 2234}));
    EXPECT_EQ(c.cameraInputWidth, 1920);
    EXPECT_EQ(c.cameraInputHeight, 1080);
    EXPECT_EQ(c.cameraFps, 30);
    EXPECT_EQ(c.duration, 0);
    EXPECT_EQ(c.totalFrames, 0);
    EXPECT_EQ(c.cameraTotalFrames, 0);
    EXPECT_FALSE(c.streamType);
    EXPECT_FALSE(c.area);
    EXPECT_FALSE(c.filePaths.videoURL);
    EXPECT_EQ(c.filePaths.projectDirectory, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

TEST(VideoConfig, InputSizeMovesTheResolution) {
    VideoConfig c;
    c.updateInputSize(1920, 1080);
    EXPECT_EQ(c.resolution, (VideoResolution{1920, 1080}));
}

TEST(VideoConfig, FrameCounts) {
    struct Case {
        double fps, duration;
        qint64 frames;
    };
    const Case cases[] = {
        {30, 10.01, 301}, {30, 0, 0}, {60, 5, 300}, {10, 0.05, 1},
        {60, std::numeric_limits<double>::infinity(), 0}, {60, std::numeric_limits<double>::quiet_NaN(), 0},
        {60, 1e300, 0},
    };
    for (const auto& c : cases) {
        VideoConfig config;
        config.updateFPS(c.fps);
        config.updateDuration(c.duration);
        EXPECT_EQ(config.totalFrames, c.frames) << c.fps << " × " << c.duration;
        config.updateCameraFPS(c.fps);
        config.updateCameraDuration(c.duration);
        EXPECT_EQ(config.cameraTotalFrames, c.frames);
    }
}

TEST(VideoConfig, FrameRateChangeDoesNotRecount) {
    VideoConfig c;
    c.updateDuration(5);
    c.updateFPS(60);
    EXPECT_EQ(c.totalFrames, 50);
    c.updateDuration(5);
    EXPECT_EQ(c.totalFrames, 300);
}

TEST(VideoConfig, UnsetLocationsResolveInTheProjectFolder) {
    VideoConfig c;
    c.filePaths.setProjectDirectory("/p/Recording.qvrx");
    EXPECT_EQ(c.filePaths.videoPath(), "/p/Recording.qvrx/recorded_output.mp4");
    EXPECT_EQ(c.filePaths.cameraVideoPath(), "/p/Recording.qvrx/recorded_output_camera.mp4");
    EXPECT_EQ(c.filePaths.mouseDataPath(), "/p/Recording.qvrx/recorded_output_mouse.json");
    EXPECT_EQ(c.filePaths.microphoneAudioPath(), "/p/Recording.qvrx/recorded_output_mic.m4a");
    EXPECT_EQ(c.filePaths.systemAudioPath(), "/p/Recording.qvrx/recorded_output_system.m4a");
    EXPECT_EQ(c.filePaths.keyboardDataPath(), "/p/Recording.qvrx/recorded_output_keyboard.json");
    c.filePaths.videoURL = "/elsewhere/screen.mp4";
    EXPECT_EQ(c.filePaths.videoPath(), "/elsewhere/screen.mp4");
}
