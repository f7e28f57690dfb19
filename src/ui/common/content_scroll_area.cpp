#include "ui/common/content_scroll_area.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace qv {

ContentScrollArea::ContentScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("contentScrollArea"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The window's own background shows through, as it did behind the content.
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setWidget(content);
    // Qt shows and hides the bar's holder, not the bar.
    verticalScrollBar()->parentWidget()->installEventFilter(this);
}

QSize ContentScrollArea::contentMinimum() const {
    // As a layout reads a widget's minimum: the one set on it, else the one it asks for.
    return widget() ? QLayout::closestAcceptableSize(widget(), QSize(0, 0)) : QSize(0, 0);
}

QSize ContentScrollArea::minimumSizeHint() const {
    return contentMinimum();
}

QSize ContentScrollArea::sizeHint() const {
    const QSize hint = widget() ? widget()->sizeHint() : QSize();
    return hint.isValid() ? hint.expandedTo(contentMinimum()) : contentMinimum();
}

bool ContentScrollArea::event(QEvent* event) {
    // The content's needs changed: the window's layout reads them through this area.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::event(event);
}

bool ContentScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar()->parentWidget() &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        fitWindowToBar();
    return QScrollArea::eventFilter(watched, event);
}

void ContentScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Qt decides the bars for the new size on a later turn. Decided now, a window being shown maps
    // at the width it keeps: widened once mapped, it would be resized while its manager frames it,
    // at the place Qt last heard of (the screen's corner as the manager reparents it), and stay there.
    QEvent decideBars(QEvent::LayoutRequest);
    QScrollArea::event(&decideBars);
    fitWindowToBar();
}

void ContentScrollArea::fitWindowToBar() {
    QWidget* top = window();
    if (!top || top == this || top->minimumWidth() != top->maximumWidth())
        return;
    const bool barShown = !verticalScrollBar()->parentWidget()->isHidden();
    const int bar = verticalScrollBar()->sizeHint().width();
    // Only the width the content lacks beside the bar.
    const int unwidened = width() - m_widened;
    const int wanted = barShown ? std::clamp(contentMinimum().width() - (unwidened - bar), 0, bar) : 0;
    if (wanted == m_widened)
        return;
    const int windowWidth = top->width() - m_widened + wanted;
    const int frame = top->frameGeometry().width() - top->geometry().width();
    if (wanted > m_widened && top->screen() && windowWidth + frame > top->screen()->availableGeometry().width())
        return;
    m_widened = wanted;
    top->setFixedWidth(windowWidth);
}

} // namespace qv
