#include "ui/common/destructive_question.h"

#include <QMessageBox>
#include <QPushButton>

namespace qv {

void guardDestructiveAnswers(QMessageBox& question, QPushButton* safeAnswer) {
    // A dialog's auto-default button takes Return whenever it has the focus; a destructive one
    // must not, so Return passes on to the dialog, which gives the default answer.
    for (QAbstractButton* button : question.buttons()) {
        if (question.buttonRole(button) != QMessageBox::DestructiveRole)
            continue;
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            push->setAutoDefault(false);
            push->setDefault(false);
        }
    }
    question.setDefaultButton(safeAnswer);
}

} // namespace qv
