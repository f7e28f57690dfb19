// "Show in the file manager" on desktops that offer different openers: a desktop with gio only
// opens the folder with it, and one with nothing tells the user and shows the path to copy, in
// each language.
#include "ui/common/not_opened_alert.h"

#include "project/localization_tables.h"
#include "project/localized_text.h"
#include "support/test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

#include <gtest/gtest.h>

namespace qv {
namespace {

QMessageBox* notOpenedAlert(QWidget& parent) {
    return parent.findChild<QMessageBox*>(QStringLiteral("notOpenedAlert"));
}

TEST(NotOpenedAlert, ADesktopWithGioOnlyOpensTheFolderWithIt) {
    QTemporaryDir place;
    const QString file = place.filePath(QStringLiteral("Demo.mp4"));
    test::FakePrograms programs;
    programs.add(QStringLiteral("gio"), 0);
    QWidget window;
    revealOrShowPath(file, &window);
    ASSERT_TRUE(test::waitUntil([&] { return !programs.calls().isEmpty(); }));
    EXPECT_EQ(programs.calls(), QStringList{QStringLiteral("gio open ") + place.path()});
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(notOpenedAlert(window));
}

TEST(NotOpenedAlert, NothingToOpenThePlaceSaysSoAndShowsThePathToCopy) {
    QTemporaryDir place;
    const QString file = place.filePath(QStringLiteral("Demo.mp4"));
    const QString shownPath = QDir::toNativeSeparators(file);
    for (const char* language : {"en", "zh-Hans", "zh-Hant"}) {
        SCOPED_TRACE(language);
        LocalizationTables tables;
        tables.setTableName(QString::fromLatin1(language));
        QCoreApplication::installTranslator(&tables);
        test::FakePrograms nothing;
        QWidget window;
        revealOrShowPath(file, &window);
        QMessageBox* alert = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (alert = notOpenedAlert(window)) != nullptr; }));
        EXPECT_EQ(alert->text(), localizedText("location_not_opened_title"));
        // It tells and holds nothing: the window below still takes keys and clicks.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The path may break anywhere inside the alert; it reads as it is.
        const QString shown = alert->informativeText().remove(QChar(0x200B));
        EXPECT_TRUE(shown.startsWith(localizedText("location_not_opened_message"))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(shownPath)) << shown.toStdString();
        if (QString::fromLatin1(language) != LocalizationTables::english) {
            EXPECT_TRUE(test::latinWords(alert->text() + shown, {shownPath, QStringLiteral("Quorvex")}).isEmpty())
                << shown.toStdString();
        }
        // The button copies the path itself.
        QPushButton* copy = nullptr;
        for (QAbstractButton* button : alert->buttons())
            if (button->text() == localizedText("copy_path"))
                copy = qobject_cast<QPushButton*>(button);
        ASSERT_TRUE(copy);
        QGuiApplication::clipboard()->clear();
        copy->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), shownPath);
        // Escape closes it, as its OK does.
        QPointer<QMessageBox> closing = alert;
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent escape(type, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(alert, &escape);
        }
        EXPECT_TRUE(test::waitUntil([&] { return !closing; })) << "Escape left the note open";
        QCoreApplication::removeTranslator(&tables);
    }
}

// What did not open is told as it is: a folder that is not there is no missing file manager, and a
// page is told with its address to copy, in each language.
TEST(NotOpenedAlert, TellsAPlaceThatIsNotThereAndAPageWithNoBrowser) {
    QTemporaryDir place;
    const QString missingFile = place.filePath(QStringLiteral("gone/Demo.mp4"));
    const QUrl page(QStringLiteral("https://example.org/zh"));
    struct Case {
        const char* name;
        std::function<void(QWidget*)> ask;
        const char* title;
        const char* message;
        QString shown;
        const char* copyKey;
    };
    const Case cases[] = {
        {"a file in a folder that is not there", [&](QWidget* parent) { revealOrShowPath(missingFile, parent); },
         "location_missing_title", "location_missing_message", QDir::toNativeSeparators(missingFile), "copy_path"},
        {"a page on a desktop without a browser", [&](QWidget* parent) { openAddressOrShowIt(page, parent); },
         "address_not_opened_title", "address_not_opened_message", page.toString(), "copy_address"},
    };
    for (const Case& c : cases) {
        for (const char* language : {"en", "zh-Hans", "zh-Hant"}) {
            SCOPED_TRACE(std::string(c.name) + " in " + language);
            LocalizationTables tables;
            tables.setTableName(QString::fromLatin1(language));
            QCoreApplication::installTranslator(&tables);
            // A file manager that would open anything: a place that is not there never reaches it.
            test::FakePrograms programs;
            programs.add(QStringLiteral("nautilus"), 0);
            QWidget window;
            c.ask(&window);
            QMessageBox* alert = nullptr;
            ASSERT_TRUE(test::waitUntil([&] { return (alert = notOpenedAlert(window)) != nullptr; }));
            EXPECT_TRUE(programs.calls().isEmpty()) << programs.calls().join('\n').toStdString();
            EXPECT_EQ(alert->text(), localizedText(c.title));
            const QString informative = alert->informativeText().remove(QChar(0x200B));
            EXPECT_EQ(informative, localizedText(c.message) + QStringLiteral("\n\n") + c.shown);
            // A screen reader reads the text without the marks that let it wrap.
            auto* label = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            ASSERT_TRUE(label);
            EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), informative);
            if (QString::fromLatin1(language) != LocalizationTables::english) {
                EXPECT_TRUE(test::latinWords(alert->text() + informative, {c.shown, QStringLiteral("Quorvex")}).isEmpty())
                    << informative.toStdString();
            }
            QPushButton* copy = nullptr;
            for (QAbstractButton* button : alert->buttons())
                if (button->text() == localizedText(c.copyKey))
                    copy = qobject_cast<QPushButton*>(button);
            ASSERT_TRUE(copy);
            QGuiApplication::clipboard()->clear();
            copy->click();
            EXPECT_EQ(QGuiApplication::clipboard()->text(), c.shown);
            alert->close();
            QCoreApplication::removeTranslator(&tables);
        }
    }
}

} // namespace
} // namespace qv
