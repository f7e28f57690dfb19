#pragma once

namespace qv {

// Lets assistive tools name every combo box by what it sets (its accessible name, or its buddy
// label's text) and read the chosen item as its value. Qt's own interface names a combo box by its
// current text on Linux, so a screen reader says "Original" where the user needs "Resolution".
// Called once, after the application is made, so that it takes precedence over Qt's.
void registerNamedComboBoxes();

} // namespace qv
