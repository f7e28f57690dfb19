#pragma once

#include <QApplication>
#include <QFileDialog>

namespace qv::test {

// The export's save dialog while it is shown, else null.
inline QFileDialog* openSavePanel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget);
            dialog && dialog->objectName() == QStringLiteral("exportSavePanel") && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace qv::test
