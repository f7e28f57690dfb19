#include "recording/camera_manager.h"
#include "recording/camera_recorder.h"

#include "base/monotonic_clock.h"
#include "platform/camera/shared_camera_capture.h"
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "platform/media/media_fixtures.h"
#include "platform/media/media_probe.h"
#include "recording/sc_context.h"
#include "support/test_support.h"
#include "synthetic_camera_source.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "support/posted_notifications.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

using namespace qv;

namespace {

using Posted = test::PostedNotifications;

QList<CameraDevice> camerasIn(const Notification& notification, const char* key) {
    return notification.userInfo.value(QLatin1String(key)).value<QList<CameraDevice>>();
}

const CameraDevice front{"usb-Front_Camera-video-index0", "Front Camera", "/dev/video0"};
const CameraDevice desk{"usb-Desk_Camera-video-index0", "Desk Camera", "/dev/video2"};

void sleepFor(std::chrono::milliseconds duration) {
    test::waitUntil([] { return false; }, duration);
}

} // namespace

TEST(CameraWriterSettings, BitRateKeyFramesAndCodec) {
    RecordingDefaults defaults;
    const auto hd = CameraRecorder::cameraVideoSettings({1920, 1080, 30, CameraPixelFormat::mjpeg}, defaults);
    ASSERT_TRUE(hd);
    EXPECT_EQ(hd->averageBitRate, 49'766'400);
    EXPECT_EQ(hd->keyFrameInterval, 60);
    EXPECT_EQ(hd->frameRate, 30);
    EXPECT_EQ(hd->codec, VideoCodec::h264);
    EXPECT_EQ(CameraRecorder::cameraVideoSettings({640, 480, 29.97, CameraPixelFormat::yuyv}, defaults)->keyFrameInterval, 58);
    for (const char* encoder : {"h264", "H265", " h265", "hevc"}) {
        defaults.encoder = QString::fromLatin1(encoder);
        EXPECT_EQ(CameraRecorder::cameraVideoSettings({640, 480, 30, CameraPixelFormat::yuyv}, defaults)->codec,
                  VideoCodec::h264) << encoder;
    }
    defaults.encoder = QStringLiteral("h265");
    EXPECT_EQ(CameraRecorder::cameraVideoSettings({640, 480, 30, CameraPixelFormat::yuyv}, defaults)->codec, VideoCodec::hevc);
    // Formats the settings cannot hold are refused rather than overflowing.
    EXPECT_FALSE(CameraRecorder::cameraVideoSettings({640, 480, 0, CameraPixelFormat::yuyv}, defaults));
    EXPECT_FALSE(CameraRecorder::cameraVideoSettings({20000, 20000, 30, CameraPixelFormat::yuyv}, defaults));
}

TEST(CameraRecorderTest, RecordsTheCameraWithThePausesCutOut) {
    QTemporaryDir project(test::testHome() + QStringLiteral("/camera-XXXXXX"));
    const QString path = QDir(project.path()).filePath(QStringLiteral("recorded_output_camera.mp4"));
    RecordingStateManager& states = RecordingStateManager::shared();
    states.reset();
    SCContext::resetPauses();
    states.setState(SourceState::preparing(), RecordingSource::screen);

    test::SyntheticCameraSource* camera = nullptr;
    CameraRecorder recorder([&](const CaptureDevice&) {
        auto source = std::make_unique<test::SyntheticCameraSource>(CameraFormat{320, 240, 10, CameraPixelFormat::yuyv});
        camera = source.get();
        return source;
    });
    recorder.startRecording({front.id, front.name}, path, {});
    ASSERT_TRUE(recorder.isRecording());
    ASSERT_TRUE(SCContext::cameraTrack());
    ASSERT_TRUE(test::waitUntil([&] { return states.state(RecordingSource::camera) == SourceState::ready(); }));
    const qint64 start = monotonicNanoseconds();
    states.admit(RecordingSource::screen, start); // the screen's first frame starts the recording
    sleepFor(std::chrono::milliseconds(1200));
    SCContext::pause(monotonicNanoseconds());
    sleepFor(std::chrono::milliseconds(600));
    SCContext::resume(monotonicNanoseconds());
    sleepFor(std::chrono::milliseconds(1200));
    const double recorded = nanosecondsToSeconds(monotonicNanoseconds() - start) - 0.6;
    recorder.stopRecording();
    EXPECT_EQ(states.state(RecordingSource::camera), SourceState::notStarted());
    recorder.stopRecording(); // harmless

    const auto track = SCContext::cameraTrack();
    SCContext::setCameraTrack(nullptr);
    ASSERT_TRUE(track->writer()->finish());
    const auto info = MediaProbe::probe(path);
    ASSERT_TRUE(info) << info.error().message.toStdString();
    ASSERT_TRUE(info->video);
    EXPECT_EQ(info->video->width, 320);
    EXPECT_EQ(info->video->height, 240);
    EXPECT_EQ(info->video->codec, QStringLiteral("h264"));
    // The paused 0.6 s is cut out of the file's time line.
    EXPECT_NEAR(info->duration, recorded, 0.25);
    const test::PacketTimes packets = test::videoPackets(path);
    ASSERT_GE(packets.keyFrames.size(), 2u);
    // The file's time line is the screen's: its first picture comes within a frame of the start.
    EXPECT_EQ(packets.keyFrames.front(), packets.all.front());
    EXPECT_LT(packets.all.front(), 0.15);
    // A key frame at least every 20 frames (two seconds at 10 per second); counted in frames,
    // since a loaded machine delivers the synthetic frames a little late.
    for (size_t index = 1; index < packets.keyFrames.size(); ++index) {
        const auto between = std::count_if(packets.all.begin(), packets.all.end(), [&](double t) {
            return t >= packets.keyFrames[index - 1] && t < packets.keyFrames[index];
        });
        EXPECT_LE(between, 20) << "key frames at " << packets.keyFrames[index - 1] << " and " << packets.keyFrames[index];
    }
    for (size_t index = 1; index < packets.all.size(); ++index)
        EXPECT_LT(packets.all[index] - packets.all[index - 1], 0.3) << "a gap at " << packets.all[index];
    states.reset();
}

// The camera's first frame after each resume prints, on standard output, the pause it adds to
// its previous offset with its own capture time, and the offset it now sets (after the first
// pause) or updates.
TEST(CameraRecorderTest, TheFirstFrameAfterAResumePrintsItsNewOffset) {
    QTemporaryDir project(test::testHome() + QStringLiteral("/camera-XXXXXX"));
    RecordingStateManager& states = RecordingStateManager::shared();
    states.reset();
    SCContext::resetPauses();
    test::SyntheticCameraSource* camera = nullptr;
    CameraRecorder recorder([&](const CaptureDevice&) {
        auto source = std::make_unique<test::SyntheticCameraSource>(CameraFormat{160, 120, 20, CameraPixelFormat::yuyv});
        camera = source.get();
        return source;
    });
    const auto moreFrames = [&] {
        const int seen = camera->framesDelivered();
        return test::waitUntil([&] { return camera->framesDelivered() >= seen + 3; });
    };
    testing::internal::CaptureStdout();
    recorder.startRecording({front.id, front.name}, QDir(project.path()).filePath(QStringLiteral("camera.mp4")), {});
    ASSERT_TRUE(recorder.isRecording());
    EXPECT_TRUE(moreFrames());
    // Pauses with exact lengths: one of 0.5 s that is already over, then one of 0.25 s from now.
    const qint64 now = monotonicNanoseconds();
    SCContext::pause(now - 2'000'000'000);
    SCContext::resume(now - 1'500'000'000);
    EXPECT_TRUE(moreFrames());
    const qint64 later = monotonicNanoseconds();
    SCContext::pause(later);
    SCContext::resume(later + 250'000'000);
    EXPECT_TRUE(test::waitUntil([&] { return monotonicNanoseconds() > later + 250'000'000; }));
    EXPECT_TRUE(moreFrames());
    recorder.stopRecording();
    const qint64 stopped = monotonicNanoseconds();
    QStringList lines = QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
    // The middle line ends with the frame's capture time: after the resume, before the stop.
    const auto takeTime = [&](qsizetype line, qint64 after) {
        static const QRegularExpression pts(QStringLiteral(R"( \(pts ([0-9.e+]+)\)$)"));
        const QRegularExpressionMatch match = pts.match(lines.value(line));
        ASSERT_TRUE(match.hasMatch()) << lines.value(line).toStdString();
        const double seconds = match.captured(1).toDouble();
        EXPECT_GE(seconds, nanosecondsToSeconds(after));
        EXPECT_LE(seconds, nanosecondsToSeconds(stopped));
        lines[line].chop(match.capturedLength());
    };
    takeTime(1, now - 1'500'000'000);
    takeTime(4, later + 250'000'000);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("计算时间偏移"), QStringLiteral("adding 0.5 to 0"),
                                  QStringLiteral("设置时间偏移: 0.5"), QStringLiteral("计算时间偏移"),
                                  QStringLiteral("adding 0.25 to 0.5"), QStringLiteral("更新时间偏移: 0.75")}));
    SCContext::setCameraTrack(nullptr);
    SCContext::resetPauses();
    states.reset();
}

TEST(CameraRecorderTest, AMissingCameraDropsOut) {
    RecordingStateManager& states = RecordingStateManager::shared();
    states.reset();
    CameraRecorder recorder([](const CaptureDevice&) { return nullptr; });
    recorder.startRecording({"gone", "Gone"}, test::testHome() + QStringLiteral("/none.mp4"), {});
    EXPECT_FALSE(recorder.isRecording());
    const std::optional<SourceState> state = states.state(RecordingSource::camera);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->is(SourceState::Kind::error));
    EXPECT_FALSE(QFile::exists(test::testHome() + QStringLiteral("/none.mp4")));
    states.reset();
}

// The preview panel and the recorder read one capture of the camera: the device is opened once,
// both get its pictures, the recording goes on after the preview closes and the preview after
// the recording stops. Two captures of their own, as a camera that takes one stream refuses,
// leave the camera out of the recording.
TEST(SharedCameraCaptureTest, OneOpenFeedsThePreviewAndTheRecording) {
    const CameraFormat format{320, 240, 15, CameraPixelFormat::yuyv};
    auto device = std::make_shared<test::SyntheticCameraDevice>();
    const auto openCamera = [&](const CameraDevice& camera) {
        EXPECT_EQ(camera, front);
        return std::make_unique<test::SyntheticCameraSource>(format, device);
    };
    SharedCameraCapture cameras(openCamera);
    RecordingStateManager& states = RecordingStateManager::shared();
    QTemporaryDir project(test::testHome() + QStringLiteral("/shared-camera-XXXXXX"));

    struct Case {
        const char* name;
        bool shared;
    };
    for (const Case& c : {Case{"a capture each", false}, Case{"one shared capture", true}}) {
        SCOPED_TRACE(c.name);
        device->opens = 0;
        states.reset();
        SCContext::resetPauses();
        states.setState(SourceState::preparing(), RecordingSource::screen);
        const auto open = [&]() -> std::unique_ptr<CameraSource> {
            return c.shared ? cameras.reader(front) : openCamera(front);
        };
        std::atomic<int> previewFrames = 0;
        std::unique_ptr<CameraSource> preview = open();
        ASSERT_TRUE(preview->start([&](const CameraFrame&) { ++previewFrames; }, [](const Error&) {}));
        const QString path = QDir(project.path()).filePath(QStringLiteral("%1.mp4").arg(c.shared));
        CameraRecorder recorder([&](const CaptureDevice&) { return open(); });
        recorder.startRecording({front.id, front.name}, path, {});
        if (!c.shared) {
            EXPECT_FALSE(recorder.isRecording());
            const std::optional<SourceState> state = states.state(RecordingSource::camera);
            ASSERT_TRUE(state && state->failure);
            EXPECT_EQ(state->failure->message,
                      QStringLiteral("the camera Front Camera cannot be opened: The camera does not start: ") +
                          QString::fromLocal8Bit(std::strerror(EBUSY)));
            EXPECT_EQ(recordErrorKind(*state->failure), RecordError::deviceAccessDenied);
            EXPECT_EQ(device->opens, 2);
            continue;
        }
        ASSERT_TRUE(recorder.isRecording());
        ASSERT_TRUE(test::waitUntil([&] { return states.state(RecordingSource::camera) == SourceState::ready(); }));
        const qint64 start = monotonicNanoseconds();
        states.admit(RecordingSource::screen, start);
        sleepFor(std::chrono::milliseconds(500));
        preview->stop(); // the user switches the preview off: the recording keeps the camera
        const int seen = previewFrames;
        EXPECT_GT(seen, 3);
        sleepFor(std::chrono::milliseconds(500));
        EXPECT_EQ(previewFrames, seen) << "a reader that left gets nothing more";
        const double recorded = nanosecondsToSeconds(monotonicNanoseconds() - start);
        ASSERT_TRUE(preview->start([&](const CameraFrame&) { ++previewFrames; }, [](const Error&) {}));
        recorder.stopRecording();
        EXPECT_TRUE(preview->isRunning()) << "the preview goes on after the recording";
        EXPECT_TRUE(test::waitUntil([&] { return previewFrames > seen + 2; }));
        EXPECT_EQ(device->opens, 1);
        preview->stop();
        EXPECT_FALSE(device->streaming) << "closed after its last reader";

        const auto track = SCContext::cameraTrack();
        SCContext::setCameraTrack(nullptr);
        ASSERT_TRUE(track && track->writer()->finish());
        const auto info = MediaProbe::probe(path);
        ASSERT_TRUE(info) << info.error().message.toStdString();
        EXPECT_NEAR(info->duration, recorded, 0.25);
        // Opened anew for the next reader.
        ASSERT_TRUE(preview->start([](const CameraFrame&) {}, [](const Error&) {}));
        EXPECT_EQ(device->opens, 2);
        preview->stop();
    }
    states.reset();
}

TEST(CameraManagerTest, ListsSelectsRemembersAndLosesCameras) {
    UserDefaults::removeValue(CameraSettingsKey::selectedCameraID);
    UserDefaults::removeValue(CameraSettingsKey::isCameraEnabled);
    QList<CameraDevice> attached{front, desk};
    Posted devicesChanged(NotificationName::cameraDevicesDidChange);
    Posted cameraChanged(NotificationName::cameraDidChange);

    auto manager = std::make_unique<CameraManager>([&] { return attached; });
    EXPECT_EQ(manager->availableCameras(), attached);
    ASSERT_EQ(devicesChanged.notifications.size(), 1);
    EXPECT_EQ(camerasIn(devicesChanged.notifications[0], "addedDevices"), attached);
    EXPECT_TRUE(camerasIn(devicesChanged.notifications[0], "removedDevices").isEmpty());
    EXPECT_FALSE(manager->selectedCamera());
    EXPECT_FALSE(manager->isCameraEnabled());

    QStringList preview;
    QObject::connect(manager.get(), &CameraManager::cameraPreviewShouldClose, [&] { preview << "close"; });
    QObject::connect(manager.get(), &CameraManager::cameraPreviewShouldOpen,
                     [&](const CameraDevice& camera) { preview << "open " + camera.name; });
    manager->selectCamera(desk);
    EXPECT_EQ(preview, QStringList{"close"});
    ASSERT_TRUE(test::waitUntil([&] { return preview.size() == 2; }));
    EXPECT_EQ(preview.last(), QStringLiteral("open Desk Camera"));
    ASSERT_EQ(cameraChanged.notifications.size(), 1);
    EXPECT_EQ(cameraChanged.notifications[0].userInfo.value("camera").value<CameraDevice>(), desk);
    EXPECT_TRUE(cameraChanged.notifications[0].userInfo.value("isEnabled").toBool());

    // The next launch restores it; the same list again announces nothing.
    manager = std::make_unique<CameraManager>([&] { return attached; });
    EXPECT_EQ(manager->selectedCamera(), desk);
    EXPECT_TRUE(manager->isCameraEnabled());
    devicesChanged.notifications.clear();
    manager->refreshCameras();
    EXPECT_TRUE(devicesChanged.notifications.isEmpty());

    // Unplugging another camera only updates the list.
    cameraChanged.notifications.clear();
    attached = {desk};
    manager->refreshCameras();
    ASSERT_EQ(devicesChanged.notifications.size(), 1);
    EXPECT_EQ(camerasIn(devicesChanged.notifications[0], "removedDevices"), QList<CameraDevice>{front});
    sleepFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(cameraChanged.notifications.isEmpty());

    // Unplugging the chosen one switches the camera off.
    attached = {};
    manager->refreshCameras();
    ASSERT_TRUE(test::waitUntil([&] { return !cameraChanged.notifications.isEmpty(); }));
    EXPECT_FALSE(cameraChanged.notifications[0].userInfo.value("camera").isValid());
    EXPECT_FALSE(cameraChanged.notifications[0].userInfo.value("isEnabled").toBool());
    EXPECT_FALSE(manager->selectedCamera());
    EXPECT_FALSE(UserDefaults::value(CameraSettingsKey::selectedCameraID).isValid());
    EXPECT_EQ(UserDefaults::value(CameraSettingsKey::isCameraEnabled).toString(), QStringLiteral("false"));

    // A stored camera that is not attached at launch leaves the camera off.
    attached = {front};
    UserDefaults::setValue(CameraSettingsKey::selectedCameraID, desk.id);
    UserDefaults::setValue(CameraSettingsKey::isCameraEnabled, true);
    manager = std::make_unique<CameraManager>([&] { return attached; });
    EXPECT_FALSE(manager->selectedCamera());
    EXPECT_FALSE(manager->isCameraEnabled());
}
