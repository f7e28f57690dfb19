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
// The buttons' symbols, the transport's and the zoom's alike: set in the 16 px semibold font
// at the large symbol scale, drawn this many pixels square.
inline constexpr int buttonSymbolSize = 16;
} // namespace ToolbarStyle

// A plain 32 × 32 button with the symbol at the toolbar's button size. Tab reaches it (the
// style rings it then); a click leaves the keyboard focus where it was. Its owner names it.
QToolButton* makeToolbarButton(QWidget* parent, const QString& name, const QString& symbol);
// A rounded, lightly filled box that groups toolbar buttons.
QFrame* makeToolbarGroup(QWidget* parent, const QString& name);

} // namespace qv
