#include "ui/common/not_opened_alert.h"

#include "platform/system/desktop_opener.h"
#include "project/localized_text.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace qv {
namespace {

void showNotOpened(const QString& path, QWidget* parent) {
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvex"), QString(), QMessageBox::NoButton, parent);
    alert->setObjectName(QStringLiteral("notOpenedAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    describeNotOpened(*alert, path);
    // Escape closes it as OK does: beside Copy Path the box would find no button for it.
    alert->setEscapeButton(alert->addButton(localizedText("ok"), QMessageBox::AcceptRole));
    // It only tells: the window below stays usable (a quit, a close, the next export).
    alert->setWindowModality(Qt::NonModal);
    alert->show();
}

} // namespace

void describeNotOpened(QMessageBox& alert, const QString& path) {
    if (path.isEmpty()) {
        alert.setText(localizedText("sound_settings_not_opened_title"));
        alert.setInformativeText(localizedText("sound_settings_not_opened_message"));
        return;
    }
    const QString shown = QDir::toNativeSeparators(path);
    alert.setText(localizedText("location_not_opened_title"));
    alert.setInformativeText(localizedText("location_not_opened_message") + QStringLiteral("\n\n") + shown);
    // The path is read, selected and copied from the informative text.
    for (QLabel* label : alert.findChildren<QLabel*>())
        if (label->text() == alert.informativeText())
            label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* copy = alert.addButton(localizedText("copy_path"), QMessageBox::ActionRole);
    QObject::connect(copy, &QPushButton::clicked, copy, [shown] { QGuiApplication::clipboard()->setText(shown); });
}

void revealOrShowPath(const QString& path, QWidget* parent) {
    DesktopOpener::reveal(path, parent, [path, parent](bool opened) {
        if (!opened)
            showNotOpened(path, parent);
    });
}

} // namespace qv
