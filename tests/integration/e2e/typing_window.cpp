#include "typing_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <vector>

namespace qv::test {
namespace {

constexpr int margin = 16;
// The server has only its small bitmap font, unscalable: each of its pixels is drawn this large
// so the text reads in the recording.
constexpr int scale = 3;

XFontStruct* font(void* stored) {
    return static_cast<XFontStruct*>(stored);
}

} // namespace

TypingWindow::TypingWindow(QRect frame) : m_frame(frame) {
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return;
    m_font = XLoadQueryFont(m_display, "fixed");
    const int screen = DefaultScreen(m_display);
    m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), frame.x(), frame.y(),
                                   unsigned(frame.width()), unsigned(frame.height()), 0, BlackPixel(m_display, screen),
                                   WhitePixel(m_display, screen));
    XStoreName(m_display, m_window, "Typing");
    XSelectInput(m_display, m_window, ExposureMask | ButtonPressMask | KeyPressMask | FocusChangeMask);
    XMapRaised(m_display, m_window);
    // Mapped and drawn before the test goes on.
    for (XEvent event; XWindowEvent(m_display, m_window, ExposureMask, &event), event.xexpose.count != 0;) {
    }
    draw();
    XSync(m_display, False);
    m_thread = std::thread([this] { run(); });
}

TypingWindow::~TypingWindow() {
    if (!m_display)
        return;
    m_stop = true;
    m_thread.join();
    if (m_font)
        XFreeFont(m_display, font(m_font));
    XDestroyWindow(m_display, m_window);
    XCloseDisplay(m_display);
}

QRect TypingWindow::textLine() const {
    const int height = m_font ? font(m_font)->ascent + font(m_font)->descent : 0;
    return {m_frame.x() + margin, m_frame.y() + margin, m_frame.width() - 2 * margin, scale * height};
}

QString TypingWindow::text() const {
    std::lock_guard lock(m_mutex);
    return m_text;
}

QList<QPoint> TypingWindow::clicks() const {
    std::lock_guard lock(m_mutex);
    return m_clicks;
}

void TypingWindow::run() {
    pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
    while (!m_stop) {
        if (!XPending(m_display)) {
            poll(&connection, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(m_display, &event);
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                draw();
            break;
        case ButtonPress:
            if (event.xbutton.button == Button1) {
                // Click to focus, as a window manager would give it.
                XSetInputFocus(m_display, m_window, RevertToParent, event.xbutton.time);
                std::lock_guard lock(m_mutex);
                m_clicks.append({event.xbutton.x_root, event.xbutton.y_root});
            }
            break;
        case FocusIn:
        case FocusOut:
            m_hasFocus = event.type == FocusIn;
            draw();
            break;
        case KeyPress: {
            char typed[8] = {};
            KeySym symbol = 0;
            const int length = XLookupString(&event.xkey, typed, sizeof typed, &symbol, nullptr);
            if (length == 1 && typed[0] >= ' ' && typed[0] < 127) {
                {
                    std::lock_guard lock(m_mutex);
                    m_text += QLatin1Char(typed[0]);
                }
                draw();
            }
            break;
        }
        default:
            break;
        }
        XFlush(m_display);
    }
}

// Composed off screen and copied in one request, as a toolkit does: a window cleared first and
// drawn after would show a frame without its text to a capture between the two (the stop
// shortcut's grab makes the window redraw at the very end of a recording).
void TypingWindow::draw() {
    const int screen = DefaultScreen(m_display);
    const unsigned depth = unsigned(DefaultDepth(m_display, screen));
    const Pixmap picture = XCreatePixmap(m_display, m_window, unsigned(m_frame.width()), unsigned(m_frame.height()), depth);
    GC gc = XCreateGC(m_display, picture, 0, nullptr);
    XSetForeground(m_display, gc, WhitePixel(m_display, screen));
    XFillRectangle(m_display, picture, gc, 0, 0, unsigned(m_frame.width()), unsigned(m_frame.height()));
    if (m_font) {
        const XFontStruct* glyphs = font(m_font);
        const QByteArray text = this->text().toLatin1();
        const QRect line = textLine().translated(-m_frame.topLeft());
        const int width = std::max(1, XTextWidth(const_cast<XFontStruct*>(glyphs), text.constData(), int(text.size())));
        const int height = glyphs->ascent + glyphs->descent;

        // The text at its own size, then read back and drawn pixel by pixel, enlarged.
        const Pixmap small = XCreatePixmap(m_display, m_window, unsigned(width), unsigned(height), depth);
        XSetFont(m_display, gc, glyphs->fid);
        XFillRectangle(m_display, small, gc, 0, 0, unsigned(width), unsigned(height));
        XSetForeground(m_display, gc, BlackPixel(m_display, screen));
        XDrawString(m_display, small, gc, 0, glyphs->ascent, text.constData(), int(text.size()));
        if (XImage* image = XGetImage(m_display, small, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap)) {
            std::vector<XRectangle> ink;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (XGetPixel(image, x, y) == BlackPixel(m_display, screen))
                        ink.push_back({short(line.x() + scale * x), short(line.y() + scale * y), scale, scale});
            XDestroyImage(image);
            XFillRectangles(m_display, picture, gc, ink.data(), int(ink.size()));
        }
        if (m_hasFocus) {
            // The caret after the text.
            const int caretX = line.x() + (text.isEmpty() ? 0 : scale * width) + 2;
            XFillRectangle(m_display, picture, gc, caretX, line.y(), scale, unsigned(line.height()));
        }
        XFreePixmap(m_display, small);
    }
    XCopyArea(m_display, picture, m_window, gc, 0, 0, unsigned(m_frame.width()), unsigned(m_frame.height()), 0, 0);
    XFreeGC(m_display, gc);
    XFreePixmap(m_display, picture);
}

} // namespace qv::test
