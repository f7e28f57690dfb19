#pragma once

class QPushButton;

namespace qv {

// The size of a standard control: a small one sits in a row of text, a regular one closes a
// sheet or a form.
enum class ControlSize { Small, Regular };

// Gives the button the bordered prominent look: a rounded tile in the accent colour with white
// text, darker while pressed and faded while disabled; its font at the control size.
void makeProminent(QPushButton& button, ControlSize size = ControlSize::Regular);

} // namespace qv
