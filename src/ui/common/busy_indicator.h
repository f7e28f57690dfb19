#pragma once

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

namespace qv {

// A small turning arc shown while a request, an upload or a file operation is under way. It turns
// only while it is on screen and takes no clicks, so it can stand over a button.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Look {
        // The desktop's indeterminate circle: a faint ring with a short arc going round it.
        Ring,
        // A bare arc of 70 % of the circle from three o'clock, 3 points wide at a 24-point side,
        // turning once a second.
        OpenArc,
    };

    static constexpr int turnMilliseconds = 600;
    static constexpr int openArcTurnMilliseconds = 1000;
    // The side of an indicator at its regular size; callers scale it.
    static constexpr int regularSide = 20;

    explicit BusyIndicator(int side = 16, QWidget* parent = nullptr, Look look = Look::Ring);

    // The arc's colour; without one it takes the palette's secondary text colour.
    void setColor(const QColor& color);
    QColor color() const;
    Look look() const { return m_look; }

    bool isTurning() const { return m_turn.state() == QAbstractAnimation::Running; }
    // Degrees, clockwise from the arc's first position.
    double angle() const { return m_turn.currentValue().toDouble(); }
    QVariantAnimation& turn() { return m_turn; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Look m_look;
    QColor m_color;
    QVariantAnimation m_turn;
};

} // namespace qv
