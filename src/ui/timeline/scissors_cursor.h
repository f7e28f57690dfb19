#pragma once

#include <QCursor>

namespace qv {

// The cut tool's pointer: scissors turned a quarter turn counter-clockwise, 32 × 32 with the
// hot spot in the centre, drawn white with a dark rim so that it shows on light tracks. Each
// call makes a new cursor; the crosshair when the scissors image is missing.
QCursor makeScissorsCursor();

} // namespace qv
