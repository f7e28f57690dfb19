#include "platform/gl/egl_context.h"

#include "base/logging.h"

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

// Mesa's surfaceless platform first (no display server, picks a render node or llvmpipe);
// otherwise the first device of EGL_EXT_device_enumeration (other vendors' drivers).
EGLDisplay openHeadlessDisplay() {
    if (hasClientExtension("EGL_MESA_platform_surfaceless")) {
        EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
            return display;
    }
    if (hasClientExtension("EGL_EXT_platform_device") && hasClientExtension("EGL_EXT_device_enumeration")) {
        EGLint count = 0;
        eglQueryDevicesEXT(0, nullptr, &count);
        std::vector<EGLDeviceEXT> devices(size_t(std::max(count, 0)));
        if (count > 0 && eglQueryDevicesEXT(count, devices.data(), &count)) {
            for (EGLDeviceEXT device : devices) {
                EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
                if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr))
                    return display;
            }
        }
    }
    return EGL_NO_DISPLAY;
}

} // namespace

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
