#pragma once

class QWidget;

namespace qv {

// A part made after the rest of its window (a page shown on demand, the picker of the kind just
// chosen) comes last in the window's Tab order, wherever it stands. These put it back in place.

// Moves the Tab stops inside `part`, keeping their order, to follow `after` (itself a Tab stop).
void moveTabStopsAfter(QWidget& after, QWidget& part);

// The last Tab stop before `widget` in its window's focus chain that is not inside it; none
// when there is none.
QWidget* tabStopBefore(QWidget& widget);

} // namespace qv
