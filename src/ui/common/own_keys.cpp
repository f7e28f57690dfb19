#include "ui/common/own_keys.h"

#include <QKeyEvent>

namespace qv {

bool keepOwnKey(QEvent* event, const std::function<bool(int key)>& answers) {
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Space || !answers(key))
        return false;
    event->accept();
    return true;
}

} // namespace qv
