#include "x11/private_x_server.h"

#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <QByteArray>
#include "support/test_support.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qv::test {
namespace {

// Reads the display number Xvfb writes to -displayfd; a loaded machine (parallel builds and
// tests) can take many seconds to start a server, so the wait is generous.
QString readDisplayNumber(int fd) {
    QByteArray text;
    QElapsedTimer timer;
    timer.start();
    while (!text.endsWith('\n') && timer.elapsed() < milliseconds(serverStartTimeout)) {
        pollfd descriptor{fd, POLLIN, 0};
        if (poll(&descriptor, 1, 100) <= 0)
            continue;
        char buffer[16];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0)
            break;
        text.append(buffer, count);
    }
    return QString::fromLatin1(text.trimmed());
}

} // namespace

PrivateXServer::PrivateXServer(QSize size, const QStringList& extraArguments) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    QList<QByteArray> arguments{"Xvfb", "-displayfd", QByteArray::number(pipeFds[1]), "-screen", "0",
                                QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + "x24",
                                "-nolisten", "tcp", "-noreset"};
    for (const QString& argument : extraArguments)
        arguments.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        m_pid = -1;
        close(pipeFds[0]);
        return;
    }
    const QString number = readDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (number.isEmpty())
        return;
    m_displayName = QLatin1Char(':') + number;
    int screenNumber = 0;
    m_connection = xcb_connect(m_displayName.toLatin1().constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
}

PrivateXServer::~PrivateXServer() {
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

uint32_t PrivateXServer::pixel(QColor colour) const {
    return (uint32_t(colour.red()) << 16) | (uint32_t(colour.green()) << 8) | uint32_t(colour.blue());
}

void PrivateXServer::fillRoot(QColor colour) {
    const uint32_t value = pixel(colour);
    xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_BACK_PIXEL, &value);
    xcb_clear_area(m_connection, 0, m_screen->root, 0, 0, 0, 0);
    sync();
}

xcb_window_t PrivateXServer::showWindow(const QRect& geometry, QColor colour, bool map) {
    const xcb_window_t window = xcb_generate_id(m_connection);
    const uint32_t values[] = {pixel(colour), 1};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_screen->root, int16_t(geometry.x()),
                      int16_t(geometry.y()), uint16_t(geometry.width()), uint16_t(geometry.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    if (map)
        xcb_map_window(m_connection, window);
    sync();
    return window;
}

void PrivateXServer::mapWindow(xcb_window_t window) {
    xcb_map_window(m_connection, window);
    sync();
}

void PrivateXServer::fillWindow(xcb_window_t window, const QRect& rect, QColor colour) {
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    const uint32_t foreground = pixel(colour);
    xcb_create_gc(m_connection, gc, window, XCB_GC_FOREGROUND, &foreground);
    const xcb_rectangle_t rectangle{int16_t(rect.x()), int16_t(rect.y()), uint16_t(rect.width()), uint16_t(rect.height())};
    xcb_poly_fill_rectangle(m_connection, window, gc, 1, &rectangle);
    xcb_free_gc(m_connection, gc);
    sync();
}

void PrivateXServer::setWallpaper(QColor left, QColor right) {
    const uint16_t width = m_screen->width_in_pixels;
    const uint16_t height = m_screen->height_in_pixels;
    const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, m_screen->root_depth, pixmap, m_screen->root, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(m_connection);
    xcb_create_gc(m_connection, gc, pixmap, 0, nullptr);
    for (const auto& [colour, x] : {std::pair{left, 0}, std::pair{right, width / 2}}) {
        const uint32_t foreground = pixel(colour);
        xcb_change_gc(m_connection, gc, XCB_GC_FOREGROUND, &foreground);
        const xcb_rectangle_t half{int16_t(x), 0, uint16_t(width - width / 2), height};
        xcb_poly_fill_rectangle(m_connection, pixmap, gc, 1, &half);
    }
    xcb_free_gc(m_connection, gc);
    xcb_change_window_attributes(m_connection, m_screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(m_connection, 0, m_screen->root, 0, 0, 0, 0);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_screen->root, atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP, 32, 1,
                        &pixmap);
    sync();
}

void PrivateXServer::setWindowType(xcb_window_t window, const char* type) {
    const xcb_atom_t value = atom(type);
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &value);
    sync();
}

xcb_atom_t PrivateXServer::atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

void PrivateXServer::destroyWindow(xcb_window_t window) {
    xcb_destroy_window(m_connection, window);
    sync();
}

void PrivateXServer::setResources(const QByteArray& resources) {
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        uint32_t(resources.size()), resources.constData());
    sync();
}

void PrivateXServer::addMonitor(const QString& name, const QRect& geometry) {
    const QByteArray atomName = name.toLatin1();
    std::free(xcb_randr_query_version_reply(m_connection, xcb_randr_query_version(m_connection, 1, 5), nullptr));
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(atomName.size()), atomName.constData()), nullptr);
    xcb_randr_monitor_info_t monitor{};
    monitor.name = atom->atom;
    monitor.x = int16_t(geometry.x());
    monitor.y = int16_t(geometry.y());
    monitor.width = uint16_t(geometry.width());
    monitor.height = uint16_t(geometry.height());
    std::free(atom);
    // Sent by hand: libxcb 1.15's xcb_randr_set_monitor() miscomputes the request length now and
    // then, which closes the connection.
    struct {
        uint8_t majorOpcode;
        uint8_t minorOpcode;
        uint16_t length;
        xcb_window_t window;
    } header{0, XCB_RANDR_SET_MONITOR, 0, m_screen->root};
    iovec parts[4];
    parts[2] = {&header, sizeof header};
    parts[3] = {&monitor, sizeof monitor};
    xcb_protocol_request_t request{2, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    xcb_send_request(m_connection, 0, parts + 2, &request);
    sync();
}

void PrivateXServer::resizeScreen(QSize size) {
    xcb_randr_get_screen_resources_current_reply_t* resources = xcb_randr_get_screen_resources_current_reply(
        m_connection, xcb_randr_get_screen_resources_current(m_connection, m_screen->root), nullptr);
    const xcb_randr_crtc_t crtc = xcb_randr_get_screen_resources_current_crtcs(resources)[0];
    std::free(xcb_randr_set_crtc_config_reply(
        m_connection,
        xcb_randr_set_crtc_config(m_connection, crtc, XCB_CURRENT_TIME, resources->config_timestamp, 0, 0, XCB_NONE,
                                  XCB_RANDR_ROTATION_ROTATE_0, 0, nullptr),
        nullptr));
    std::free(resources);
    xcb_randr_set_screen_size(m_connection, m_screen->root, uint16_t(size.width()), uint16_t(size.height()),
                              uint32_t(size.width() / 4), uint32_t(size.height() / 4));
    sync();
}

void PrivateXServer::sync() {
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

} // namespace qv::test
