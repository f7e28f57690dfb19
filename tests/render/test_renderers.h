#pragma once

#include "render/offscreen_renderer.h"

#include <QImage>
#include <QSize>

namespace qv::test {

// One headless renderer per frame size, made on first use and kept for the test process.
OffscreenRenderer& offscreenRenderer(QSize size);

// A read-back frame (BGRA, valid only during its call) kept as an image.
QImage copyOf(const PixelView& view);

// The sRGB byte of a channel as a linear value in 0…1.
double linearFromByte(int value);

} // namespace qv::test
