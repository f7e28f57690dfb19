#pragma once

#include <QStringList>

class QWidget;

namespace qv::test {

// What keeps a keyboard or screen-reader user from a window's controls as it is laid out now,
// one line each; empty when nothing does. Every visible, enabled control of the window (a button,
// slider, spin box, field, combo box, text editor, list, or any widget that takes Tab or that an
// assistive tool reads as one of these) must
// - have an accessible name, and one that is neither a web address nor only the field's
//   placeholder;
// - take focus by Tab;
// - stand in the window's focus chain.
// Parts of a compound control (a spin box's field, a combo box's arrow, a tab bar's scroll
// buttons, a scroll area's bars) count as the control; widgets of other windows are left out.
QStringList keyboardAndNameFaults(QWidget* window);

} // namespace qv::test
