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

// Keeps a top-level window's thread from waiting for the X server between paints. Before it
// draws into its surface again, Qt waits until the server has copied the surface's last paint
// to the screen (a round trip), so that the server never reads half-drawn pixels. That copy is
// slow where the server first touches the memory involved: a full-HD window's first paint took
// a fresh server 50–160 ms, and the window's next paint (a busy indicator's step) waited for all
// of it. Here a paint that would wait is held back instead; the window handles its events
// meanwhile and paints as soon as the server has caught up. Call it from the window's showEvent;
// again does no harm. Nothing changes off X11.
void paceWindowPaints(QWidget& window);

} // namespace qv
