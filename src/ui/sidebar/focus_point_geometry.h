#pragma once

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace qv {

// Where the focus-point canvas draws, in one place for painting and tests. The canvas works in
// normalised points: 0 to 1 across the picture, from the top-left corner, y downwards. The zoom
// block stores its focus point in pixels of the recorded video, as the scene and the project
// file read it; videoPoint() and normalisedPoint() convert between the two.
namespace FocusPointGeometry {

inline constexpr int gridDivisions = 4;
inline constexpr double controlPointSize = 16;
inline constexpr double crosshairLength = 12;
inline constexpr double dragThreshold = 10;
inline constexpr int snapshotHeight = 1080;
inline constexpr double preferredHeight = 200;

// The recorded video's size; a width or height that is zero, negative or not finite gives
// 1920 × 1080.
QSizeF videoSize(double inputWidth, double inputHeight);
// The picture's rectangle: the largest of the video's aspect centred in `available`.
QRectF canvasRect(QSizeF available, QSizeF video);
// The point under `location` (relative to the picture's top-left), pinned to the picture.
QPointF normalisedAt(QPointF location, QSizeF canvas);
// Pixels of the recorded video at a normalised point, and back.
QPointF videoPoint(QPointF normalised, QSizeF video);
QPointF normalisedPoint(QPointF pixels, QSizeF video);
// The grid: n − 1 vertical then n − 1 horizontal lines (none for n = 1).
QList<QLineF> gridLines(QSizeF canvas, int divisions = gridDivisions);
// The readout's centre, near the picture's top-right corner.
QPointF readoutCentre(QSizeF canvas);
// The still under the grid: 1080 pixels high at the video's aspect.
QSize snapshotSize(QSizeF video);

} // namespace FocusPointGeometry

} // namespace qv
