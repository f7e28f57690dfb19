#include "platform/camera/camera_source.h"

#include <cerrno>
#include <cstring>
#include <tuple>

namespace qv {

Error cameraSystemError(const QString& what, int systemError) {
    const bool unavailable = systemError == EBUSY || systemError == EACCES || systemError == EPERM;
    return Error{QString::fromLatin1(cameraErrorDomain), int(unavailable ? CameraErrorCode::unavailable : CameraErrorCode::failed),
                 QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(systemError)))};
}

bool isCameraUnavailable(const Error& error) {
    return error.domain == QLatin1String(cameraErrorDomain) && error.code == int(CameraErrorCode::unavailable);
}

std::optional<CameraFormat> chooseCameraFormat(const QList<CameraFormat>& offered, QSize largest) {
    if (offered.isEmpty())
        return std::nullopt;
    const auto fits = [&](const CameraFormat& format) {
        return format.width <= largest.width() && format.height <= largest.height();
    };
    const auto rank = [](const CameraFormat& format) {
        const bool smooth = format.frameRate >= 24;
        const qint64 area = qint64(format.width) * format.height;
        return std::make_tuple(smooth, smooth ? area : 0, format.frameRate, area,
                               format.pixelFormat == CameraPixelFormat::yuyv);
    };
    std::optional<CameraFormat> best;
    for (const CameraFormat& format : offered)
        if (fits(format) && (!best || rank(format) > rank(*best)))
            best = format;
    if (best)
        return best;
    for (const CameraFormat& format : offered)
        if (!best || qint64(format.width) * format.height < qint64(best->width) * best->height)
            best = format;
    return best;
}

} // namespace qv
