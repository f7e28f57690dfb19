#pragma once

#include "base/expected.h"

#include <QString>

#include <memory>

namespace qv {

// A headless OpenGL 3.3 core context on EGL without any surface or display server, on the
// graphics device chosen by chooseGpuDevice() among the machine's EGL devices (a discrete GPU
// first), else on Mesa's surfaceless platform (the default render node, or llvmpipe where
// there is no GPU). The chosen device is named in the log. Drawing goes to framebuffer objects.
//
// A context is current on at most one thread at a time. makeCurrent() binds it to the calling
// thread (releasing it from no other thread: the previous user must have called doneCurrent()).
class EglContext {
public:
    // The new context is current on the calling thread.
    static Expected<std::unique_ptr<EglContext>> create();
    // Opens the headless display, which loads the graphics driver's libraries for the rest of
    // the process; blocks meanwhile. Loading them holds the dynamic loader's lock for a long
    // while (100–200 ms with llvmpipe), and any thread that starts a thread meanwhile waits for
    // it: done once ahead, on a thread of its own, the first context made later does not load
    // anything and no window's thread waits on it.
    static void loadDriver();
    ~EglContext();
    EglContext(const EglContext&) = delete;
    EglContext& operator=(const EglContext&) = delete;

    bool makeCurrent();
    void doneCurrent();
    bool isCurrent() const;

    // The GL_RENDERER string, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    const QString& rendererName() const { return m_rendererName; }

private:
    EglContext() = default;

    void* m_display = nullptr;
    void* m_context = nullptr;
    QString m_rendererName;
};

} // namespace qv
