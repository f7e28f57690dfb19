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
    QImage image(view.size, QImage::Format_ARGB32);
    for (int y = 0; y < view.size.height(); ++y)
        std::memcpy(image.scanLine(y), view.data + y * view.stride, size_t(view.size.width()) * 4);
    return image;
}

double linearFromByte(int value) {
    const double encoded = value / 255.0;
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

} // namespace qv::test
