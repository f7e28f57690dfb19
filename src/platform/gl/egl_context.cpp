#include "platform/gl/egl_context.h"

#include "base/logging.h"
#include "platform/gl/gpu_device_choice.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <vector>

namespace qv {

namespace {

Error eglError(const QString& what) {
    const EGLint code = eglGetError();
    return Error{"EglContext", int(code), QStringLiteral("%1 (EGL error 0x%2)").arg(what).arg(code, 0, 16)};
}

bool hasClientExtension(const char* name) {
    return epoxy_has_egl_extension(EGL_NO_DISPLAY, name);
}

#ifndef EGL_DRM_RENDER_NODE_FILE_EXT
#define EGL_DRM_RENDER_NODE_FILE_EXT 0x3377
#endif

bool deviceHasExtension(EGLDeviceEXT device, const char* name) {
    const char* extensions = eglQueryDeviceStringEXT(device, EGL_EXTENSIONS);
    return extensions && QString::fromLatin1(extensions).split(QLatin1Char(' ')).contains(QLatin1String(name));
}

GpuDevice describeEglDevice(EGLDeviceEXT device) {
    if (deviceHasExtension(device, "EGL_MESA_device_software"))
        return {QStringLiteral("software rasteriser"), GpuDevice::Kind::Software, false};
    const char* node = nullptr;
    if (deviceHasExtension(device, "EGL_EXT_device_drm_render_node"))
        node = eglQueryDeviceStringEXT(device, EGL_DRM_RENDER_NODE_FILE_EXT);
    if (!node && deviceHasExtension(device, "EGL_EXT_device_drm"))
        node = eglQueryDeviceStringEXT(device, EGL_DRM_DEVICE_FILE_EXT);
    if (!node)
        return {QStringLiteral("EGL device"), GpuDevice::Kind::Unknown, false};
    const QString path = QString::fromLocal8Bit(node);
    const QString sysfs = QStringLiteral("/sys/class/drm/%1/device").arg(path.section(QLatin1Char('/'), -1));
    return describeDrmDevice(path, sysfs);
}

std::vector<EGLDeviceEXT> eglDevices() {
    if (!hasClientExtension("EGL_EXT_platform_device") || !hasClientExtension("EGL_EXT_device_enumeration"))
        return {};
    EGLint count = 0;
    if (!eglQueryDevicesEXT(0, nullptr, &count) || count <= 0)
        return {};
    std::vector<EGLDeviceEXT> devices(static_cast<size_t>(count));
    if (!eglQueryDevicesEXT(count, devices.data(), &count))
        return {};
    devices.resize(size_t(count));
    return devices;
}

EGLDisplay openDevice(EGLDeviceEXT device) {
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
    return display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) ? display : EGL_NO_DISPLAY;
}

EGLDisplay openSurfaceless() {
    if (!hasClientExtension("EGL_MESA_platform_surfaceless"))
        return EGL_NO_DISPLAY;
    EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    return display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr) ? display : EGL_NO_DISPLAY;
}

// The graphics device chosen among the machine's EGL devices (a discrete GPU first, then an
// integrated one, the software rasteriser last; chooseGpuDevice()), opened on its own. Where
// the choice is the default or cannot be opened by itself, Mesa's surfaceless platform, which
// picks the default render node or llvmpipe; otherwise the first device that opens.
EGLDisplay openHeadlessDisplay() {
    const std::vector<EGLDeviceEXT> devices = eglDevices();
    QList<GpuDevice> described;
    for (EGLDeviceEXT device : devices)
        described.append(describeEglDevice(device));
    const std::optional<qsizetype> chosen = chooseGpuDevice(described);
    if (chosen) {
        const GpuDevice& device = described[*chosen];
        QV_LOG_INFO("Graphics device: {} ({}{}), chosen among {} devices", device.name, describe(device.kind),
                    device.lowPower ? QStringLiteral(", low-power") : QString(), described.size());
        if (device.kind != GpuDevice::Kind::Software)
            if (EGLDisplay display = openDevice(devices[size_t(*chosen)]); display != EGL_NO_DISPLAY)
                return display;
    }
    if (EGLDisplay display = openSurfaceless(); display != EGL_NO_DISPLAY)
        return display;
    for (EGLDeviceEXT device : devices)
        if (EGLDisplay display = openDevice(device); display != EGL_NO_DISPLAY)
            return display;
    return EGL_NO_DISPLAY;
}

} // namespace

void EglContext::loadDriver() {
    // The display stays open, as the contexts' displays do.
    if (openHeadlessDisplay() == EGL_NO_DISPLAY)
        QV_LOG_ERROR("No headless EGL display is available");
}

Expected<std::unique_ptr<EglContext>> EglContext::create() {
    EGLDisplay display = openHeadlessDisplay();
    if (display == EGL_NO_DISPLAY)
        return eglError(QStringLiteral("No headless EGL display is available"));
    // The display is never terminated: EGL hands out one per platform and device, shared by
    // every context of the process.
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context"))
        return Error{"EglContext", 1, QStringLiteral("The EGL display cannot make a context current without a surface")};
    if (!eglBindAPI(EGL_OPENGL_API))
        return eglError(QStringLiteral("EGL offers no desktop OpenGL"));
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION, 3,
        EGL_CONTEXT_MINOR_VERSION, 3,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
        EGL_NONE,
    };
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
        return eglError(QStringLiteral("Cannot create an OpenGL 3.3 core context"));

    std::unique_ptr<EglContext> result(new EglContext);
    result->m_display = display;
    result->m_context = context;
    if (!result->makeCurrent())
        return eglError(QStringLiteral("Cannot make the OpenGL context current"));
    result->m_rendererName = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    QV_LOG_INFO("Headless OpenGL context on {} ({})", result->m_rendererName,
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return result;
}

EglContext::~EglContext() {
    if (isCurrent())
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
}

bool EglContext::makeCurrent() {
    if (isCurrent())
        return true;
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
}

void EglContext::doneCurrent() {
    if (isCurrent())
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool EglContext::isCurrent() const {
    return eglGetCurrentContext() == m_context;
}

} // namespace qv
