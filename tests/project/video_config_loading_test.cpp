#include "project/project_manager.h"

#include "platform/media/media_fixtures.h"

#include "log_capture.h"
#include "project_fixture.h"

#include <cmath>

using namespace qv;

namespace {

class VideoConfigLoadingTest : public qv::test::ProjectStorageTest {};

} // namespace

TEST_F(VideoConfigLoadingTest, ReadsSizeAndDurationOfTheRecordedVideos) {
    const QString folder = makeProject(path("Media.qvrx"), "Media");
    test::writeFixture(folder + "/recorded_output.mp4", {.width = 320, .height = 240, .frameRate = 30, .seconds = 2, .audio = false});
    test::writeFixture(folder + "/recorded_output_camera.mp4", {.width = 160, .height = 120, .frameRate = 15, .seconds = 1, .audio = false});

    const VideoConfigPtr config = ProjectManager::loadVideoConfig(folder);
    EXPECT_EQ(config->filePaths.projectDirectory, folder);
    EXPECT_EQ(config->inputWidth, 320);
    EXPECT_EQ(config->inputHeight, 240);
    EXPECT_EQ(config->resolution, (VideoResolution{320, 240}));
    EXPECT_NEAR(config->duration, 2.0, 0.05);
    EXPECT_EQ(config->fps, 10); // not read here: the count is taken at the default rate
    EXPECT_EQ(config->totalFrames, qint64(std::ceil(10 * config->duration)));
    EXPECT_EQ(config->cameraInputWidth, 160);
    EXPECT_EQ(config->cameraInputHeight, 120);
    EXPECT_NEAR(config->cameraDuration, 1.0, 0.1);
    EXPECT_EQ(config->cameraTotalFrames, qint64(std::ceil(30 * config->cameraDuration)));
}

TEST_F(VideoConfigLoadingTest, MissingOrBrokenFilesLeaveTheDefaults) {
    const QString folder = makeProject(path("Empty.qvrx"), "Empty");
    const VideoConfig defaults;
    const VideoConfigPtr missing = ProjectManager::loadVideoConfig(folder);
    EXPECT_EQ(missing->inputWidth, defaults.inputWidth);
    EXPECT_EQ(missing->duration, 0);
    EXPECT_EQ(missing->cameraInputWidth, defaults.cameraInputWidth);

    writeText(folder + "/recorded_output.mp4", "not a video");
    test::LogCapture log;
    const VideoConfigPtr broken = ProjectManager::loadVideoConfig(folder);
    EXPECT_EQ(broken->inputHeight, defaults.inputHeight);
    EXPECT_EQ(broken->duration, 0);
    EXPECT_EQ(log.linesStartingWith("WARNING Cannot read the recorded video ").size(), 1);

    // The cache loads once and hands out the same object.
    ProjectManager manager(paths);
    const VideoConfigPtr cached = manager.videoConfig(folder);
    EXPECT_EQ(manager.videoConfig(folder), cached);
}
