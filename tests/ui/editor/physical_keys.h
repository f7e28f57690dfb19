#pragma once

#include <initializer_list>

namespace qv::test {

// Presses and releases keys through the X server's XTest extension, by X11 key code, as the
// keyboard itself would: the modifiers first, held while the last key is pressed and released.
// False when the display or the extension is missing.
bool pressPhysicalKeys(std::initializer_list<unsigned> keyCodes);

inline constexpr unsigned controlKeyCode = 37;
inline constexpr unsigned shiftKeyCode = 50;

} // namespace qv::test
