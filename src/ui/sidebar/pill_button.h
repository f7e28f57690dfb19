#pragma once

#include <QAbstractButton>
#include <QColor>

namespace qv {

// A text choice on a rounded, filled background (kind, mode and tab choices, the back and the
// reset controls): the selected one is tinted with the accent colour, a hovered one grey, the
// others lie on a faint window-coloured fill. An optional symbol stands before the text.
class PillButton : public QAbstractButton {
    Q_OBJECT
    // The side of the symbol before the text; 0 without one.
    Q_PROPERTY(int symbolSize READ symbolSize)

public:
    explicit PillButton(QWidget* parent = nullptr);

    // The chosen one of a choice is checked by its owner alone: a click leaves the state to what
    // it sets.
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    void setAccentColor(const QColor& color);
    // Space between the text and the edge, in points.
    void setPadding(int horizontal, int vertical);
    void setCornerRadius(qreal radius);
    // Opacity of the window-coloured fill while neither selected nor hovered.
    void setRestOpacity(qreal opacity);
    // No grey fill on hover (the reset control).
    void setHoverHighlight(bool enabled);
    void setSymbol(const QString& name, int size);
    int symbolSize() const { return m_symbol.isEmpty() ? 0 : m_symbolSize; }

    QSize sizeHint() const override;
    // Room for a few letters: a button squeezed below its text elides it.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QColor m_accent;
    int m_paddingH = 6;
    int m_paddingV = 6;
    qreal m_radius = 8;
    qreal m_restOpacity = 0.5;
    bool m_hoverHighlight = true;
    QString m_symbol;
    int m_symbolSize = 12;
};

} // namespace qv
