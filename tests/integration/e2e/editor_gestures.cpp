#include "editor_gestures.h"

#include "app_session.h"
#include "support/test_support.h"

#include <QTest>

#include <X11/keysym.h>

#include <cmath>

namespace qv::test {
namespace {

// From the editor's layout: the rows' centres above the window's bottom, the timeline's ends
// (its padding on the left; padding and the vertical scroll bar's room on the right), the
// sidebar and title bar buttons from the right edge.
constexpr int videoRowFromBottom = 100;
constexpr int zoomRowFromBottom = 50;
constexpr int rulerFromBottom = 145;
constexpr QPoint previewBackgroundFromTopLeft{70, 150};
constexpr int rowStartX = 18;
constexpr int rowEndFromRight = 37;
constexpr QPoint colorKindFromTopRight{189, 165};
constexpr QPoint firstSwatchFromTopRight{248, 225};
constexpr int swatchPitch = 48;
constexpr QPoint exportFromTopRight{77, 38};
// The zoom block's panel, which takes the sidebar's place while the block is selected.
constexpr QPoint manualModeFromTopRight{153, 151};
constexpr int sidebarWidth = 340;
constexpr int settleMs = 400;

QPoint fromTopRight(const QRect& frame, QPoint offset) {
    return {frame.left() + frame.width() - offset.x(), frame.top() + offset.y()};
}

} // namespace

int EditorGestures::rowLeft() const {
    return m_frame.left() + rowStartX;
}

int EditorGestures::rowRight() const {
    return m_frame.left() + m_frame.width() - rowEndFromRight;
}

QPoint EditorGestures::videoRow(double share) const {
    return {int(std::lround(rowLeft() + share * (rowRight() - rowLeft()))), m_frame.bottom() + 1 - videoRowFromBottom};
}

QPoint EditorGestures::zoomRow(double share) const {
    return {videoRow(share).x(), m_frame.bottom() + 1 - zoomRowFromBottom};
}

void EditorGestures::seekTo(double share) {
    m_input.click({videoRow(share).x(), m_frame.bottom() + 1 - rulerFromBottom});
    QTest::qWait(settleMs);
}

QPoint EditorGestures::previewBackground() const {
    return m_frame.topLeft() + previewBackgroundFromTopLeft;
}

// The editor takes its first key at once: an editor test presses C twenty times right after
// opening, and without retries the splits and removals here took at the first attempt in every
// run. What failed was the speed menu's keys, sent while its submenu was still opening (they went
// to the menu below); with the wait for the submenu every gesture took at once in four runs out
// of four. The retry stays for a machine loaded enough to open a menu later still: a user who sees
// nothing happen does it again, and so do these gestures, checking the timeline each time.
constexpr int gestureAttempts = 3;
// How long the timeline may take to show a gesture's result.
constexpr std::chrono::milliseconds answerTime{2000};

bool EditorGestures::splitVideoAt(double share) {
    const int before = segmentCount(AppSession::grabDisplay());
    for (int attempt = 0; attempt < gestureAttempts; ++attempt) {
        m_input.click(videoRow(share));
        m_input.key(XK_c);
        if (waitUntil([&] { return segmentCount(AppSession::grabDisplay()) > before; }, answerTime))
            return true;
    }
    return false;
}

bool EditorGestures::removeSegmentAt(double share) {
    const int before = segmentCount(AppSession::grabDisplay());
    for (int attempt = 0; attempt < gestureAttempts; ++attempt) {
        m_input.click(videoRow(share));
        m_input.key(XK_BackSpace);
        if (waitUntil([&] { return segmentCount(AppSession::grabDisplay()) < before; }, answerTime))
            return true;
    }
    return false;
}

bool EditorGestures::changeSpeedAt(double share, int speedIndex) {
    for (int attempt = 0; attempt < gestureAttempts; ++attempt) {
        m_input.moveTo(videoRow(share));
        m_input.press(3);
        m_input.release(3);
        QTest::qWait(settleMs);
        for (int step = 0; step < 3; ++step)
            m_input.key(XK_Up);
        m_input.key(XK_Right);
        // Keys sent while the submenu is still opening go to the menu below it.
        QTest::qWait(settleMs);
        for (int step = 0; step < speedIndex; ++step)
            m_input.key(XK_Down);
        m_input.key(XK_Return);
        if (waitUntil([&] { return isChangedSpeed(pixel(AppSession::grabDisplay(), videoRow(share))); }, answerTime))
            return true;
        // Whatever menu is still open closes.
        m_input.key(XK_Escape);
        m_input.key(XK_Escape);
    }
    return false;
}

int EditorGestures::segmentCount(const QImage& display) const {
    // Segments stand apart by a small gap; a selected one is green.
    const auto isSegment = [](QColor c) {
        return isPlainSegment(c) || isChangedSpeed(c) || (c.green() > 150 && c.red() < 100 && c.blue() < 150);
    };
    // The playhead, which a click on a segment moves there, crosses a segment without parting it.
    const auto isPlayhead = [](QColor c) { return c.red() > 200 && c.green() < 110 && c.blue() < 110; };
    const int y = videoRow(0).y();
    int count = 0;
    bool inside = false;
    for (int x = rowLeft() - 4; x <= rowRight() + 4; ++x) {
        const QColor colour = pixel(display, {x, y});
        if (isPlayhead(colour))
            continue;
        const bool segment = isSegment(colour);
        if (segment && !inside)
            ++count;
        inside = segment;
    }
    return count;
}

void EditorGestures::moveAway() {
    // Over the row the pointer shows a ghost of the block a click would make.
    m_input.moveTo({m_frame.left() + m_frame.width() / 3, m_frame.top() + m_frame.height() / 3});
    QTest::qWait(settleMs);
}

bool EditorGestures::clearZoomRow(int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        moveAway();
        const auto block = firstZoomBlockX(AppSession::grabDisplay());
        if (!block)
            return true;
        // Inside the block, clear of its resize handle.
        m_input.click({*block + 20, zoomRow(0).y()});
        m_input.key(XK_BackSpace);
        QTest::qWait(settleMs);
    }
    moveAway();
    return !firstZoomBlockX(AppSession::grabDisplay());
}

void EditorGestures::addZoomBlockAt(double share) {
    m_input.click(zoomRow(share));
    QTest::qWait(settleMs);
}

std::optional<QPoint> EditorGestures::focusPointDot(const QImage& display, int leastPixels) const {
    // The dot is the system blue; its crosshair and ring are white.
    const QColor blue(0, 122, 255);
    qint64 sumX = 0, sumY = 0, count = 0;
    for (int y = m_frame.top(); y < m_frame.top() + m_frame.height() / 2 + 200; ++y) {
        for (int x = m_frame.right() - sidebarWidth; x <= m_frame.right(); ++x) {
            const QColor c = pixel(display, {x, y});
            if (std::abs(c.red() - blue.red()) < 16 && std::abs(c.green() - blue.green()) < 16 &&
                std::abs(c.blue() - blue.blue()) < 16) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count < leastPixels)
        return std::nullopt;
    return QPoint(int(sumX / count), int(sumY / count));
}

bool EditorGestures::dragFocusPointToBottomRight(double share) {
    for (int attempt = 0; attempt < gestureAttempts; ++attempt) {
        m_input.click(zoomRow(share));
        QTest::qWait(settleMs);
        m_input.click(fromTopRight(m_frame, manualModeFromTopRight));
        QTest::qWait(settleMs);
        const auto dot = focusPointDot(AppSession::grabDisplay());
        if (!dot)
            continue;
        // Past the corner: the point stays on it.
        m_input.drag(*dot, *dot + QPoint(260, 180), 12);
        QTest::qWait(settleMs);
        AppSession::saveDisplayScreenshot(QStringLiteral("e2e_focus_point"));
        // On the corner only a quarter of the dot lies on the canvas.
        const auto moved = focusPointDot(AppSession::grabDisplay(), 8);
        m_input.key(XK_Escape);
        QTest::qWait(settleMs);
        if (moved && moved->x() > dot->x() + 60 && moved->y() > dot->y() + 40)
            return true;
    }
    return false;
}

void EditorGestures::chooseSolidColour(int column) {
    m_input.click(fromTopRight(m_frame, colorKindFromTopRight));
    QTest::qWait(settleMs);
    m_input.click(fromTopRight(m_frame, firstSwatchFromTopRight) + QPoint(column * swatchPitch, 0));
    QTest::qWait(settleMs);
}

void EditorGestures::undo() {
    m_input.pressKeys({XK_Control_L, XK_z});
    QTest::qWait(settleMs);
}

void EditorGestures::redo() {
    m_input.pressKeys({XK_Control_L, XK_Shift_L, XK_z});
    QTest::qWait(settleMs);
}

QPoint EditorGestures::exportButton() const {
    return fromTopRight(m_frame, exportFromTopRight);
}

QColor EditorGestures::pixel(const QImage& display, QPoint point) {
    if (!display.valid(point))
        return {};
    return display.pixelColor(point);
}

bool EditorGestures::isPlainSegment(QColor colour) {
    return colour.blue() > 200 && colour.red() < 100 && colour.green() > 140;
}

bool EditorGestures::isChangedSpeed(QColor colour) {
    return colour.red() > 200 && colour.green() > 130 && colour.green() < 200 && colour.blue() < 100;
}

bool EditorGestures::isZoomBlock(QColor colour) {
    return colour.blue() > 200 && colour.red() > 90 && colour.red() < 170 && colour.green() < 170;
}

std::optional<int> EditorGestures::firstZoomBlockX(const QImage& display) const {
    const int y = zoomRow(0).y();
    for (int x = rowLeft(); x <= rowRight(); ++x)
        if (isZoomBlock(pixel(display, {x, y})))
            return x;
    return std::nullopt;
}

} // namespace qv::test
