#pragma once

// Internal to the camera backend: the V4L2 calls the list and the capture share.

#include "platform/camera/camera_source.h"

#include <QList>
#include <QString>

#include <linux/videodev2.h>

namespace qv::v4l2 {

// ioctl() again after an interruption by a signal.
int control(int fd, unsigned long request, void* argument);

// The capabilities of the node itself (not of the whole device it belongs to).
quint32 nodeCapabilities(const v4l2_capability& capability);

// Every YUYV and Motion-JPEG size the open node offers, each with its highest frame rate.
QList<CameraFormat> offeredFormats(int fd);

quint32 fourcc(CameraPixelFormat format);

} // namespace qv::v4l2
