#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace qv {

// A graphics device as the machine describes it, for choosing the one everything renders with.
struct GpuDevice {
    enum class Kind { Discrete, Integrated, Software, Unknown };
    QString name;      // the DRM node with its driver ("/dev/dri/renderD128 (i915)"), or "software rasteriser"
    Kind kind = Kind::Unknown;
    bool lowPower = false;  // a display-only controller with no renderer of its own
};

// The device to render with, as an index into `devices` (in the order the system lists them):
// the first discrete one that is not low-power, else the first integrated one that is not
// low-power, else the default: the first that is no software rasteriser, the software one
// last. Nothing for an empty list.
std::optional<qsizetype> chooseGpuDevice(const QList<GpuDevice>& devices);

// Describes the DRM device of `node` ("/dev/dri/renderD128") from its folder in sysfs
// ("/sys/class/drm/renderD128/device"): a PCI device on the root bus (where processors keep
// their graphics) or a device of the system-on-chip (no PCI) is integrated; a PCI device on
// another bus, a card's slot, is discrete. Display-only drivers (simpledrm, vkms, USB
// displays) are low-power.
GpuDevice describeDrmDevice(const QString& node, const QString& sysfsDeviceFolder);

QString describe(GpuDevice::Kind kind);

} // namespace qv
