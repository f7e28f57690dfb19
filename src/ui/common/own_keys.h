#pragma once

#include <functional>

class QEvent;
class QWidget;

namespace qv {

// Whether the keyboard gave `widget` the focus it holds (Tab, Backtab, a shortcut), as opposed to
// a click or the program; it stays so while the window goes to the back and returns. Known from
// the first call of followKeyboardFocus() on.
bool hasKeyboardFocus(const QWidget& widget);

// Follows how the focus arrives in every window, once per process. From then on a button or a
// combo box the keyboard focused keeps Space (it presses the button, opens the box) from the
// window's shortcuts; focused by a click, it leaves Space to them. And Return or keypad Enter
// presses the focused button of every window but a dialog (which has its default button), before
// any window shortcut; the focused control of an active window shows its focus from the start, not
// only after a first Tab. Called as the application starts, and by whoever makes Space a shortcut.
void followKeyboardFocus();

// A focused widget keeps the keys it answers itself: it accepts their shortcut override, so
// window shortcuts and the editor's single-key commands leave them to it. Space is kept only
// while the keyboard gave it the focus: after a click on a grid or a drop zone the next Space
// is meant for the video, after Tab it picks.
// Called first in the widget's event(); true when `event` was such an override, now accepted.
bool keepOwnKey(const QWidget& widget, QEvent* event, const std::function<bool(int key)>& answers);

} // namespace qv
