// A name keeps the form the user typed through rename, save and reopening (less an extension
// typed with it), and the recent projects list it by its folder; only the folder name changes where a folder name cannot
// hold it or another folder has it, and the rename dialog says so before the user confirms.
#include "base/isolated_text.h"
#include "project/app_language.h"
#include "project/file_path_manager.h"
#include "project/localized_text.h"
#include "project/project_info.h"
#include "shell/menu_manager.h"
#include "shell/recent_files_manager.h"
#include "shell/window_manager.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_title_bar.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/project_name_editor.h"

#include "export/export_fixture.h"
#include "support/accessibility_walk.h"
#include "support/readable_texts.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "support/x11_stacking.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

const QString rightToLeftName = QString::fromUtf8("عرض تجريبي");
const QString newProject = QString::fromUtf8("مشروع جديد");

class ProjectNamesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LanguageManager::shared().setSelectedLanguage(AppLanguage::English); }

    void SetUp() override {
        WindowManager::shared().setProjectWindowMaker(&EditorWindow::make);
        // As the application hands its saved projects to the recent ones.
        WindowManager::shared().setRecentFileHandler(
            [](const QString& projectDirectory) { RecentFilesManager::shared().addRecentFile(projectDirectory); });
        ProjectSettingsKeys::customRecordingDirectory.write(m_work.filePath(QStringLiteral("root")));
    }

    void TearDown() override {
        WindowManager& windows = WindowManager::shared();
        for (const QString& identifier : windows.identifiers())
            windows.closeWindow(identifier);
        QApplication::processEvents();
        WindowManager::shared().setRecentFileHandler({});
        ProjectSettingsKeys::customRecordingDirectory.reset();
    }

    // A new recording of a second, with a recording date of its own.
    QString makeRecording() {
        static int count = 0;
        const QString directory = test::makeExportFixtureProject(m_work.path(), {QSize(160, 90), 30, 1, false, false});
        auto info = readProjectInfo(directory);
        EXPECT_TRUE(info);
        info->recordingDate = QDateTime(QDate(2024, 7, 1), QTime(9, 0, 0), Qt::UTC).addSecs(++count);
        EXPECT_TRUE(writeProjectInfo(directory, *info));
        return directory;
    }

    static QPointer<EditorWindow> editorOf(const QString& directory) {
        QPointer<EditorWindow> window =
            qobject_cast<EditorWindow*>(WindowManager::shared().window(WindowManager::projectIdentifier(directory)));
        EXPECT_TRUE(window && waitUntil([&] { return window->loadState() == EditorWindow::LoadState::loaded; }, 60s));
        return window;
    }

    static QString titleBarText(EditorWindow& window) {
        return window.editorLayout()->titleBar().nameEditor().findChild<QLabel*>(QStringLiteral("projectNameLabel"))->text();
    }

    QTemporaryDir m_work;
};

bool extensionEndsTheLine(const QString& text) {
    return test::tailEndsTheLine(text, QLatin1Char('.') + projectPackageExtension, QApplication::font());
}

// The rename field is named for what it holds; the note on the folder is read with it while the
// note shows, and the dialog is as tall as what it shows, note or none.
TEST(RenameProjectDialogTest, TheFieldIsNamedAndTheNoteDescribesItWhileShown) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        const test::InterfaceLanguage shown(language);
        RenameProjectDialog dialog(QStringLiteral("Plain"), nullptr);
        dialog.show();
        ASSERT_TRUE(waitUntil([&] { return dialog.isVisible() && dialog.height() > 0; }));
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&dialog.field());
        EXPECT_EQ(field->text(QAccessible::Name), localizedText("项目名称"));
        const int plainHeight = dialog.height();
        const struct {
            const char* typed;
            bool noted;
        } steps[] = {{".hidden", true}, {"Plain again", false}, {"a/b", true}, {"", false}};
        for (const auto& step : steps) {
            SCOPED_TRACE(step.typed);
            dialog.field().setText(QString::fromUtf8(step.typed));
            QApplication::processEvents();
            ASSERT_EQ(dialog.folderNote().isVisible(), step.noted);
            EXPECT_EQ(field->text(QAccessible::Name), localizedText("项目名称"));
            const QString description = field->text(QAccessible::Description);
            if (step.noted) {
                EXPECT_EQ(description, dialog.folderNote().text());
                EXPECT_TRUE(waitUntil([&] { return dialog.height() > plainHeight; })) << dialog.height();
            } else {
                EXPECT_NE(description, dialog.folderNote().text());
                EXPECT_TRUE(waitUntil([&] { return dialog.height() == plainHeight; }))
                    << dialog.height() << " after " << plainHeight;
            }
        }
    }
}

TEST_F(ProjectNamesTest, NamesSurviveRenameSaveReopenAndTheRecentProjects) {
    // The title a window manager draws, with marks every title bar honours around a right-to-left name.
    const QString lrm(QChar(0x200E)), rle(QChar(0x202B)), pdf(QChar(0x202C));
    const QString rightToLeftTitle = lrm + rle + rightToLeftName + pdf + lrm + ".qvrx";
    const struct {
        QString typed;   // in the rename dialog
        QString name;    // the project's name that gives
        QString folder;  // the package folder the save makes
        bool folderNote; // the rename dialog names that folder before the user confirms
        QString title;   // the window's _NET_WM_NAME; empty: the name and ".qvrx"
    } cases[] = {
        {"Coming soon...", "Coming soon...", "Coming soon....qvrx", false},
        {"v1..2", "v1..2", "v1..2.qvrx", false},
        {".hidden", ".hidden", "-hidden.qvrx", true},
        {"a/b:c\\d", "a/b:c\\d", "a-b-c-d.qvrx", true},
        {QString(199, 'n'), QString(199, 'n'), QString(199, 'n') + ".qvrx", false},
        {QString(120, QChar(0x5F55)), QString(120, QChar(0x5F55)), QString(73, QChar(0x5F55)) + ".qvrx", true},
        {rightToLeftName, rightToLeftName, rightToLeftName + ".qvrx", false, rightToLeftTitle},
        {"<b>Bold</b> & Co", "<b>Bold</b> & Co", "<b>Bold<-b> & Co.qvrx", true},
        {"Plain", "Plain", "Plain.qvrx", false},
        // A typed extension is the extension.
        {"Demo.qvrx", "Demo", "Demo.qvrx", false},
        {" Talk.QVRX.qvrx ", "Talk", "Talk.qvrx", false},
        {newProject + ".qvrx", newProject, newProject + ".qvrx", false, lrm + rle + newProject + pdf + lrm + ".qvrx"},
        // The name of another project: its folder is numbered, as the dialog says beforehand.
        {"Renamed M1", "Renamed M1", "Renamed M1.qvrx", false},
        {"Renamed M1", "Renamed M1", "Renamed M1-2.qvrx", true},
    };
    MenuManager& menus = MenuManager::shared();
    menus.setupMainMenu();
    const QDir projects(FilePathManager::shared().projectsDirectory());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.left(24).toStdString());
        const QString title = c.title.isEmpty() ? c.name + ".qvrx" : c.title;
        const QString recording = makeRecording();
        WindowManager::shared().openProjectWindow(recording, std::nullopt);
        QPointer<EditorWindow> window = editorOf(recording);
        ASSERT_NE(window, nullptr);

        // Rename: the note names the folder while the entry is being typed.
        ProjectNameEditor& nameEditor = window->editorLayout()->titleBar().nameEditor();
        nameEditor.openDialog();
        RenameProjectDialog& dialog = *nameEditor.dialog();
        dialog.field().setText(c.typed);
        ASSERT_TRUE(waitUntil([&] { return !dialog.plannedFolder().isEmpty(); }));
        EXPECT_EQ(dialog.plannedFolder(), c.folder);
        QApplication::processEvents();
        EXPECT_EQ(dialog.folderNote().isVisible(), c.folderNote);
        if (c.folderNote) {
            const QLabel& note = dialog.folderNote();
            EXPECT_TRUE(note.text().remove(QChar(0x2068)).remove(QChar(0x2069)).contains(c.folder)) << note.text().toStdString();
            // The whole note shows, inside the dialog, once a window manager has let it grow.
            EXPECT_TRUE(waitUntil([&] { return note.height() >= note.heightForWidth(note.width()); }))
                << note.height() << " of " << note.heightForWidth(note.width());
            EXPECT_LE(note.geometry().bottom(), dialog.contentsRect().bottom());
            if (c.typed == ".hidden")
                test::saveScreenshot(dialog, QStringLiteral("rename_dialog_folder_note"));
            if (c.folder == "Renamed M1-2.qvrx")
                test::saveScreenshot(dialog, QStringLiteral("rename_dialog_taken_folder_note"));
        }
        dialog.accept();
        EXPECT_EQ(window->projectName(), c.name);
        EXPECT_TRUE(extensionEndsTheLine(window->windowTitle())) << window->windowTitle().toStdString();
        EXPECT_TRUE(extensionEndsTheLine(titleBarText(*window))) << titleBarText(*window).toStdString();
        EXPECT_TRUE(window->windowTitle().contains(c.name));
        EXPECT_TRUE(waitUntil([&] { return test::windowNameOnDisplay(*window) == title; }))
            << test::windowNameOnDisplay(*window).toStdString();
        if (c.typed == rightToLeftName)
            test::saveScreenshot(window->editorLayout()->titleBar(), QStringLiteral("title_bar_right_to_left_name"));

        // Save.
        window->requestClose();
        ASSERT_NE(window->exitConfirmation(), nullptr);
        window->exitConfirmation()->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
        ASSERT_TRUE(waitUntil([&] { return window.isNull(); }, 30s));
        const QString package = projects.filePath(c.folder);
        ASSERT_TRUE(QFileInfo::exists(package + "/project.json")) << projects.entryList().join(", ").toStdString();
        EXPECT_EQ(readProjectInfo(package)->name, c.name);

        // Open Recent lists the project by its folder, and opens it under the name as typed.
        const QString listed = QFileInfo(c.folder).completeBaseName();
        const RecentFile& latest = RecentFilesManager::shared().recentFiles().first();
        EXPECT_EQ(latest.url, QUrl::fromLocalFile(package));
        EXPECT_EQ(latest.name, listed);
        menus.updateRecentFilesMenu();
        QAction* item = menus.recentFilesMenu()->actions().value(0);
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->data().toString(), package);
        const QString shown = item->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (const qsizetype ellipsis = shown.indexOf(QChar(0x2026)); ellipsis >= 0) {
            EXPECT_TRUE(listed.startsWith(shown.left(ellipsis))) << shown.toStdString();
            EXPECT_TRUE(listed.endsWith(shown.mid(ellipsis + 1))) << shown.toStdString();
        } else {
            EXPECT_EQ(shown, listed);
        }
        const QByteArray stored = [&] {
            QFile file(package + "/project.json");
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        item->trigger();
        ASSERT_TRUE(waitUntil([&] { return WindowManager::shared().hasWindow(WindowManager::projectIdentifier(package)); },
                              30s));
        QPointer<EditorWindow> reopened = editorOf(package);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->projectName(), c.name);
        EXPECT_EQ(reopened->windowTitle(), title);
        EXPECT_TRUE(waitUntil([&] { return test::windowNameOnDisplay(*reopened) == title; }));
        EXPECT_TRUE(extensionEndsTheLine(reopened->windowTitle())) << reopened->windowTitle().toStdString();
        EXPECT_TRUE(extensionEndsTheLine(titleBarText(*reopened))) << titleBarText(*reopened).toStdString();
        QFile file(package + "/project.json");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), stored);
        EXPECT_EQ(RecentFilesManager::shared().recentFiles().first().name, listed);
        reopened->markForceClosed();
        reopened->close();
        ASSERT_TRUE(waitUntil([&] { return reopened.isNull(); }, 10s));
    }

    // The two projects of one name are told apart by their folders in Open Recent, the File
    // menu's and the tray's alike: their folders are their names there.
    menus.updateRecentFilesMenu();
    QStringList sameName;
    for (QAction* item : menus.recentFilesMenu()->actions())
        if (item->text().startsWith(QStringLiteral("Renamed M1")))
            sameName << item->text();
    EXPECT_EQ(sameName, (QStringList{"Renamed M1-2", "Renamed M1"}));
    // Where the folders they lie in share their names too, as many folders are told as set each
    // apart from the others of its name.
    for (const char* place : {"a/projects/Alpha.qvrx", "b/projects/Alpha.qvrx", "b/Alpha.qvrx"}) {
        ASSERT_TRUE(QDir().mkpath(m_work.filePath(QString::fromUtf8(place))));
        RecentFilesManager::shared().addRecentFile(m_work.filePath(QString::fromUtf8(place)));
    }
    menus.updateRecentFilesMenu();
    QStringList alphas;
    for (QAction* item : menus.recentFilesMenu()->actions()) {
        QString text = item->text();
        text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; }); // the direction marks
        if (text.contains(QStringLiteral("Alpha")))
            alphas << text;
    }
    EXPECT_EQ(alphas, (QStringList{"Alpha — b", "Alpha — b/projects", "Alpha — a/projects"}));
    menus.setupStatusBarIcon();
    ASSERT_NE(menus.statusMenu(), nullptr);
    EXPECT_TRUE(menus.statusMenu()->actions().contains(menus.recentFilesMenu()->menuAction()));
}

// A name another project is shown under is told before the user confirms, though no folder has
// it: an open editor's name not yet saved to its folder (as after a rename whose folder could not
// move), or a recent project's. A name no other project shows is not.
TEST_F(ProjectNamesTest, ANameAnotherProjectShowsIsToldBeforeConfirming) {
    const auto restore = qScopeGuard([] { LanguageManager::shared().setSelectedLanguage(AppLanguage::English); });
    const QString other = makeRecording();
    WindowManager::shared().openProjectWindow(other, std::nullopt);
    QPointer<EditorWindow> otherWindow = editorOf(other);
    ASSERT_NE(otherWindow, nullptr);
    ProjectNameEditor& otherNames = otherWindow->editorLayout()->titleBar().nameEditor();
    otherNames.openDialog();
    otherNames.dialog()->field().setText(QStringLiteral("Demo One"));
    otherNames.dialog()->accept();
    ASSERT_EQ(otherWindow->projectName(), QStringLiteral("Demo One"));
    // A recent project away from "projects", listed by its folder's name.
    const QString listed = m_work.filePath(QStringLiteral("elsewhere/Demo Two.qvrx"));
    ASSERT_TRUE(QDir().mkpath(listed));
    RecentFilesManager::shared().addRecentFile(listed);

    const QString recording = makeRecording();
    WindowManager::shared().openProjectWindow(recording, std::nullopt);
    QPointer<EditorWindow> window = editorOf(recording);
    ASSERT_NE(window, nullptr);
    const struct {
        QString typed;
        bool told;
    } cases[] = {{"Demo One", true}, {"Demo Two", true}, {"Demo Three", false}, {"demo one", false}};
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Chinese}) {
        LanguageManager::shared().setSelectedLanguage(language);
        QApplication::processEvents();
        for (const auto& c : cases) {
            SCOPED_TRACE(rawValue(language).toStdString() + ": " + c.typed.toStdString());
            ProjectNameEditor& names = window->editorLayout()->titleBar().nameEditor();
            names.openDialog();
            RenameProjectDialog& dialog = *names.dialog();
            dialog.field().setText(c.typed);
            // No folder has the name: the folder is named as typed.
            ASSERT_TRUE(waitUntil([&] { return !dialog.plannedFolder().isEmpty(); }));
            EXPECT_EQ(dialog.plannedFolder(), c.typed + ".qvrx");
            QApplication::processEvents();
            EXPECT_EQ(dialog.folderNote().isVisible(), c.told);
            if (c.told) {
                const QString note = dialog.folderNote().text();
                EXPECT_EQ(note, localizedFormat("rename_name_in_use_note", {isolatedText(c.typed)}));
                if (language == AppLanguage::Chinese) {
                    EXPECT_TRUE(test::latinWords(note, {c.typed}).isEmpty()) << note.toStdString();
                }
            }
            dialog.reject();
            QApplication::processEvents();
        }
    }
    otherWindow->markForceClosed();
    otherWindow->close();
}

} // namespace
} // namespace qv
