#pragma once

#include <QObject>
#include <QPoint>

#include <optional>

class QAbstractScrollArea;

namespace qv {

// Lets a plain vertical wheel move a horizontally scrolling area: a purely vertical wheel step
// scrolls the area sideways by the same step; a wheel or touchpad movement with any sideways
// part scrolls as it is. Installed as an event filter on the area's viewport, so it takes no
// keyboard focus and never sees clicks or drags. Wheel events the area's own handler takes first
// (Ctrl+wheel zoom) do not reach it when the area filters them out before.
class VerticalWheelCapture : public QObject {
    Q_OBJECT

public:
    // The deltas of a wheel event turned sideways, or nothing when the event already has a
    // sideways part (or no movement) and passes unchanged.
    struct Deltas {
        QPoint angle;
        QPoint pixel;
        bool operator==(const Deltas&) const = default;
    };
    static std::optional<Deltas> sideways(QPoint angleDelta, QPoint pixelDelta);

    // Filters `area`'s viewport for as long as `area` lives; the capture is a child of `area`.
    static VerticalWheelCapture* install(QAbstractScrollArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit VerticalWheelCapture(QAbstractScrollArea* area);

    QAbstractScrollArea* m_area;
};

} // namespace qv
