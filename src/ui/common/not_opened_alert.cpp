#include "ui/common/not_opened_alert.h"
#include "ui/common/plain_text.h"

#include "project/localized_text.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include <functional>

namespace qv {
namespace {

void showNotOpened(QWidget* parent, const std::function<void(QMessageBox&)>& describe) {
    auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvex"), QString(), QMessageBox::NoButton, parent);
    alert->setObjectName(QStringLiteral("notOpenedAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    describe(*alert);
    showPlainTexts(*alert);
    // Escape closes it as OK does: beside the copy button the box would find no button for it.
    alert->setEscapeButton(alert->addButton(localizedText("ok"), QMessageBox::AcceptRole));
    // It only tells: the window below stays usable (a quit, a close, the next export).
    alert->setWindowModality(Qt::NonModal);
    alert->show();
}

// The title, the message and under it what the user copies, wrapped to the alert and copied by
// the button.
void describeWithCopy(QMessageBox& alert, const char* title, const char* message, const QString& shown, const char* copyKey) {
    alert.setText(localizedText(title));
    alert.setInformativeText(localizedText(message) + QStringLiteral("\n\n") + wrappablePath(shown));
    addCopyButton(alert, shown, copyKey);
}

} // namespace

QString wrappablePath(const QString& path) {
    QString wrappable;
    wrappable.reserve(path.size() * 2);
    for (qsizetype i = 0; i < path.size(); ++i) {
        wrappable += path.at(i);
        // Never between the halves of a character outside the basic plane.
        if (!(path.at(i).isHighSurrogate() && i + 1 < path.size()))
            wrappable += QChar(lineBreakMark);
    }
    return wrappable;
}

void addCopyButton(QMessageBox& alert, const QString& text, const char* copyKey) {
    QPushButton* copy = alert.addButton(localizedText(copyKey), QMessageBox::ActionRole);
    QObject::connect(copy, &QPushButton::clicked, copy, [text] { QGuiApplication::clipboard()->setText(text); });
}

void describeNotOpened(QMessageBox& alert, const QString& path, DesktopOpener::Outcome outcome) {
    if (path.isEmpty()) {
        alert.setText(localizedText("sound_settings_not_opened_title"));
        alert.setInformativeText(localizedText("sound_settings_not_opened_message"));
        return;
    }
    const bool missing = outcome == DesktopOpener::Outcome::placeMissing;
    describeWithCopy(alert, missing ? "location_missing_title" : "location_not_opened_title",
                     missing ? "location_missing_message" : "location_not_opened_message", QDir::toNativeSeparators(path),
                     "copy_path");
}

void describeAddressNotOpened(QMessageBox& alert, const QUrl& address) {
    describeWithCopy(alert, "address_not_opened_title", "address_not_opened_message", address.toString(), "copy_address");
}

void revealOrShowPath(const QString& path, QWidget* parent) {
    DesktopOpener::reveal(path, parent, [path, parent](DesktopOpener::Outcome outcome) {
        if (outcome != DesktopOpener::Outcome::opened)
            showNotOpened(parent, [&](QMessageBox& alert) { describeNotOpened(alert, path, outcome); });
    });
}

void openAddressOrShowIt(const QUrl& address, QWidget* parent, DesktopOpener::Done answered) {
    DesktopOpener::openAddress(address, parent, [address, parent, answered](DesktopOpener::Outcome outcome) {
        if (outcome != DesktopOpener::Outcome::opened)
            showNotOpened(parent, [&](QMessageBox& alert) { describeAddressNotOpened(alert, address); });
        if (answered)
            answered(outcome);
    });
}

} // namespace qv
