#include "ui/common/soft_shadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

// Blurs the alpha of a premultiplied image by a gaussian of the given deviation (in pixels) and
// leaves it black: the shadow's shape, to be coloured.
void blurAlpha(QImage& image, double sigma) {
    const int w = image.width(), h = image.height();
    std::vector<float> alpha(size_t(w) * size_t(h)), pass(alpha.size());
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = float(qAlpha(line[x]));
    }
    if (sigma >= 0.3) {
        const int reach = int(std::ceil(3 * sigma));
        std::vector<float> kernel(size_t(2 * reach + 1));
        float total = 0;
        for (int i = -reach; i <= reach; ++i)
            total += kernel[size_t(i + reach)] = float(std::exp(-double(i * i) / (2 * sigma * sigma)));
        for (float& weight : kernel)
            weight /= total;
        const auto run = [&](const std::vector<float>& from, std::vector<float>& to, bool across) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float sum = 0;
                    for (int i = -reach; i <= reach; ++i) {
                        const int sx = across ? x + i : x, sy = across ? y : y + i;
                        if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                            sum += kernel[size_t(i + reach)] * from[size_t(sy) * size_t(w) + size_t(sx)];
                    }
                    to[size_t(y) * size_t(w) + size_t(x)] = sum;
                }
        };
        run(alpha, pass, true);
        run(pass, alpha, false);
    }
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, std::clamp(int(std::lround(alpha[size_t(y) * size_t(w) + size_t(x)])), 0, 255));
    }
}

} // namespace

void paintSoftShadow(QPainter& painter, const QPainterPath& shape, const std::optional<QPen>& pen, const QColor& colour,
                 double radius, QPointF offset) {
    const double margin = std::ceil(3 * radius) + (pen ? pen->widthF() : 0) + 1;
    const QRectF bounds = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
    const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage layer((bounds.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        QPainter shadow(&layer);
        shadow.setRenderHint(QPainter::Antialiasing);
        shadow.translate(-bounds.topLeft());
        if (pen)
            shadow.strokePath(shape, *pen);
        else
            shadow.fillPath(shape, Qt::black);
    }
    blurAlpha(layer, radius * scale);
    {
        QPainter tint(&layer);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(QPointF(), bounds.size()), colour);
    }
    painter.drawImage(bounds.topLeft() + offset, layer);
}

void paintPanelShadow(QPainter& painter, const QPainterPath& panel) {
    paintSoftShadow(painter, panel, std::nullopt, QColor::fromRgbF(0, 0, 0, 0.3f), 2, QPointF(0, 1));
}

} // namespace qv
