#include "noise_window.h"

#include <QRandomGenerator>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>

namespace qv::test {

NoiseWindow::NoiseWindow(QRect frame) : m_frame(frame) {
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    const int screen = DefaultScreen(m_display);
    m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), frame.x(), frame.y(),
                                   unsigned(frame.width()), unsigned(frame.height()), 0, BlackPixel(m_display, screen),
                                   BlackPixel(m_display, screen));
    XStoreName(m_display, m_window, "Noise");
    XMapRaised(m_display, m_window);
    XSync(m_display, False);
    m_thread = std::thread([this] { run(); });
}

NoiseWindow::~NoiseWindow() {
    if (!m_display)
        return;
    m_stop = true;
    m_thread.join();
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

void NoiseWindow::run() {
    const int screen = DefaultScreen(m_display);
    const auto width = unsigned(m_frame.width());
    const auto height = unsigned(m_frame.height());
    // XDestroyImage frees the pixels with free().
    auto* pixels = static_cast<quint32*>(std::malloc(size_t(width) * height * sizeof(quint32)));
    XImage* image = XCreateImage(m_display, DefaultVisual(m_display, screen), unsigned(DefaultDepth(m_display, screen)),
                                 ZPixmap, 0, reinterpret_cast<char*>(pixels), width, height, 32, 0);
    const GC gc = DefaultGC(m_display, screen);
    while (!m_stop) {
        QRandomGenerator::global()->fillRange(pixels, qsizetype(width) * height);
        XPutImage(m_display, m_window, gc, image, 0, 0, 0, 0, width, height);
        XSync(m_display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    XDestroyImage(image);
}

} // namespace qv::test
