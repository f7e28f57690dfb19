#pragma once

namespace qv {

// What a key does in a grid of cells with one focused cell.
struct GridKey {
    enum class Action { None, Move, Activate, Delete };
    Action action = Action::None;
    int focus = 0; // the focused cell after the key
};

// Arrows move the focus within the `count` cells (a move past an end stays put); Space, Return
// and Enter activate; Delete and Backspace ask to delete; other keys do nothing here. (The grid
// gets Space only where the editor leaves it: see keepOwnKey.)
GridKey gridKey(int key, int focus, int columns, int count);

} // namespace qv
