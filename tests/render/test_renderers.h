#pragma once

#include "render/offscreen_renderer.h"

#include <QImage>
#include <QSize>

namespace qv::test {

// One headless renderer per frame size, made on first use and kept for the test process.
OffscreenRenderer& offscreenRenderer(QSize size);

// A read-back frame (its pixels or its rows, valid only during its call) kept as an ARGB32
// image; null when its rows cannot be read.
QImage copyOf(const PixelView& view);

// The sRGB byte of a channel as a linear value in 0…1.
double linearFromByte(int value);

} // namespace qv::test
