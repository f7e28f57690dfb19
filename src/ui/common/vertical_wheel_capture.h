#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractScrollArea;

namespace qv {

// Lets a plain vertical wheel move a horizontally scrolling area: a purely vertical wheel step
// scrolls the area sideways by a tenth of the step; a wheel or touchpad movement with any
// sideways part scrolls as it is. Installed as an event filter on the area's viewport, so it takes no
// keyboard focus and never sees clicks or drags. Wheel events the area's own handler takes first
// (Ctrl+wheel zoom) do not reach it when the area filters them out before. Each time the area
// shows in another window, standard output names the window and whether the area holds its
// keyboard focus.
class VerticalWheelCapture : public QObject {
    Q_OBJECT

public:
    // The deltas of a wheel event turned sideways (a tenth of the vertical ones), or nothing when
    // the event already has a sideways part (or no movement) and passes unchanged.
    struct Deltas {
        QPointF angle;
        QPointF pixel;
        bool operator==(const Deltas&) const = default;
    };
    static std::optional<Deltas> sideways(QPoint angleDelta, QPoint pixelDelta);

    // Filters `area`'s viewport for as long as `area` lives; the capture is a child of `area`.
    static VerticalWheelCapture* install(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit VerticalWheelCapture(QAbstractScrollArea* area);
    void noteWindow();

    QAbstractScrollArea* m_area;
    QPointer<QWidget> m_window; // the window the area showed in last
    // Vertical movement not yet passed on: its tenth is short of a whole unit.
    int m_angleRest = 0;
    int m_pixelRest = 0;
};

} // namespace qv
