#include "ui/common/cursor_area.h"

#include <QEvent>

namespace qv {

CursorArea::CursorArea(QWidget* content, const QCursor& cursor, bool allowHitTesting) : QWidget(content) {
    setObjectName(QStringLiteral("cursorArea"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(cursor);
    setAllowHitTesting(allowHitTesting);
    setGeometry(content->rect());
    content->installEventFilter(this);
    raise();
    show();
}

void CursorArea::setAreaCursor(const QCursor& cursor) {
    setCursor(cursor);
}

void CursorArea::setAllowHitTesting(bool allow) {
    setAttribute(Qt::WA_TransparentForMouseEvents, !allow);
}

bool CursorArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    return false;
}

} // namespace qv
