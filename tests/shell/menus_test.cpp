#include "shell/menu_manager.h"
#include "shell/interrupted_recordings.h"
#include "shell/project_opener.h"
#include "shell/recent_files_manager.h"

#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "project/project_deletion.h"
#include "project/log_capture.h"
#include "project/localization_tables.h"
#include "project/project_info.h"
#include "support/screenshots.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace qv;
using namespace std::chrono_literals;

namespace {

// The visible top-level window of type T, once one shows (none at the deadline).
template <typename T>
T* waitForShown(std::chrono::milliseconds timeout = 5s) {
    T* shown = nullptr;
    test::waitUntil(
        [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<T*>(window); found && found->isVisible())
                    shown = found;
            return shown != nullptr;
        },
        timeout);
    return shown;
}

class RecentFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsKeys::recentFiles.reset();
        SettingsKeys::maxRecentFilesCount.reset();
    }
    QString project(int number, bool create = true) {
        const QString path = root.filePath(QStringLiteral("Project %1.qvrx").arg(number));
        if (create)
            QDir().mkpath(path);
        return path;
    }
    QStringList names(const QList<RecentFile>& files) {
        QStringList result;
        for (const RecentFile& file : files)
            result << file.name;
        return result;
    }
    QTemporaryDir root;
};

TEST_F(RecentFilesTest, NewestFirstWithoutDuplicatesAndAtMostTen) {
    RecentFilesManager recent;
    for (int i = 1; i <= 11; ++i)
        recent.addRecentFile(project(i));
    ASSERT_EQ(recent.recentFiles().size(), 10);
    EXPECT_EQ(recent.recentFiles().first().name, QStringLiteral("Project 11"));
    EXPECT_EQ(recent.recentFiles().last().name, QStringLiteral("Project 2")); // the oldest fell off

    const QString firstId = recent.recentFiles()[4].id;
    recent.addRecentFile(project(7));
    EXPECT_EQ(recent.recentFiles().size(), 10);
    EXPECT_EQ(recent.recentFiles().first().name, QStringLiteral("Project 7"));
    EXPECT_NE(recent.recentFiles().first().id, firstId);
    EXPECT_EQ(names(recent.recentFiles()).count(QStringLiteral("Project 7")), 1);

    // Stored with all four keys, read back the same by a new manager.
    const QList<QJsonObject> stored = SettingsKeys::recentFiles.read();
    ASSERT_EQ(stored.size(), 10);
    EXPECT_EQ(stored[0].keys(), (QStringList{"id", "lastOpenTime", "name", "url"}));
    EXPECT_EQ(stored[0].value("id").toString().size(), 36);
    EXPECT_EQ(stored[0].value("id").toString(), stored[0].value("id").toString().toUpper());
    RecentFilesManager reloaded;
    EXPECT_EQ(names(reloaded.recentFiles()), names(recent.recentFiles()));
    EXPECT_EQ(reloaded.recentFiles()[0].lastOpenTime.toSecsSinceEpoch(),
              recent.recentFiles()[0].lastOpenTime.toSecsSinceEpoch());
}

TEST_F(RecentFilesTest, UnreadableStoredEntriesAreSkipped) {
    RecentFile good{QStringLiteral("6F1B2C3D-0000-4000-8000-000000000001"), QUrl::fromLocalFile(project(1)),
                    QStringLiteral("Project 1"), QDateTime::currentDateTimeUtc()};
    QJsonObject missingName = good.toJson();
    missingName.remove(QStringLiteral("name"));
    QJsonObject notAFile = good.toJson();
    notAFile.insert(QStringLiteral("url"), QStringLiteral("https://example.org/x.qvrx"));
    SettingsKeys::recentFiles.write({missingName, good.toJson(), notAFile});
    RecentFilesManager recent;
    ASSERT_EQ(recent.recentFiles().size(), 1);
    EXPECT_EQ(recent.recentFiles()[0].name, QStringLiteral("Project 1"));
}

// An entry is named by its folder without the extension, not by the name its project.json
// keeps: that name may hold what a folder name cannot, or be another folder's too.
TEST_F(RecentFilesTest, EntriesAreNamedByTheirFolder) {
    struct Case {
        QString folder;
        QString kept; // the name in project.json
        QString name;
    };
    const Case cases[] = {{"Demo-2.qvrx", "Demo", "Demo-2"},
                          {"A-B.qvrx", "A/B", "A-B"},
                          {"Trip.Rome.qvrx", "Holiday", "Trip.Rome"},
                          {"Renamed.qvrx", "Original", "Renamed"}};
    RecentFilesManager recent;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString path = root.filePath(c.folder);
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_TRUE(writeProjectInfo(path, makeNewProjectInfo(c.kept, QDateTime::currentDateTime())));
        recent.addRecentFile(path);
        EXPECT_EQ(recent.recentFiles().first().name, c.name);
    }
}

class MenusTest : public RecentFilesTest {
protected:
    QStringList recentMenuTexts() {
        QStringList texts;
        for (QAction* action : menus.recentFilesMenu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        return texts;
    }
    MenuManager menus;
};

TEST_F(MenusTest, RecentFilesSubmenuFollowsTheListAndItsLimit) {
    menus.setupMainMenu();
    RecentFilesManager& recent = RecentFilesManager::shared();
    recent.clear();
    EXPECT_EQ(recentMenuTexts(), QStringList{QStringLiteral("no_recent_files")});
    EXPECT_FALSE(menus.recentFilesMenu()->actions()[0]->isEnabled());

    for (int i = 1; i <= 10; ++i)
        recent.addRecentFile(project(i));
    QStringList expected;
    for (int i = 10; i >= 1; --i)
        expected << QStringLiteral("Project %1").arg(i);
    const QStringList clearRow{QStringLiteral("--"), QStringLiteral("clear_menu")};
    EXPECT_EQ(recentMenuTexts(), expected + clearRow);
    const QList<QAction*> items = menus.recentFilesMenu()->actions();
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
    EXPECT_EQ(items[8]->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_9));
    EXPECT_TRUE(items[9]->shortcut().isEmpty());

    struct Case {
        int maximum;
        int entries;
    };
    for (const Case c : {Case{3, 3}, Case{0, 0}}) {
        SettingsKeys::maxRecentFilesCount.write(c.maximum);
        menus.updateRecentFilesMenu();
        EXPECT_EQ(recentMenuTexts(), expected.mid(0, c.entries) + clearRow);
    }
    SettingsKeys::maxRecentFilesCount.reset();

    // A project out of reach is not shown but stays stored.
    QDir(project(10)).removeRecursively();
    menus.updateRecentFilesMenu();
    EXPECT_EQ(recentMenuTexts().first(), QStringLiteral("Project 9"));
    EXPECT_EQ(recent.recentFiles().size(), 10);

    // Clearing empties the stored list and the submenu.
    menus.handleClearRecentFilesAction();
    ASSERT_TRUE(test::waitUntil([&] { return recent.recentFiles().isEmpty(); }));
    EXPECT_TRUE(SettingsKeys::recentFiles.read().isEmpty());
    EXPECT_EQ(recentMenuTexts(), QStringList{QStringLiteral("no_recent_files")});
}

// A long name (an emoji and 190 letters) is shortened in its middle, by whole characters, so the
// submenu stays a sensible width beside its parent; "&" in a name is shown, not taken for the
// mark of a shortcut letter.
TEST_F(MenusTest, OpenRecentShortensLongNamesInTheirMiddle) {
    menus.setupMainMenu();
    RecentFilesManager& recent = RecentFilesManager::shared();
    recent.clear();
    const QString emoji = QString::fromUtf8("🎬");
    QString longName = emoji;
    for (int i = 0; i < 190; ++i)
        longName += QChar(u'a' + i % 26);
    for (const QString& name : {longName, QStringLiteral("Tom & Jerry")}) {
        const QString path = root.filePath(name + QStringLiteral(".qvrx"));
        ASSERT_TRUE(QDir().mkpath(path));
        recent.addRecentFile(path);
    }
    menus.updateRecentFilesMenu();
    const QStringList texts = recentMenuTexts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("Tom && Jerry"));
    const QString shown = texts[1];
    const qsizetype ellipsis = shown.indexOf(QChar(0x2026));
    ASSERT_GT(ellipsis, 0) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(emoji) && longName.startsWith(shown.left(ellipsis))) << shown.toStdString();
    EXPECT_TRUE(longName.endsWith(shown.mid(ellipsis + 1)) && shown.size() > ellipsis + 1) << shown.toStdString();

    QMenu& submenu = *menus.recentFilesMenu();
    submenu.popup(QPoint(60, 60));
    ASSERT_TRUE(test::waitUntil([&] { return submenu.isVisible(); }));
    EXPECT_LE(submenu.width(), 480);
    submenu.hide();
}

// Projects of one name are told apart as editors tell documents of one name apart: each carries
// the name of the folder it lies in, and the folders above it where another of that name lies in
// a folder of that name too. A name of its own is shown alone, whatever name its project.json keeps.
TEST_F(MenusTest, OpenRecentTellsProjectsOfOneNameApart) {
    LocalizationTables english;
    english.setTableName(QStringLiteral("en"));
    QCoreApplication::installTranslator(&english);
    menus.setupMainMenu();
    RecentFilesManager& recent = RecentFilesManager::shared();
    recent.clear();
    // The folder that holds them all, where it takes that one too.
    const QString top = QFileInfo(root.path()).fileName();
    struct Shown {
        QString folder;
        QString title;
    };
    // Oldest first; every project.json keeps the name "Demo" or "Other". Where the nearest
    // folders share their names, as many folders as set each apart.
    const Shown shown[] = {{"a/Demo.qvrx", "Demo — " + top + "/a"},
                           {"b/Demo.qvrx", "Demo — b"},
                           {"a/Demo-2.qvrx", "Demo-2"},
                           {"a/Other.qvrx", "Other"},
                           {"x/a/Demo.qvrx", "Demo — x/a"}};
    for (const Shown& entry : shown) {
        const QString path = root.filePath(entry.folder);
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_TRUE(writeProjectInfo(path, makeNewProjectInfo(QFileInfo(path).baseName().section('-', 0, 0),
                                                             QDateTime::currentDateTime())));
        recent.addRecentFile(path);
    }
    menus.updateRecentFilesMenu();
    const QStringList texts = recentMenuTexts();
    const qsizetype count = std::size(shown);
    ASSERT_EQ(texts.size(), count + 2);
    for (qsizetype i = 0; i < count; ++i)
        EXPECT_EQ(texts[i], shown[count - 1 - i].title);
    QCoreApplication::removeTranslator(&english);
}

// Each project's path shows as its item's tool tip, in the File menu's Open Recent as in the
// tray's.
TEST_F(MenusTest, OpenRecentShowsEachProjectsPathAsItsToolTip) {
    RecentFilesManager& recent = RecentFilesManager::shared();
    recent.clear();
    recent.addRecentFile(project(1));
    recent.addRecentFile(project(2));
    menus.setupMainMenu();
    menus.setupStatusBarIcon();
    menus.updateRecentFilesMenu();
    QMenu& submenu = *menus.recentFilesMenu();
    struct Case {
        const char* route;
        QMenu* parent;
    };
    const Case cases[] = {{"File", menus.fileMenu()}, {"tray", menus.statusMenu()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.route);
        const QList<QAction*> parentItems = c.parent->actions();
        const auto opener = std::find_if(parentItems.cbegin(), parentItems.cend(),
                                         [&](QAction* action) { return action->menu() == &submenu; });
        ASSERT_NE(opener, parentItems.cend());
        c.parent->popup(QPoint(40, 40));
        ASSERT_TRUE(test::waitUntil([&] { return c.parent->isVisible(); }));
        c.parent->setActiveAction(*opener);
        ASSERT_TRUE(test::waitUntil([&] { return submenu.isVisible(); }));
        for (const int number : {2, 1}) {
            QAction* item = submenu.actions()[2 - number];
            const QPoint at = submenu.actionGeometry(item).center();
            QHelpEvent hover(QEvent::ToolTip, at, submenu.mapToGlobal(at));
            QApplication::sendEvent(&submenu, &hover);
            EXPECT_TRUE(test::waitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == project(number, false); }))
                << "shown: " << QToolTip::text().toStdString();
        }
        QToolTip::hideText();
        c.parent->hide();
        ASSERT_TRUE(test::waitUntil([&] { return !submenu.isVisible(); }));
    }
    recent.clear();
}

// A project we delete gives its place to projects that exist: the submenu then shows the newest
// that do. One only out of reach (an unmounted disk) stays stored and comes back with its disk.
TEST_F(MenusTest, ProjectsWeDeleteGiveTheirPlacesToProjectsThatExist) {
    menus.setupMainMenu();
    RecentFilesManager& recent = RecentFilesManager::shared();
    const auto upTo = [](int last) {
        QStringList steps;
        for (int i = 1; i <= last; ++i)
            steps << QStringLiteral("+%1").arg(i);
        return steps;
    };
    struct Case {
        const char* name;
        QStringList steps; // "+n": project n recorded or opened; "-n": deleted by us; "~n": out of reach
        QList<int> shown;  // newest first
        QList<int> stored;
    };
    const Case cases[] = {
        {"one deleted", upTo(3) + QStringList{"-2"}, {3, 1}, {3, 1}},
        {"eight of fourteen deleted, then one recorded",
         upTo(14) + QStringList{"-14", "-13", "-12", "-11", "-10", "-9", "-8", "-7", "+15"}, {15, 6, 5}, {15, 6, 5}},
        {"a deleted one recorded again", upTo(4) + QStringList{"-2", "+2"}, {2, 4, 3, 1}, {2, 4, 3, 1}},
        {"more than ten still exist", upTo(10) + QStringList{"-1", "-2", "+11", "+12", "+13"},
         {13, 12, 11, 10, 9, 8, 7, 6, 5, 4}, {13, 12, 11, 10, 9, 8, 7, 6, 5, 4}},
        {"all deleted", {"+1", "+2", "-1", "-2"}, {}, {}},
        {"out of reach", upTo(3) + QStringList{"~2", "+4"}, {4, 3, 1}, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recent.clear();
        for (const QString& name : QDir(root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(root.filePath(name)).removeRecursively();
        for (const QString& step : c.steps) {
            const int number = step.mid(1).toInt();
            if (step.startsWith(QLatin1Char('+'))) {
                recent.addRecentFile(project(number));
            } else if (step.startsWith(QLatin1Char('~'))) {
                QDir(project(number, false)).removeRecursively();
            } else {
                QFuture<Status> deleted = deleteProject(project(number, false), true);
                ASSERT_TRUE(test::waitUntil([&] { return deleted.isFinished(); }, 10s));
                ASSERT_TRUE(deleted.result());
            }
        }
        const auto numbered = [](const QList<int>& numbers) {
            QStringList names;
            for (const int number : numbers)
                names << QStringLiteral("Project %1").arg(number);
            return names;
        };
        const QStringList shown = numbered(c.shown);
        const QStringList expected = shown.isEmpty() ? QStringList{QStringLiteral("no_recent_files")}
                                                     : shown + QStringList{QStringLiteral("--"), QStringLiteral("clear_menu")};
        // The removals reach the list through a queued notification.
        EXPECT_TRUE(test::waitUntil([&] { return names(recent.recentFiles()) == numbered(c.stored); }))
            << names(recent.recentFiles()).join(QStringLiteral(", ")).toStdString();
        menus.updateRecentFilesMenu();
        EXPECT_EQ(recentMenuTexts(), expected);
        QStringList stored;
        for (const QJsonObject& entry : SettingsKeys::recentFiles.read())
            stored << entry.value(QStringLiteral("name")).toString();
        EXPECT_EQ(stored, numbered(c.stored));
    }
    // The disk of the one out of reach is back, and so is its project.
    project(2);
    menus.updateRecentFilesMenu();
    EXPECT_EQ(recentMenuTexts().mid(0, 4), (QStringList{"Project 4", "Project 3", "Project 2", "Project 1"}));
}

// The submenu lists what exists at the moment it opens, not when it was last built: a project
// moved away since is not offered, and one back on its drive is. Picked while it is gone (it went
// between the opening and the pick), it is named in the alert and stays stored, as do the
// others out of reach: a drive put back brings them back.
TEST_F(MenusTest, OpenRecentListsWhatExistsEachTimeItOpensAndNamesAProjectThatIsGone) {
    menus.setupMainMenu();
    RecentFilesManager& recent = RecentFilesManager::shared();
    recent.clear();
    for (int i = 1; i <= 3; ++i)
        recent.addRecentFile(project(i));
    const QString moved = root.filePath(QStringLiteral("elsewhere"));
    const auto shownOnOpening = [&] {
        menus.recentFilesMenu()->popup(QPoint(60, 60));
        EXPECT_TRUE(test::waitUntil([&] { return menus.recentFilesMenu()->isVisible(); }));
        const QStringList texts = recentMenuTexts();
        menus.recentFilesMenu()->hide();
        return texts;
    };
    const QStringList clearRow{QStringLiteral("--"), QStringLiteral("clear_menu")};
    struct Case {
        const char* name;
        std::function<void()> change;
        QStringList shown;
    };
    const Case cases[] = {
        {"one moved away", [&] { ASSERT_TRUE(QDir().rename(project(2, false), moved)); },
         QStringList{"Project 3", "Project 1"} + clearRow},
        {"all out of reach", [&] {
             QDir(project(1, false)).removeRecursively();
             QDir(project(3, false)).removeRecursively();
         }, QStringList{"no_recent_files"}},
        {"one back", [&] { ASSERT_TRUE(QDir().rename(moved, project(2, false))); },
         QStringList{"Project 2"} + clearRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(shownOnOpening(), c.shown);
        EXPECT_EQ(names(recent.recentFiles()), (QStringList{"Project 3", "Project 2", "Project 1"}));
    }

    // Project 2 goes once the submenu is open, and is picked: the alert says which, and where it was,
    // in each language.
    LocalizationTables tables;
    QCoreApplication::installTranslator(&tables);
    menus.recentFilesMenu()->popup(QPoint(60, 60));
    ASSERT_TRUE(test::waitUntil([&] { return menus.recentFilesMenu()->isVisible(); }));
    QAction* item = menus.recentFilesMenu()->actions().first();
    ASSERT_EQ(item->text(), QStringLiteral("Project 2"));
    ASSERT_TRUE(QDir().rename(project(2, false), moved));
    menus.recentFilesMenu()->hide();
    item->trigger();
    QMessageBox* alert = waitForShown<QMessageBox>();
    ASSERT_TRUE(alert);
    const QString path = QDir::toNativeSeparators(project(2, false));
    EXPECT_EQ(alert->windowTitle(), tables.text(QStringLiteral("file_not_found_title")));
    EXPECT_EQ(alert->text(), QStringLiteral("The project “Project 2” cannot be found at %1. It may have been "
                                                       "moved, or its drive may not be connected.").arg(path));
    for (const char* table : {"zh-Hans", "zh-Hant"}) {
        LocalizationTables chinese;
        chinese.setTableName(QString::fromLatin1(table));
        const QString message = chinese.text(QStringLiteral("file_not_found_message"));
        EXPECT_TRUE(message.contains(QStringLiteral("%1")) && message.contains(QStringLiteral("%2")))
            << table << " leaves out the project or its place: " << message.toStdString();
    }
    QCoreApplication::removeTranslator(&tables);
    alert->buttons().first()->click();
    ASSERT_TRUE(test::waitUntil([&] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        return std::none_of(windows.cbegin(), windows.cend(),
                            [](QWidget* window) { return qobject_cast<QMessageBox*>(window) && window->isVisible(); });
    }));
    QApplication::processEvents();
    EXPECT_EQ(names(recent.recentFiles()), (QStringList{"Project 3", "Project 2", "Project 1"}));
    // Their drive is back.
    ASSERT_TRUE(QDir().rename(moved, project(2, false)));
    project(1);
    project(3);
    EXPECT_EQ(shownOnOpening(), (QStringList{"Project 3", "Project 2", "Project 1"} + clearRow));
    recent.clear();
}

// Names and paths the shell's menus and notes show read as they stand: "<code> review" keeps its
// brackets instead of turning into "review" in a monospaced face.
TEST_F(MenusTest, NamesAndPathsAreShownAsTyped) {
    const QString typed = QStringLiteral("<code> review");
    ASSERT_TRUE(Qt::mightBeRichText(typed));
    const QString location = root.filePath(typed + QStringLiteral(".qvrx"));
    const QString shownPath = QDir::toNativeSeparators(location);
    const auto shownAsTyped = [](const QLabel& label) {
        return label.textFormat() == Qt::PlainText ||
               (label.textFormat() == Qt::AutoText && !Qt::mightBeRichText(label.text()));
    };
    const auto label = [](QMessageBox* box, const char* name) -> QLabel* {
        return box ? box->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    };
    LocalizationTables english;
    QCoreApplication::installTranslator(&english);
    const auto cleanUp = qScopeGuard([&] {
        // Gone, not only closed: a note still on its way to the screen would show in a later test.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(window)) window->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RecentFilesManager::shared().clear();
        QCoreApplication::removeTranslator(&english);
    });

    // The Open Recent tool tip, as a tool tip would render it.
    menus.setupMainMenu();
    RecentFilesManager& recent = RecentFilesManager::shared();
    recent.clear();
    QDir().mkpath(location);
    recent.addRecentFile(location);
    menus.updateRecentFilesMenu();
    QAction* item = menus.recentFilesMenu()->actions().value(0);
    ASSERT_TRUE(item);
    QTextDocument tip;
    if (Qt::mightBeRichText(item->toolTip())) tip.setHtml(item->toolTip());
    else tip.setPlainText(item->toolTip());
    EXPECT_EQ(tip.toPlainText(), location);

    // The project is gone when it is picked.
    QDir(location).removeRecursively();
    item->trigger();
    QMessageBox* notFound = waitForShown<QMessageBox>();
    ASSERT_TRUE(notFound);
    QMessageBox* openFailure = nullptr;
    QMessageBox* recovered = showRecoveredRecordingsNotice({location});
    showProjectOpenFailure(location, Error{QStringLiteral("ProjectManager"), 1, QStringLiteral("unreadable")});
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("projectOpenFailure"))
            openFailure = qobject_cast<QMessageBox*>(window);

    const struct {
        const char* place;
        QLabel* label;
        QString literal;
    } cases[] = {
        {"project not found", label(notFound, "qt_msgbox_label"), shownPath},
        {"project not found, its name", label(notFound, "qt_msgbox_label"), typed},
        {"project not opened", label(openFailure, "qt_msgbox_label"), typed},
        {"recording recovered", label(recovered, "qt_msgbox_label"), typed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        ASSERT_TRUE(c.label);
        EXPECT_TRUE(shownAsTyped(*c.label)) << c.label->text().toStdString();
        EXPECT_TRUE(c.label->text().contains(c.literal)) << c.label->text().toStdString();
    }
}

// File ▸ Open… takes a project folder and an older single-file package alike, by the dialog's own
// choosing (a folder is chosen by entering it, a file by accepting it); each reaches the opener,
// which here tells that neither holds a project.
TEST_F(MenusTest, TheOpenDialogTakesAProjectFolderAndASingleFilePackage) {
    QFile package(root.filePath(QStringLiteral("Old.qvrx")));
    ASSERT_TRUE(package.open(QIODevice::WriteOnly) && package.write("not an archive") > 0);
    package.close();
    const QString folder = project(1);
    for (const QString& chosen : {folder, package.fileName()}) {
        SCOPED_TRACE(chosen.toStdString());
        menus.handleOpenFileAction();
        QFileDialog* dialog = waitForShown<QFileDialog>();
        ASSERT_TRUE(dialog);
        dialog->setDirectory(root.path());
        dialog->selectFile(chosen);
        QMetaObject::invokeMethod(dialog, "accept");
        QMessageBox* alert = waitForShown<QMessageBox>(10s);
        ASSERT_TRUE(alert) << "the choice did not reach the opener";
        EXPECT_EQ(alert->windowTitle(), QStringLiteral("file_open_error_title"));
        alert->close();
        EXPECT_TRUE(test::waitUntil([&] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::none_of(windows.cbegin(), windows.cend(), [](QWidget* window) {
                return (qobject_cast<QFileDialog*>(window) || qobject_cast<QMessageBox*>(window)) && window->isVisible();
            });
        })) << "the dialog or the alert stayed";
    }
}

TEST_F(MenusTest, StatusMenuIsRebuiltWhenTheLanguageChanges) {
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the test display has no tray";
    test::LogCapture log;
    menus.setupStatusBarIcon();
    // Without a tray the log says why no icon shows, at every build of the menu.
    const QString noIcon = QStringLiteral("ERROR Failed to get button for newly created status item.");
    EXPECT_EQ(log.lines().count(noIcon), 1);
    using Id = MenuManager::MenuItemIdentifier;
    for (const Id id : {Id::startRecording, Id::openFile, Id::preferences, Id::checkForUpdates, Id::about})
        EXPECT_NE(menus.statusMenuItem(id), nullptr);
    EXPECT_EQ(menus.statusMenuItem(Id::quit), nullptr);
    EXPECT_EQ(menus.statusMenuItem(Id::startRecording)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(menus.statusMenuItem(Id::preferences)->text(), QStringLiteral("settings..."));
    EXPECT_EQ(menus.statusMenuItem(Id::checkForUpdates)->text(), QStringLiteral("check_for_updates..."));
    EXPECT_EQ(menus.statusMenuItem(Id::about)->text(), QStringLiteral("about Quorvex"));
    EXPECT_EQ(menus.statusMenu()->actions().size(), 11);

    menus.statusMenu()->popup(QPoint(100, 100));
    QApplication::processEvents();
    EXPECT_FALSE(test::saveScreenshot(*menus.statusMenu(), QStringLiteral("shell-status-menu")).isEmpty());
    menus.statusMenu()->hide();

    const QMenu* before = menus.statusMenu();
    NotificationCenter::defaultCenter().post(NotificationName::languageChanged);
    ASSERT_TRUE(test::waitUntil([&] { return menus.statusMenu() != before; }));
    EXPECT_EQ(menus.statusMenu()->actions().size(), 11);
    EXPECT_EQ(log.lines().count(noIcon), 2);
}

QStringList shownTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

// What each menu shows, from the shipped tables: nothing doubled ("……", "Quit Quorvex Quorvex"),
// "..." as three full stops in every language, and the recent projects reachable from the tray's
// menu as from the File menu.
TEST_F(MenusTest, EveryMenuTextReadsAsShownInEachLanguage) {
    struct Case {
        const char* table;
        QStringList status;
        QStringList application; // without a tray it carries the tray's commands
        QStringList file;
    };
    const Case cases[] = {
        {"en",
         {"Start Recording", "Open…", "Open Recent", "Settings...", "Check for Updates...", "About Quorvex", "Quit Quorvex"},
         {"Start Recording", "About Quorvex", "Settings...", "Check for Updates...", "Quit Quorvex"},
         {"Open…", "Open Recent"}},
        {"zh-Hans",
         {"开始录制", "打开…", "最近打开", "设置...", "检查更新...", "关于 Quorvex", "退出 Quorvex"},
         {"开始录制", "关于 Quorvex", "设置...", "检查更新...", "退出 Quorvex"},
         {"打开…", "最近打开"}},
        {"zh-Hant",
         {"開始錄製", "開啟…", "最近開啟", "設定...", "檢查更新...", "關於 Quorvex", "結束 Quorvex"},
         {"開始錄製", "關於 Quorvex", "設定...", "檢查更新...", "結束 Quorvex"},
         {"開啟…", "最近開啟"}},
    };
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable()) << "the test display has no tray";
    RecentFilesManager::shared().clear();
    RecentFilesManager::shared().addRecentFile(project(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        LocalizationTables tables;
        tables.setTableName(QString::fromLatin1(c.table));
        QCoreApplication::installTranslator(&tables);
        QApplication::processEvents(); // the rebuild the language change schedules
        menus.setupMainMenu();
        menus.setupStatusBarIcon();
        menus.updateRecentFilesMenu();
        EXPECT_EQ(shownTexts(menus.statusMenu()), c.status);
        EXPECT_EQ(shownTexts(menus.applicationMenu()), c.application);
        EXPECT_EQ(shownTexts(menus.fileMenu()), c.file);
        // Open carries Ctrl+O in the File menu as in the tray's.
        EXPECT_EQ(menus.fileMenu()->actions().first()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
        EXPECT_EQ(menus.statusMenuItem(MenuManager::MenuItemIdentifier::openFile)->shortcut(),
                  QKeySequence(Qt::CTRL | Qt::Key_O));
        // The tray's submenu is the File menu's, listing the same projects.
        const QList<QAction*> statusActions = menus.statusMenu()->actions();
        const auto recent = std::find_if(statusActions.cbegin(), statusActions.cend(),
                                         [&](QAction* action) { return action->menu() == menus.recentFilesMenu(); });
        ASSERT_NE(recent, statusActions.cend());
        EXPECT_EQ(shownTexts(menus.recentFilesMenu()).first(), QStringLiteral("Project 1"));

        if (QString::fromLatin1(c.table) != QStringLiteral("zh-Hant")) {
            menus.statusMenu()->popup(QPoint(40, 40));
            QApplication::processEvents();
            menus.statusMenu()->setActiveAction(*recent);
            ASSERT_TRUE(test::waitUntil([&] { return menus.recentFilesMenu()->isVisible(); }));
            QApplication::processEvents();
            EXPECT_FALSE(test::saveScreenshot(*menus.statusMenu(), QStringLiteral("shell-tray-menu-") + c.table).isEmpty());
            EXPECT_FALSE(test::saveScreenshot(*menus.recentFilesMenu(), QStringLiteral("shell-tray-recent-") + c.table).isEmpty());
            menus.statusMenu()->hide();
        }
        QCoreApplication::removeTranslator(&tables);
        QApplication::processEvents();
    }
    RecentFilesManager::shared().clear();
}

// Windows retranslate on the application's LanguageChange; the menus their menu bars show do too,
// also when a translator comes without the language notification.
TEST_F(MenusTest, MainMenusFollowATranslatorInstalledOnTheApplication) {
    menus.setupMainMenu();
    ASSERT_EQ(menus.fileMenu()->title(), QStringLiteral("file"));
    LocalizationTables chinese;
    chinese.setTableName(QStringLiteral("zh-Hans"));
    QCoreApplication::installTranslator(&chinese);
    EXPECT_TRUE(test::waitUntil([&] { return menus.fileMenu()->title() == chinese.text(QStringLiteral("file")); }));
    EXPECT_EQ(menus.recentFilesMenu()->title(), chinese.text(QStringLiteral("recent_files")));
    QCoreApplication::removeTranslator(&chinese);
    EXPECT_TRUE(test::waitUntil([&] { return menus.fileMenu()->title() == QStringLiteral("file"); }));
}

} // namespace
