// Which graphics device everything renders with, from the machine's description of its devices.

#include "platform/gl/egl_context.h"
#include "platform/gl/gpu_device_choice.h"
#include "project/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv {
namespace {

using Kind = GpuDevice::Kind;

TEST(GpuDeviceChoice, ADiscreteGpuFirstThenAnIntegratedOneThenTheDefault) {
    const GpuDevice discrete{QStringLiteral("renderD129 (amdgpu)"), Kind::Discrete, false};
    const GpuDevice integrated{QStringLiteral("renderD128 (i915)"), Kind::Integrated, false};
    const GpuDevice displayOnly{QStringLiteral("card0 (simpledrm)"), Kind::Integrated, true};
    const GpuDevice lowPowerCard{QStringLiteral("card1 (udl)"), Kind::Discrete, true};
    const GpuDevice software{QStringLiteral("software rasteriser"), Kind::Software, false};
    const GpuDevice unknown{QStringLiteral("EGL device"), Kind::Unknown, false};
    struct Case {
        const char* name;
        QList<GpuDevice> devices;
        std::optional<qsizetype> chosen;
    };
    const Case cases[] = {
        {"discrete listed after integrated", {integrated, discrete, software}, 1},
        {"discrete listed first", {discrete, integrated}, 0},
        {"only an integrated GPU", {software, integrated}, 1},
        {"a low-power discrete device loses to an integrated GPU", {lowPowerCard, integrated}, 1},
        {"only low-power devices: the default, not the software rasteriser", {software, displayOnly, lowPowerCard}, 1},
        {"an unknown device before the software rasteriser", {software, unknown}, 1},
        {"only the software rasteriser", {software}, 0},
        {"no device", {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseGpuDevice(c.devices), c.chosen) << c.name;
}

// A fake sysfs: the PCI address is the device folder's own name, the driver a link to it.
TEST(GpuDeviceChoice, SysfsTellsIntegratedDiscreteAndDisplayOnlyDevices) {
    QTemporaryDir sysfs;
    ASSERT_TRUE(sysfs.isValid());
    const QDir root(sysfs.path());
    const auto device = [&](const QString& address, const QString& driver, bool pci) {
        const QString folder = root.filePath(QStringLiteral("devices/") + address);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("drivers/") + driver)));
        EXPECT_TRUE(QFile::link(root.filePath(QStringLiteral("drivers/") + driver), folder + QStringLiteral("/driver")));
        if (pci) {
            QFile vendor(folder + QStringLiteral("/vendor"));
            EXPECT_TRUE(vendor.open(QIODevice::WriteOnly));
            vendor.write("0x8086\n");
        }
        // As /sys/class/drm/<node>/device: a link to the device's folder.
        const QString link = root.filePath(QStringLiteral("class-") + address);
        EXPECT_TRUE(QFile::link(folder, link));
        return link;
    };
    struct Case {
        QString sysfs;
        QString name;
        Kind kind;
        bool lowPower;
    };
    const Case cases[] = {
        {device(QStringLiteral("0000:00:02.0"), QStringLiteral("i915"), true),
         QStringLiteral("/dev/dri/renderD128 (i915)"), Kind::Integrated, false},
        {device(QStringLiteral("0000:01:00.0"), QStringLiteral("nvidia"), true),
         QStringLiteral("/dev/dri/renderD128 (nvidia)"), Kind::Discrete, false},
        {device(QStringLiteral("fde60000.gpu"), QStringLiteral("panfrost"), false),
         QStringLiteral("/dev/dri/renderD128 (panfrost)"), Kind::Integrated, false},
        {device(QStringLiteral("simple-framebuffer.0"), QStringLiteral("simpledrm"), false),
         QStringLiteral("/dev/dri/renderD128 (simpledrm)"), Kind::Integrated, true},
        {root.filePath(QStringLiteral("missing")), QStringLiteral("/dev/dri/renderD128"), Kind::Unknown, false},
    };
    for (const Case& c : cases) {
        const GpuDevice described = describeDrmDevice(QStringLiteral("/dev/dri/renderD128"), c.sysfs);
        EXPECT_EQ(described.name, c.name);
        EXPECT_EQ(described.kind, c.kind) << c.name.toStdString();
        EXPECT_EQ(described.lowPower, c.lowPower) << c.name.toStdString();
    }
}

// The renderer's context names the device it renders on.
TEST(GpuDeviceChoice, TheContextNamesTheChosenDevice) {
    test::LogCapture log;
    auto context = EglContext::create();
    ASSERT_TRUE(context) << context.error().message.toStdString();
    const QStringList chosen = log.lines().filter(QStringLiteral("Graphics device: "));
    ASSERT_EQ(chosen.size(), 1) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(chosen.first().contains(QStringLiteral("chosen among"))) << chosen.first().toStdString();
}

} // namespace
} // namespace qv
