#include "ui/common/vertical_wheel_capture.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDebug>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdio>

namespace qv {

std::optional<VerticalWheelCapture::Deltas> VerticalWheelCapture::sideways(QPoint angleDelta, QPoint pixelDelta) {
    if (angleDelta.x() != 0 || pixelDelta.x() != 0)
        return std::nullopt;
    if (angleDelta.y() == 0 && pixelDelta.y() == 0)
        return std::nullopt;
    return Deltas{QPointF(angleDelta.y() / 10.0, 0), QPointF(pixelDelta.y() / 10.0, 0)};
}

VerticalWheelCapture* VerticalWheelCapture::install(QAbstractScrollArea* area) {
    return new VerticalWheelCapture(area);
}

VerticalWheelCapture::VerticalWheelCapture(QAbstractScrollArea* area) : QObject(area), m_area(area) {
    area->viewport()->installEventFilter(this);
    area->installEventFilter(this);
}

void VerticalWheelCapture::noteWindow() {
    QWidget* window = m_area->window();
    if (window == m_window)
        return;
    m_window = window;
    QString description;
    QDebug(&description).nospace().noquote() << window;
    const QWidget* focus = window->focusWidget();
    const bool focused = focus && (focus == m_area || focus == m_area->viewport());
    std::printf("View moved to window: %s\nIs first responder: %s\n", qPrintable(description),
                focused ? "true" : "false");
    std::fflush(stdout);
}

bool VerticalWheelCapture::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area && event->type() == QEvent::Show) {
        noteWindow();
        return false;
    }
    if (event->type() != QEvent::Wheel || watched != m_area->viewport())
        return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() != Qt::NoModifier)
        return false;
    const auto turned = sideways(wheel->angleDelta(), wheel->pixelDelta());
    if (!turned)
        return false;
    // Whole units go on now; a fine wheel's small steps add up (counted exactly, in the wheel's
    // own units, so ten steps of 12 are one of 120).
    const auto tenths = [](int& rest, int step) {
        rest += step;
        const int units = rest / 10;
        rest -= units * 10;
        return units;
    };
    const QPoint angle(tenths(m_angleRest, wheel->angleDelta().y()), 0);
    const QPoint pixel(tenths(m_pixelRest, wheel->pixelDelta().y()), 0);
    wheel->accept();
    if (angle.isNull() && pixel.isNull())
        return true;
    QWheelEvent sidewaysEvent(wheel->position(), wheel->globalPosition(), pixel, angle, wheel->buttons(),
                              wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(m_area->horizontalScrollBar(), &sidewaysEvent);
    return true;
}

} // namespace qv
