#include "ui/common/plain_text.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace qv {

QLabel* plainTextLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void showPlainTexts(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    // The box keeps no format of its own for the informative text; its label is the one that shows it.
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = box.findChild<QLabel*>(QLatin1String(name));
        if (label && label->text().contains(QChar(lineBreakMark)))
            label->setAccessibleName(withoutLineBreakMarks(label->text()));
    }
}

QString withoutLineBreakMarks(QString text) {
    return text.remove(QChar(lineBreakMark));
}

QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap) : text;
}

} // namespace qv
