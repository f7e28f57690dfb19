#pragma once

#include <QString>

class QLabel;
class QMessageBox;
class QWidget;

namespace qv {

// Names, paths and typed text read as they stand: "<b>Corner</b>" keeps its brackets and
// "a &lt; b" its entity. A label or box left to guess would take either for markup.
QLabel* plainTextLabel(const QString& text = {}, QWidget* parent = nullptr);
// The box's text and its informative text, once that is set, as plain text.
void showPlainTexts(QMessageBox& box);
// A tooltip that shows `text` as it stands (a tooltip has no format of its own to set).
QString plainToolTip(const QString& text);

} // namespace qv
