#pragma once

#include <QColor>
#include <QString>

class QFrame;
class QToolButton;
class QWidget;

namespace qv {

// The look shared by the timeline toolbar's controls.
namespace ToolbarStyle {
// Icons and readouts: a dark grey (white level 0.3).
inline const QColor controlColor(77, 77, 77);
} // namespace ToolbarStyle

// A plain 32 × 32 button with the symbol at `iconSize` points; it takes no keyboard focus.
QToolButton* makeToolbarButton(QWidget* parent, const QString& name, const QString& symbol, int iconSize);
// A rounded, lightly filled box that groups toolbar buttons.
QFrame* makeToolbarGroup(QWidget* parent, const QString& name);

} // namespace qv
