#pragma once

#include "ui/recorder/area_control_bar.h"
#include "ui/recorder/area_geometry.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QScreen;

namespace qv {

// The area selection: a borderless window over a whole display that dims everything outside a
// rectangle, draws the rectangle with a dashed border and eight handles, and lets the user draw,
// move and resize it within that display (optionally locked to the bar's ratio), the display
// the recording captures. It makes its control bar
// ("areaSelectorPanel"), keeps it beside the rectangle and remembers the rectangle per display
// ("savedArea"). During the recording it stays on screen and lets the mouse through. Both stand
// on every workspace, and on their display: a window manager may not move them.
//
// Without a compositing manager a translucent window would show black, so it then paints a
// dimmed picture of the display taken before it opened.
class AreaSelectionWindow : public QWidget {
    Q_OBJECT

public:
    AreaSelectionWindow(QScreen* screen, QSizeF initialSize, bool translucent);
    ~AreaSelectionWindow() override;

    // The last rectangle of any selection, in its display's y-up points, and that display.
    static std::optional<QRectF> selectedArea();
    static QString selectedAreaDisplay();

    const std::optional<QRectF>& selection() const { return m_selection; }
    AreaControlBar* controlBar() const { return m_controlBar; }
    QScreen* displayScreen() const { return m_screen; }
    bool isTranslucent() const { return m_translucent; }
    // The bar's top-left in global Qt coordinates for the current rectangle.
    QPoint controlBarPosition() const;

    // The control bar's typed size or ratio: the rectangle keeps its origin and takes the size,
    // cut to what fits on the display.
    void resizeSelection(int width, int height, std::optional<double> ratio);
    // The selection in front, its bar in front of it.
    void raiseControlBar();
    // After the recording has started: the mouse passes through, the cursor stays, and the
    // recorded area is left out of the window.
    void passMouseThrough();

    // The rectangle remembered for a display under "savedArea"; none when missing or unreadable.
    static std::optional<QRectF> savedArea(const QString& displayName);
    static void saveArea(const QString& displayName, const QRectF& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Escape, in whichever of the application's windows has the keyboard, while no recording runs;
    // the selection's own window coming on screen.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Tab and Shift+Tab hand the keyboard to the bar.
    bool focusNextPrevChild(bool next) override;

private:
    void retranslate();
    QPointF toSelectionSpace(QPointF widgetPoint) const;
    QSizeF bounds() const;
    void setSelection(const QRectF& selection);
    void updateControlBarPosition();
    void keepOnDisplay();
    void showControlBar();
    void updateCursor(QPointF point);
    std::optional<double> lockedRatio() const;
    // Draw, move, resize and typed sizes: only while no recording runs or waits to start.
    static bool mayChange();
    // The shortest edge, in points, whose recording the encoders take.
    double recordableEdge() const;
    void record();
    void dismiss();

    QScreen* m_screen;
    bool m_translucent;
    QPixmap m_background;
    QSizeF m_initialSize;
    std::optional<QRectF> m_selection;
    std::optional<QPointF> m_initialLocation;
    std::optional<QPointF> m_lastMouseLocation;
    bool m_dragging = false;
    AreaResizeHandle m_activeHandle = AreaResizeHandle::none;
    bool m_allowCursorChange = true;
    bool m_recording = false;
    bool m_returnQueued = false;
    QPointer<AreaControlBar> m_controlBar;
};

// Opens the area selection on the screen (closing an earlier one), registered as
// "areaSelection" with its bar as "areaSelectorPanel".
AreaSelectionWindow* showAreaSelection(QScreen* screen, QSizeF initialSize = QSizeF(600, 450));

} // namespace qv
