#pragma once

class QWidget;

namespace qv {

// A control in a page that scrolls (a combo box, a slider) takes the wheel only once the user has
// picked it, by a click or Tab; before that the wheel goes on to the page, which scrolls, and no
// value under the pointer changes on the way down. The wheel alone no longer gives it the focus.
void takeWheelOnlyWhenFocused(QWidget& control);

} // namespace qv
