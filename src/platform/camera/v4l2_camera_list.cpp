#include "platform/camera/v4l2_camera_list.h"

#include "platform/camera/v4l2_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace qv {
namespace {

class OpenNode {
public:
    explicit OpenNode(const QString& path) : m_fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC)) {}
    ~OpenNode() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The by-id link names, keyed by the node each points at.
QHash<QString, QString> byIdNames(const QString& deviceFolder) {
    QHash<QString, QString> names;
    const QDir byId(deviceFolder + QStringLiteral("/v4l/by-id"));
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        if (link.isSymLink())
            names.insert(link.canonicalFilePath(), link.fileName());
    return names;
}

std::optional<CameraDevice> describe(const QString& path, const QHash<QString, QString>& byId) {
    OpenNode node(path);
    if (node.fd() < 0)
        return std::nullopt;
    v4l2_capability capability{};
    if (v4l2::control(node.fd(), VIDIOC_QUERYCAP, &capability) != 0)
        return std::nullopt;
    const quint32 caps = v4l2::nodeCapabilities(capability);
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING) || v4l2::offeredFormats(node.fd()).isEmpty())
        return std::nullopt;
    CameraDevice device;
    device.path = path;
    device.name = QString::fromUtf8(reinterpret_cast<const char*>(capability.card)).trimmed();
    const QString busInfo = QString::fromUtf8(reinterpret_cast<const char*>(capability.bus_info)).trimmed();
    device.id = byId.value(QFileInfo(path).canonicalFilePath());
    if (device.id.isEmpty())
        device.id = busInfo.isEmpty() ? path : QStringLiteral("v4l2:") + busInfo;
    if (device.name.isEmpty())
        device.name = device.id;
    return device;
}

} // namespace

QList<CameraDevice> V4l2CameraList::cameras(const QString& deviceFolder) {
    static const QRegularExpression nodeName(QStringLiteral("^video(\\d+)$"));
    QList<std::pair<int, QString>> nodes;
    for (const QString& name : QDir(deviceFolder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = nodeName.match(name);
        if (match.hasMatch())
            nodes.append({match.captured(1).toInt(), deviceFolder + QLatin1Char('/') + name});
    }
    std::sort(nodes.begin(), nodes.end());
    const QHash<QString, QString> byId = byIdNames(deviceFolder);
    QList<CameraDevice> devices;
    for (const auto& [number, path] : nodes)
        if (std::optional<CameraDevice> device = describe(path, byId))
            devices.append(*device);
    return devices;
}

QList<CameraFormat> V4l2CameraList::formats(const QString& path) {
    OpenNode node(path);
    return node.fd() < 0 ? QList<CameraFormat>() : v4l2::offeredFormats(node.fd());
}

} // namespace qv
