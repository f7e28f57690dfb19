#include "ui/sidebar/focus_point_geometry.h"

#include <algorithm>
#include <cmath>

namespace qv::FocusPointGeometry {

QSizeF videoSize(double inputWidth, double inputHeight) {
    const auto usable = [](double value) { return std::isfinite(value) && value > 0; };
    if (!usable(inputWidth) || !usable(inputHeight))
        return {1920, 1080};
    return {inputWidth, inputHeight};
}

QRectF canvasRect(QSizeF available, QSizeF video) {
    const double aspect = video.width() / video.height();
    QSizeF size;
    if (available.width() / aspect <= available.height())
        size = {available.width(), available.width() / aspect};
    else
        size = {aspect * available.height(), available.height()};
    return {QPointF((available.width() - size.width()) / 2, (available.height() - size.height()) / 2), size};
}

QPointF normalisedAt(QPointF location, QSizeF canvas) {
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return {0.5, 0.5};
    return {std::clamp(location.x() / canvas.width(), 0.0, 1.0), std::clamp(location.y() / canvas.height(), 0.0, 1.0)};
}

QPointF videoPoint(QPointF normalised, QSizeF video) {
    return {normalised.x() * video.width(), normalised.y() * video.height()};
}

QPointF normalisedPoint(QPointF pixels, QSizeF video) {
    return {pixels.x() / video.width(), pixels.y() / video.height()};
}

QList<QLineF> gridLines(QSizeF canvas, int divisions) {
    QList<QLineF> lines;
    const double w = canvas.width();
    const double h = canvas.height();
    for (int k = 1; k < divisions; ++k)
        lines.append(QLineF(k * w / divisions, 0, k * w / divisions, h));
    for (int k = 1; k < divisions; ++k)
        lines.append(QLineF(0, k * h / divisions, w, k * h / divisions));
    return lines;
}

QPointF readoutCentre(QSizeF canvas) {
    return {canvas.width() - 80, 20};
}

QSize snapshotSize(QSizeF video) {
    return {int(std::lround(snapshotHeight * video.width() / video.height())), snapshotHeight};
}

} // namespace qv::FocusPointGeometry
