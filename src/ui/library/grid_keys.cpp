#include "ui/library/grid_keys.h"

#include <Qt>

namespace qv {

GridKey gridKey(int key, int focus, int columns, int count) {
    int next = focus;
    switch (key) {
    case Qt::Key_Left: next -= 1; break;
    case Qt::Key_Right: next += 1; break;
    case Qt::Key_Up: next -= columns; break;
    case Qt::Key_Down: next += columns; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: return {GridKey::Action::Activate, focus};
    case Qt::Key_Delete:
    case Qt::Key_Backspace: return {GridKey::Action::Delete, focus};
    default: return {GridKey::Action::None, focus};
    }
    return {GridKey::Action::Move, next >= 0 && next < count ? next : focus};
}

} // namespace qv
