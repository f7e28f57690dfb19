#include "recording/support/moving_window.h"

#include <chrono>
#include <cstdlib>

namespace qv::test {

uint32_t rootPixel(QColor colour) {
    return (uint32_t(colour.red()) << 16) | (uint32_t(colour.green()) << 8) | uint32_t(colour.blue());
}

MovingWindow::MovingWindow(const QString& xDisplay, QSize windowSize, QColor colour, int step, int intervalMs)
    : m_size(windowSize), m_pixel(rootPixel(colour)) {
    m_connection = xcb_connect(xDisplay.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    const uint32_t values[] = {m_pixel.load(), 1};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_screen->root, 0, 0, uint16_t(windowSize.width()),
                      uint16_t(windowSize.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_connection, m_window);
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    m_thread = std::thread([this, step, intervalMs] { run(step, intervalMs); });
}

MovingWindow::~MovingWindow() {
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_connection) {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
        xcb_disconnect(m_connection);
    }
}

void MovingWindow::setColour(QColor colour) {
    m_pixel = rootPixel(colour);
    m_colourChanged = true;
}

void MovingWindow::run(int step, int intervalMs) {
    const int travel = std::max(1, int(m_screen->width_in_pixels) - m_size.width());
    int x = 0;
    int direction = 1;
    while (!m_stopping) {
        if (m_colourChanged.exchange(false)) {
            const uint32_t pixel = m_pixel.load();
            xcb_change_window_attributes(m_connection, m_window, XCB_CW_BACK_PIXEL, &pixel);
            xcb_clear_area(m_connection, 0, m_window, 0, 0, 0, 0);
        }
        x += direction * step;
        if (x <= 0 || x >= travel) {
            direction = -direction;
            x = std::clamp(x, 0, travel);
        }
        const uint32_t position[] = {uint32_t(x), uint32_t((m_screen->height_in_pixels - m_size.height()) / 2)};
        xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    }
}

} // namespace qv::test
