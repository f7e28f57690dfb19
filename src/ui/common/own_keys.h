#pragma once

#include <functional>

class QEvent;

namespace qv {

// A focused widget keeps the keys it answers itself: it accepts their shortcut override, so
// window shortcuts and the editor's single-key commands leave them to it. Space is never kept:
// it plays and pauses wherever the focus is, unless a text field takes it (a click on a grid or
// a drop zone gives it the focus, and the next Space is meant for the video).
// Called first in the widget's event(); true when `event` was such an override, now accepted.
bool keepOwnKey(QEvent* event, const std::function<bool(int key)>& answers);

} // namespace qv
