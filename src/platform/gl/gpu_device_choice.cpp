#include "platform/gl/gpu_device_choice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qv {
namespace {

// Drivers of display controllers that only scan out (firmware frame buffers, virtual and USB
// displays): nothing to render on.
bool isDisplayOnlyDriver(const QString& driver) {
    static const QStringList drivers{QStringLiteral("simpledrm"), QStringLiteral("vkms"), QStringLiteral("udl"),
                                     QStringLiteral("evdi"),      QStringLiteral("gud"),  QStringLiteral("gm12u320"),
                                     QStringLiteral("ofdrm"),     QStringLiteral("efidrm")};
    return drivers.contains(driver);
}

QString readTrimmed(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).trimmed();
}

std::optional<qsizetype> firstMatching(const QList<GpuDevice>& devices, const auto& accepts) {
    for (qsizetype i = 0; i < devices.size(); ++i)
        if (accepts(devices[i]))
            return i;
    return std::nullopt;
}

} // namespace

std::optional<qsizetype> chooseGpuDevice(const QList<GpuDevice>& devices) {
    using Kind = GpuDevice::Kind;
    for (const Kind preferred : {Kind::Discrete, Kind::Integrated})
        if (const auto found = firstMatching(
                devices, [&](const GpuDevice& device) { return device.kind == preferred && !device.lowPower; }))
            return found;
    if (const auto hardware = firstMatching(devices, [](const GpuDevice& device) { return device.kind != Kind::Software; }))
        return hardware;
    return devices.isEmpty() ? std::nullopt : std::optional<qsizetype>(0);
}

GpuDevice describeDrmDevice(const QString& node, const QString& sysfsDeviceFolder) {
    const QDir folder(sysfsDeviceFolder);
    const QString driver = QFileInfo(QFileInfo(folder.filePath(QStringLiteral("driver"))).symLinkTarget()).fileName();
    GpuDevice device;
    device.name = driver.isEmpty() ? node : node + QStringLiteral(" (") + driver + QLatin1Char(')');
    device.lowPower = isDisplayOnlyDriver(driver);
    const QString vendor = readTrimmed(folder.filePath(QStringLiteral("vendor")));
    if (vendor.isEmpty()) {
        // No PCI device: a GPU of the system-on-chip, sharing the processor's memory.
        device.kind = QFileInfo::exists(sysfsDeviceFolder) ? GpuDevice::Kind::Integrated : GpuDevice::Kind::Unknown;
        return device;
    }
    // The PCI address "domain:bus:device.function" is the folder's real name.
    static const QRegularExpression address(QStringLiteral("^[0-9a-fA-F]{4}:([0-9a-fA-F]{2}):[0-9a-fA-F]{2}\\.[0-7]$"));
    const QString real = QFileInfo(QFileInfo(sysfsDeviceFolder).canonicalFilePath()).fileName();
    const QRegularExpressionMatch match = address.match(real);
    const bool onRootBus = match.hasMatch() && match.captured(1).toInt(nullptr, 16) == 0;
    device.kind = onRootBus ? GpuDevice::Kind::Integrated : GpuDevice::Kind::Discrete;
    return device;
}

QString describe(GpuDevice::Kind kind) {
    switch (kind) {
    case GpuDevice::Kind::Discrete: return QStringLiteral("discrete");
    case GpuDevice::Kind::Integrated: return QStringLiteral("integrated");
    case GpuDevice::Kind::Software: return QStringLiteral("software");
    case GpuDevice::Kind::Unknown: break;
    }
    return QStringLiteral("unknown");
}

} // namespace qv
