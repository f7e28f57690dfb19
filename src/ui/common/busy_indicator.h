#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace qv {

// A small turning arc shown while a request or an upload is under way. It turns only while it
// is on screen.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int turnMilliseconds = 600;
    // The side of an indicator at its regular size; callers scale it.
    static constexpr int regularSide = 20;

    explicit BusyIndicator(int side = 16, QWidget* parent = nullptr);

    bool isTurning() const { return m_turn.state() == QAbstractAnimation::Running; }
    // Degrees, clockwise from the arc's first position.
    double angle() const { return m_turn.currentValue().toDouble(); }
    QVariantAnimation& turn() { return m_turn; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_turn;
};

} // namespace qv
