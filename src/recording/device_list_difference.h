#pragma once

#include <QList>

namespace qv {

// The devices of `devices` that `others` does not hold, in their order: what came or went
// between two device lists.
template <class Device>
QList<Device> devicesWithout(const QList<Device>& devices, const QList<Device>& others) {
    QList<Device> remaining;
    for (const Device& device : devices)
        if (!others.contains(device))
            remaining.append(device);
    return remaining;
}

} // namespace qv
