#include "platform/camera/v4l2_support.h"

#include <cerrno>
#include <sys/ioctl.h>

namespace qv::v4l2 {

int control(int fd, unsigned long request, void* argument) {
    int result;
    do
        result = ioctl(fd, request, argument);
    while (result == -1 && errno == EINTR);
    return result;
}

quint32 nodeCapabilities(const v4l2_capability& capability) {
    return (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
}

quint32 fourcc(CameraPixelFormat format) {
    return format == CameraPixelFormat::yuyv ? V4L2_PIX_FMT_YUYV : V4L2_PIX_FMT_MJPEG;
}

namespace {

// The highest frame rate the node offers for a size; 0 when it does not tell.
double highestFrameRate(int fd, quint32 pixelFormat, quint32 width, quint32 height) {
    double best = 0;
    v4l2_frmivalenum interval{};
    interval.pixel_format = pixelFormat;
    interval.width = width;
    interval.height = height;
    for (interval.index = 0; control(fd, VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0; ++interval.index) {
        const v4l2_fract fraction =
            interval.type == V4L2_FRMIVAL_TYPE_DISCRETE ? interval.discrete : interval.stepwise.min;
        if (fraction.numerator > 0)
            best = std::max(best, double(fraction.denominator) / fraction.numerator);
        if (interval.type != V4L2_FRMIVAL_TYPE_DISCRETE)
            break;
    }
    return best;
}

} // namespace

QList<CameraFormat> offeredFormats(int fd) {
    QList<CameraFormat> formats;
    v4l2_fmtdesc description{};
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (description.index = 0; control(fd, VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
        CameraPixelFormat pixelFormat;
        if (description.pixelformat == V4L2_PIX_FMT_YUYV)
            pixelFormat = CameraPixelFormat::yuyv;
        else if (description.pixelformat == V4L2_PIX_FMT_MJPEG || description.pixelformat == V4L2_PIX_FMT_JPEG)
            pixelFormat = CameraPixelFormat::mjpeg;
        else
            continue;
        v4l2_frmsizeenum size{};
        size.pixel_format = description.pixelformat;
        for (size.index = 0; control(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            // A stepwise range offers its largest size.
            const quint32 width = size.type == V4L2_FRMSIZE_TYPE_DISCRETE ? size.discrete.width : size.stepwise.max_width;
            const quint32 height =
                size.type == V4L2_FRMSIZE_TYPE_DISCRETE ? size.discrete.height : size.stepwise.max_height;
            formats.append({int(width), int(height), highestFrameRate(fd, description.pixelformat, width, height),
                            pixelFormat});
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                break;
        }
    }
    return formats;
}

} // namespace qv::v4l2
