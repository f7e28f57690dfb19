#include "ui/common/focused_wheel.h"

#include <QEvent>
#include <QWidget>

namespace qv {
namespace {

class FocusedWheel : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
            return false;
        // Skipped here and left unaccepted, the wheel goes on to the control's parents.
        event->ignore();
        return true;
    }
};

} // namespace

void takeWheelOnlyWhenFocused(QWidget& control) {
    static FocusedWheel filter;
    if (control.focusPolicy() == Qt::WheelFocus)
        control.setFocusPolicy(Qt::StrongFocus);
    control.installEventFilter(&filter);
}

} // namespace qv
