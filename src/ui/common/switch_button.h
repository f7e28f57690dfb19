#pragma once

#include <QAbstractButton>

namespace qv {

// An on/off switch drawn as a sliding knob in a rounded track, accent-coloured while on.
// A click only asks for the other state (clicked(bool)); the owner decides and sets the
// shown state back with setChecked.
class SwitchButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {38, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv
