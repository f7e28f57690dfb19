#pragma once

#include <QColor>
#include <QObject>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace qv {

namespace x11 {
class XcbConnection;
}

// What the desktop's system tray (the freedesktop system tray protocol) tells about the colours
// its icons stand on: the foreground its manager gives icons to draw with
// (_NET_SYSTEM_TRAY_COLORS), and the colour behind an icon embedded in it. Says when the tray's
// manager, its colours or the embedding of the watched icon change. Main thread only.
class X11SystemTray : public QObject {
    Q_OBJECT
public:
    explicit X11SystemTray(QObject* parent = nullptr);
    ~X11SystemTray() override;

    // The foreground the tray's manager gives; none without a manager or without the hint.
    std::optional<QColor> foreground() const;
    // The colour at the top-left corner of an icon's window, where a tray icon draws nothing:
    // the tray's background. None while the window is not embedded in a tray and shown, or when
    // its pixels carry transparency.
    std::optional<QColor> backgroundBehind(quintptr window) const;
    // Follows the window of an icon (the last one given): its embedding into a tray and its
    // exposure count as changes.
    void watchIcon(quintptr window);

signals:
    void changed();

private:
    void watchManager();
    void readEvents();

    std::unique_ptr<x11::XcbConnection> m_connection;
    QSocketNotifier* m_notifier = nullptr;
    quint32 m_selection = 0;
    quint32 m_colors = 0;
    quint32 m_managerMessage = 0;
    quint32 m_manager = 0;
    quint32 m_icon = 0;
};

} // namespace qv
