#pragma once

#include <functional>

class QEvent;

namespace qv {

// A focused widget keeps the keys it answers itself: it accepts their shortcut override, so
// window shortcuts (Space for playback) and the editor's single-key commands leave them to it.
// Called first in the widget's event(); true when `event` was such an override, now accepted.
bool keepOwnKey(QEvent* event, const std::function<bool(int key)>& answers);

} // namespace qv
