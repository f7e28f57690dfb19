#pragma once

class QWidget;

namespace qv {

// Makes a top-level window's drawing surface at its size now and maps its pages in one call.
// The first paint of a large window writes every page of a surface made for it; each first
// write of a page is a fault, and on a virtual machine faults are slow (a full-HD surface took
// the window's thread 30–80 ms), so a window that calls this from its showEvent paints into
// memory that is already there. Nothing changes when it cannot (no surface yet, not an image):
// the first paint makes the surface as before.
void prepareWindowSurface(QWidget& window);

} // namespace qv
