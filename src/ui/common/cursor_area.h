#pragma once

#include <QCursor>
#include <QWidget>

namespace qv {

// Gives a widget a pointer of its own without touching the widget: a transparent overlay that
// follows the widget's size and wears `cursor` (the arrow until set). With hit testing allowed
// the overlay takes the pointer (and its clicks) over the widget; without it, clicks and the
// pointer reach the widget beneath. The overlay never takes keyboard focus.
class CursorArea : public QWidget {
    Q_OBJECT

public:
    CursorArea(QWidget* content, const QCursor& cursor, bool allowHitTesting);

    QCursor areaCursor() const { return cursor(); }
    void setAreaCursor(const QCursor& cursor);
    bool allowsHitTesting() const { return !testAttribute(Qt::WA_TransparentForMouseEvents); }
    void setAllowHitTesting(bool allow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override {}
};

} // namespace qv
