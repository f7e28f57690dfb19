#pragma once

#include "ui/sidebar/sidebar_style.h"

#include <QAbstractButton>
#include <QColor>
#include <optional>

namespace qv {

// A square button that shows one of the sidebar's symbols on a rounded fill (the tab buttons,
// the camera shapes). Its help text is its tooltip; it has no visible text.
class SymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        int boxSize = 32;
        int symbolSize = 20;
        QColor selectedFill;                // the fill of the selected button
        std::optional<QColor> selectedSymbol; // the symbol's colour when selected (else the text colour)
        std::optional<QColor> hoverFill;    // none: hovering changes nothing
        std::optional<qreal> restOpacity;   // window-coloured fill at rest; none: clear
        SymbolWeight selectedWeight = SymbolWeight::Regular; // the symbol's weight when selected
    };

    SymbolButton(const QString& symbol, const Look& look, QWidget* parent = nullptr);

    // The chosen one of a choice is checked by its owner alone: a click leaves the state to what
    // it sets.
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }

    QSize sizeHint() const override { return {m_look.boxSize, m_look.boxSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QString m_symbol;
    Look m_look;
};

} // namespace qv
