#include "platform/camera/camera_device_monitor.h"
#include "platform/camera/mjpeg_decoder.h"
#include "platform/camera/v4l2_camera_list.h"
#include "platform/camera/v4l2_camera_source.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

using namespace qv;

namespace {

constexpr CameraPixelFormat yuyv = CameraPixelFormat::yuyv;
constexpr CameraPixelFormat mjpeg = CameraPixelFormat::mjpeg;

} // namespace

TEST(CameraFormatChoice, BiggestSmoothPictureWithinTheLimit) {
    struct Case {
        const char* name;
        QList<CameraFormat> offered;
        std::optional<CameraFormat> chosen;
    };
    const Case cases[] = {
        {"nothing offered", {}, std::nullopt},
        {"a USB 2 camera: YUYV is slow at full size, MJPEG is not",
         {{640, 480, 30, yuyv}, {1920, 1080, 5, yuyv}, {1920, 1080, 30, mjpeg}, {1280, 720, 30, mjpeg}},
         CameraFormat{1920, 1080, 30, mjpeg}},
        {"equal offers prefer YUYV", {{1280, 720, 30, mjpeg}, {1280, 720, 30, yuyv}}, CameraFormat{1280, 720, 30, yuyv}},
        {"higher rate at the same size", {{1280, 720, 30, yuyv}, {1280, 720, 60, mjpeg}}, CameraFormat{1280, 720, 60, mjpeg}},
        {"too big is left out", {{3840, 2160, 30, mjpeg}, {1280, 720, 30, mjpeg}}, CameraFormat{1280, 720, 30, mjpeg}},
        {"nothing smooth: the smoothest", {{1920, 1080, 5, yuyv}, {1280, 720, 10, yuyv}}, CameraFormat{1280, 720, 10, yuyv}},
        {"only bigger than the limit: the smallest", {{3840, 2160, 30, mjpeg}, {2560, 1440, 30, mjpeg}},
         CameraFormat{2560, 1440, 30, mjpeg}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseCameraFormat(c.offered), c.chosen);
    }
}

TEST(V4l2Cameras, NoCameraGivesAnEmptyListCleanly) {
    // This machine has no camera; a folder of things that are not video nodes is no camera either.
    const QList<CameraDevice> cameras = V4l2CameraList::cameras();
    for (const CameraDevice& camera : cameras) // a developer's machine may have one
        EXPECT_FALSE(camera.id.isEmpty());
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("video0")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a device");
    file.close();
    QDir(folder.path()).mkdir(QStringLiteral("video1"));
    EXPECT_TRUE(V4l2CameraList::cameras(folder.path()).isEmpty());
    EXPECT_TRUE(V4l2CameraList::cameras(folder.filePath(QStringLiteral("missing"))).isEmpty());
    EXPECT_TRUE(V4l2CameraList::formats(folder.filePath(QStringLiteral("video0"))).isEmpty());
}

TEST(V4l2Cameras, AMissingCameraDoesNotStart) {
    V4l2CameraSource source({QStringLiteral("gone"), QStringLiteral("Gone"), QStringLiteral("/dev/video-quorvex-none")});
    const Status started = source.start([](const CameraFrame&) {}, [](const Error&) {});
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().message.contains(QStringLiteral("Cannot open the camera")));
    EXPECT_FALSE(isCameraUnavailable(started.error())) << "a missing camera is not one in use";
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(source.format(), CameraFormat{});
}

// A camera another program streams from answers EBUSY; one the user may not open EACCES or EPERM.
TEST(V4l2Cameras, ACameraInUseOrForbiddenIsUnavailable) {
    for (const int error : {EBUSY, EACCES, EPERM})
        EXPECT_TRUE(isCameraUnavailable(cameraSystemError(QStringLiteral("open"), error))) << error;
    for (const int error : {ENOENT, ENODEV, EIO, EINVAL})
        EXPECT_FALSE(isCameraUnavailable(cameraSystemError(QStringLiteral("open"), error))) << error;
}

TEST(V4l2Cameras, TheHotPlugMonitorStartsOrSaysWhyNot) {
    CameraDeviceMonitor monitor;
    const Status started = monitor.start();
    if (!started) {
        EXPECT_FALSE(started.error().message.isEmpty());
    }
    monitor.stop();
}

TEST(MjpegDecoding, JpegPicturesBecomeI420WithTheirColours) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < 48; ++y)
        for (int x = 32; x < 64; ++x)
            image.setPixelColor(x, y, QColor(255, 255, 255));
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&jpeg, "JPEG", 95));

    auto decoder = MjpegDecoder::create();
    ASSERT_TRUE(decoder);
    const QByteArray& bytes = jpeg.data();
    for (int round = 0; round < 2; ++round) { // buffers are reused
        auto picture = (*decoder)->decode(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), 1234);
        ASSERT_TRUE(picture) << picture.error().message.toStdString();
        EXPECT_EQ(picture->format, VideoPixelFormat::i420);
        EXPECT_EQ(picture->width, 64);
        EXPECT_EQ(picture->height, 48);
        EXPECT_EQ(picture->timeNs, 1234);
        // Limited-range BT.601: red Y ≈ 81, V ≈ 240; white Y ≈ 235.
        EXPECT_NEAR(picture->planes[0][10 * picture->strides[0] + 8], 81, 6);
        EXPECT_NEAR(picture->planes[2][5 * picture->strides[2] + 4], 240, 8);
        EXPECT_NEAR(picture->planes[0][10 * picture->strides[0] + 50], 235, 6);
    }
    const QByteArray garbage(500, 'x');
    EXPECT_FALSE((*decoder)->decode(reinterpret_cast<const uint8_t*>(garbage.constData()), size_t(garbage.size()), 0));
}
