#include "ui/common/vertical_wheel_capture.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace qv {

std::optional<VerticalWheelCapture::Deltas> VerticalWheelCapture::sideways(QPoint angleDelta, QPoint pixelDelta) {
    if (angleDelta.x() != 0 || pixelDelta.x() != 0)
        return std::nullopt;
    if (angleDelta.y() == 0 && pixelDelta.y() == 0)
        return std::nullopt;
    return Deltas{QPoint(angleDelta.y(), 0), QPoint(pixelDelta.y(), 0)};
}

VerticalWheelCapture* VerticalWheelCapture::install(QAbstractScrollArea* area) {
    return new VerticalWheelCapture(area);
}

VerticalWheelCapture::VerticalWheelCapture(QAbstractScrollArea* area) : QObject(area), m_area(area) {
    area->viewport()->installEventFilter(this);
}

bool VerticalWheelCapture::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || watched != m_area->viewport())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() != Qt::NoModifier)
        return false;
    const auto turned = sideways(wheel->angleDelta(), wheel->pixelDelta());
    if (!turned)
        return false;
    QWheelEvent sidewaysEvent(wheel->position(), wheel->globalPosition(), turned->pixel, turned->angle,
                              wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                              wheel->source());
    QCoreApplication::sendEvent(m_area->horizontalScrollBar(), &sidewaysEvent);
    wheel->accept();
    return true;
}

} // namespace qv
