#pragma once

#include <QString>

class QLabel;
class QMessageBox;
class QWidget;

namespace qv {

// Names, paths and typed text read as they stand: "<b>Corner</b>" keeps its brackets and
// "a &lt; b" its entity. A label or box left to guess would take either for markup.
QLabel* plainTextLabel(const QString& text = {}, QWidget* parent = nullptr);
// The box's text and its informative text, once that is set, as plain text; a screen reader
// reads a text wrapped with break marks as it stands, without them.
void showPlainTexts(QMessageBox& box);
// A line may break after a character followed by this mark (a zero-width space).
inline constexpr char16_t lineBreakMark = 0x200B;
// The text without the break marks, as a screen reader is to read it.
QString withoutLineBreakMarks(QString text);
// A tooltip that shows `text` as it stands (a tooltip has no format of its own to set).
QString plainToolTip(const QString& text);

} // namespace qv
