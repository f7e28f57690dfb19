#pragma once

#include "ui/common/hex_color.h"

#include <QColor>
#include <QPixmap>
#include <QString>

class QLabel;
class QScrollArea;
class QWidget;

namespace qv {

// The sidebar's shared look: its colours, symbols and scrolling column; its text styles are
// the application's (ui/common/text_styles.h).

// Colours: AppColor (ui/common/hex_color.h), the accent for selected choices, and the named
// colours (ui/common/named_colors.h).
// The window background at an opacity, as the rest fill of choice buttons.
QColor sidebarWindowFill(const QWidget& widget, qreal opacity);

// How heavy a symbol is drawn, as the weights of a font.
enum class SymbolWeight { Regular, Semibold };

// One of the sidebar's symbols (resources/sidebar/<name>.svg) drawn `size` pixels square in
// `color`; the white parts of a symbol stay white. An unknown name gives an empty picture.
// Semibold outlines each shape in its colour, about as much heavier as a font's semibold.
QPixmap sidebarSymbol(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0,
                      SymbolWeight weight = SymbolWeight::Regular);

// A page title in the headline style, aligned left.
QLabel* makeSidebarTitle(QWidget* parent);
// A secondary, word-wrapped note.
QLabel* makeSidebarNote(QWidget* parent);
// A thin horizontal divider with 8 points of space above and below.
QWidget* makeSidebarDivider(QWidget* parent);

// The sidebar's scrolling column: vertical only, no frame, no background of its own, a
// scroll bar that shows only its handle and only while the content is taller than the column.
QScrollArea* makeSidebarScrollArea(QWidget* parent);

} // namespace qv
