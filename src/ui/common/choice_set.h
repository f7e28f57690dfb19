#pragma once

class QButtonGroup;
class QWidget;

namespace qv {

// Checkable buttons of an exclusive group laid out in `set` (a row of options), as a keyboard and
// a screen reader meet radio buttons: the set reads as a group named by its buddy label or
// accessible name, each button as a radio button; Tab stops at the chosen one only and the arrow
// keys choose among them.
void makeChoiceSet(QWidget& set, QButtonGroup& group);

} // namespace qv
