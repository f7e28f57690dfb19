#pragma once

#include "support/xtest_input.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <optional>

namespace qv::test {

// The editor window as a user sees it, by its fixed layout: the timeline rows along the bottom
// (the whole recording fitted to the width), the sidebar's background page on the right, the
// title bar's buttons at the top. Gestures go through real pointer and key input.
class EditorGestures {
public:
    EditorGestures(XTestInput& input, QRect frame) : m_input(input), m_frame(frame) {}

    // A point of the video or zoom row at a share (0 … 1) of the timeline's length.
    QPoint videoRow(double share) const;
    QPoint zoomRow(double share) const;

    // Each gesture answers whether the timeline shows its result.
    // A click on the ruler moves the playhead there.
    void seekTo(double share);
    // A point of the preview's background beside the card (a 16:9 recording's preview at the
    // card's default size).
    QPoint previewBackground() const;
    // Hovering puts the playhead under the pointer; the click selects the segment; C splits it.
    bool splitVideoAt(double share);
    // Selects the segment and removes it (Backspace).
    bool removeSegmentAt(double share);
    // The segment's menu, its Speed submenu (the last entries are Speed, System Volume,
    // Microphone Volume), the entry `speedIndex` of the list.
    bool changeSpeedAt(double share, int speedIndex);
    // Selects and removes every zoom block (the automatic ones included) until the row is clear.
    bool clearZoomRow(int attempts = 8);
    // A click on the empty zoom row makes a block there.
    void addZoomBlockAt(double share);
    // Selects the zoom block at `share`, switches it to a manual focus point, drags the point on
    // the block's canvas past the picture's bottom-right corner and clears the selection.
    // Answers whether the canvas showed the point moved there.
    bool dragFocusPointToBottomRight(double share);
    // The centre of the focus point's blue dot on the sidebar's canvas, if at least
    // `leastPixels` of it are shown.
    std::optional<QPoint> focusPointDot(const QImage& display, int leastPixels = 40) const;
    // The background page's Color kind, then the swatch in the first row's `column`.
    void chooseSolidColour(int column);
    void undo();
    void redo();
    QPoint exportButton() const;
    // The pointer over the preview, off the timeline.
    void moveAway();

    // What the display shows at a point of the editor now.
    static QColor pixel(const QImage& display, QPoint point);
    static bool isPlainSegment(QColor colour);   // a segment at normal speed
    static bool isChangedSpeed(QColor colour);   // a segment at another speed
    static bool isZoomBlock(QColor colour);
    // The segments the video row shows.
    int segmentCount(const QImage& display) const;
    // The x of the first zoom block pixel on the zoom row, if any.
    std::optional<int> firstZoomBlockX(const QImage& display) const;

private:
    int rowLeft() const;
    int rowRight() const;

    XTestInput& m_input;
    QRect m_frame;
};

} // namespace qv::test
