#pragma once

#include "base/error.h"
#include "platform/x11/x11_display_list.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <optional>

namespace qv {

// One display as the launcher lists it.
struct DisplayInfo {
    QString id;         // PlatformDisplay::id (the RandR monitor name, QScreen::name())
    QString name;       // "Display " + id
    QSizeF resolution;  // size in points
    double refreshRate = 60;
    bool isMain = false; // the primary monitor
    double scale = 1;    // pixels per point
    std::optional<QString> uuid; // X11 gives displays no UUID
    QRect geometry;     // pixels, root-window coordinates

    static DisplayInfo fromPlatformDisplay(const PlatformDisplay& display);
    friend bool operator==(const DisplayInfo&, const DisplayInfo&) = default;
};

// The errors the display list publishes; only `unknown` (listing failed) is produced.
// areaTooSmall: the area gives a picture under the smallest one the encoders take.
enum class DisplayError { unknown = 1, noDisplaysAvailable, displayNotFound, permissionDenied, areaTooSmall };
inline constexpr const char* displayErrorDomain = "DisplayError";

// The displays that can be recorded and the one the launcher has chosen, for the launcher's
// views. Each refresh chooses the display the launcher stands on when it is asked for (the
// primary one when the launcher is not open), unless a display was chosen while the list was
// read. Main thread only.
class DisplayState : public QObject {
    Q_OBJECT

public:
    static DisplayState& shared();
    explicit DisplayState(QObject* parent = nullptr);

    // The X display listed; empty (the default) means $DISPLAY.
    void setXDisplay(const QString& xDisplay) { m_xDisplay = xDisplay; }

    const QList<DisplayInfo>& availableDisplays() const { return m_availableDisplays; }
    const std::optional<DisplayInfo>& selectedDisplay() const { return m_selectedDisplay; }
    // The user's choice, or the launcher's once it moved: it stands over a refresh under way.
    void setSelectedDisplay(const std::optional<DisplayInfo>& display);
    // The last failure to list the displays (a later success does not clear it).
    const std::optional<Error>& error() const { return m_error; }

    // What a refresh does with the choice: the launcher's display (the primary one without a
    // launcher), or the chosen display kept while it is listed.
    enum class Choice { launchersDisplay, keep };

    // Lists the displays on a worker thread and applies the list on the main thread; a failure
    // only sets error() and keeps the list and the choice. The future ends with this refresh.
    QFuture<void> refreshDisplays(Choice choice = Choice::launchersDisplay);
    void applyDisplays(const QList<DisplayInfo>& displays, Choice choice = Choice::launchersDisplay);

signals:
    void availableDisplaysChanged();
    void selectedDisplayChanged();
    void errorChanged();

private:
    // Where the launcher stood: `launcherOpen` with the display it stood on, or none open.
    void applyDisplays(const QList<DisplayInfo>& displays, Choice choice, bool launcherOpen,
                       const std::optional<QString>& launcherDisplay);
    void select(const std::optional<DisplayInfo>& display);

    QString m_xDisplay;
    QList<DisplayInfo> m_availableDisplays;
    std::optional<DisplayInfo> m_selectedDisplay;
    // Counts the choices set from outside, for a refresh to see one made while it ran.
    quint64 m_choices = 0;
    std::optional<Error> m_error;
};

} // namespace qv
