#include "render/test_renderers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace qv::test {

OffscreenRenderer& offscreenRenderer(QSize size) {
    static std::map<std::pair<int, int>, std::unique_ptr<OffscreenRenderer>> renderers;
    auto& slot = renderers[{size.width(), size.height()}];
    if (!slot) {
        Expected<std::unique_ptr<OffscreenRenderer>> made = OffscreenRenderer::create(QSizeF(size));
        if (!made)
            throw std::runtime_error("no headless renderer: " + made.error().message.toStdString());
        slot = std::move(*made);
    }
    return *slot;
}

QImage copyOf(const PixelView& view) {
    QImage image(view.size, view.order == PixelView::Order::rgba ? QImage::Format_RGBA8888 : QImage::Format_ARGB32);
    const bool whole = forEachBand(view, 0, view.size.height(), [&](const uchar* data, qsizetype stride, int top, int count) {
        for (int y = 0; y < count; ++y)
            std::memcpy(image.scanLine(top + y), data + y * stride, size_t(view.size.width()) * 4);
        return true;
    });
    return whole ? image.convertToFormat(QImage::Format_ARGB32) : QImage();
}

double linearFromByte(int value) {
    const double encoded = value / 255.0;
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

} // namespace qv::test
