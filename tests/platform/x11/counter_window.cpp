#include "x11/counter_window.h"

#include <chrono>
#include <cstdlib>

namespace qv::test {
namespace {

uint32_t pixelOf(QColor colour) {
    return (uint32_t(colour.red()) << 16) | (uint32_t(colour.green()) << 8) | uint32_t(colour.blue());
}

void fill(xcb_connection_t* c, xcb_drawable_t drawable, const QRect& rect, QColor colour) {
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t foreground = pixelOf(colour);
    xcb_create_gc(c, gc, drawable, XCB_GC_FOREGROUND, &foreground);
    const xcb_rectangle_t rectangle{int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())};
    xcb_poly_fill_rectangle(c, drawable, gc, 1, &rectangle);
    xcb_free_gc(c, gc);
}

} // namespace

CounterWindow::CounterWindow(const QString& xDisplay, const QRect& geometry) : m_geometry(geometry) {
    m_connection = xcb_connect(xDisplay.toLatin1().constData(), nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    const uint32_t values[] = {pixelOf(colours[0]), 1};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(geometry.x()), int16_t(geometry.y()),
                      uint16_t(geometry.width()), uint16_t(geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_connection, m_window);
    draw(0);
    m_thread = std::thread([this] {
        for (int count = 1; !m_stopping; ++count) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            draw(count);
        }
    });
}

CounterWindow::~CounterWindow() {
    m_stopping = true;
    m_thread.join();
    xcb_disconnect(m_connection);
}

QColor CounterWindow::expected(int count, QPoint point) const {
    const int stripeWidth = m_geometry.width() / 8;
    const int stripe = (count % 8) * stripeWidth;
    if (point.x() >= stripe && point.x() < stripe + stripeWidth)
        return Qt::white;
    return colours[count % 4];
}

std::optional<int> CounterWindow::countShown(const QImage& image, const QRect& part, QPoint imageOrigin, int tolerance) const {
    const QPoint offset = m_geometry.topLeft() - imageOrigin;
    for (int count = 0; count < 8; ++count) {
        bool matches = true;
        for (int y = part.top() + 1; y < part.bottom() && matches; y += 3) {
            for (int x = part.left() + 1; x < part.right() && matches; x += 2) {
                const QPoint point(x, y);
                const int stripeEdge = x % (m_geometry.width() / 8);
                // Compressed video smears the stripe's edges; the checks with a tolerance skip them.
                if (tolerance > 0 && (stripeEdge < 3 || stripeEdge > m_geometry.width() / 8 - 4))
                    continue;
                const QColor shown(image.pixel(offset + point));
                const QColor wanted = expected(count, point);
                matches = std::abs(shown.red() - wanted.red()) <= tolerance && std::abs(shown.green() - wanted.green()) <= tolerance
                    && std::abs(shown.blue() - wanted.blue()) <= tolerance;
            }
        }
        if (matches)
            return count;
    }
    return std::nullopt;
}

void CounterWindow::draw(int count) {
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, 24, pixmap, m_window, uint16_t(m_geometry.width()), uint16_t(m_geometry.height()));
    const int stripeWidth = m_geometry.width() / 8;
    fill(m_connection, pixmap, QRect(QPoint(0, 0), m_geometry.size()), colours[count % 4]);
    fill(m_connection, pixmap, QRect((count % 8) * stripeWidth, 0, stripeWidth, m_geometry.height()), Qt::white);
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    xcb_create_gc(m_connection, gc, m_window, 0, nullptr);
    xcb_copy_area(m_connection, pixmap, m_window, gc, 0, 0, 0, 0, uint16_t(m_geometry.width()), uint16_t(m_geometry.height()));
    xcb_free_gc(m_connection, gc);
    xcb_free_pixmap(m_connection, pixmap);
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace qv::test
