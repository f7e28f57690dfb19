#include "ui/common/tab_order.h"

#include <QList>
#include <QWidget>

namespace qv {
namespace {

bool isTabStop(const QWidget& widget) {
    return widget.focusPolicy() & Qt::TabFocus;
}

} // namespace

void moveTabStopsAfter(QWidget& after, QWidget& part) {
    QWidget* window = part.window();
    QList<QWidget*> stops;
    for (QWidget* widget = window->nextInFocusChain(); widget && widget != window; widget = widget->nextInFocusChain())
        if ((widget == &part || part.isAncestorOf(widget)) && isTabStop(*widget))
            stops << widget;
    // Each goes after the one before it, the first after `after`.
    QWidget* previous = &after;
    for (QWidget* stop : std::as_const(stops)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

QWidget* tabStopBefore(QWidget& widget) {
    for (QWidget* before = widget.previousInFocusChain(); before && before != &widget;
         before = before->previousInFocusChain())
        if (before != widget.window() && !widget.isAncestorOf(before) && isTabStop(*before))
            return before;
    return nullptr;
}

} // namespace qv
