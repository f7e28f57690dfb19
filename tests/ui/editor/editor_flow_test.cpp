// The user's path through an editor window with the real application delegate: quitting with
// editors open waits for every answer and follows it; an export leaves the sheet as it was.
#include "base/settings_keys.h"
#include "project/app_language.h"
#include "project/file_path_manager.h"
#include "project/video_config.h"
#include "project/project_info.h"
#include "recording/permission_manager.h"
#include "shell/application_delegate.h"
#include "shell/time_updater.h"
#include "shell/window_manager.h"
#include "export/renderer.h"
#include "ui/common/named_colors.h"
#include "ui/common/shortcut_hover_popover.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_title_bar.h"
#include "ui/editor/editor_window.h"
#include "ui/editor/export_button.h"
#include "ui/editor/export_options_sheet.h"
#include "ui/timeline/playback_controls.h"

#include "export/export_fixture.h"
#include "project/log_capture.h"
#include "support/screenshots.h"
#include "support/test_support.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QUrl>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

X11Capabilities granted() {
    X11Capabilities result;
    result.connected = result.getImage = result.xinput2 = result.xtest = true;
    return result;
}

class EditorFlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LanguageManager::shared().setSelectedLanguage(AppLanguage::English); }

    void SetUp() override { WindowManager::shared().setProjectWindowMaker(&EditorWindow::make); }

    void TearDown() override {
        WindowManager& windows = WindowManager::shared();
        for (const QString& identifier : windows.identifiers())
            windows.closeWindow(identifier);
        QApplication::processEvents();
    }

    // A new recording's editor, opened as the application opens it (through the registry).
    QPointer<EditorWindow> openNewRecording() {
        static int count = 0;
        const QString directory = test::makeExportFixtureProject(m_work.path(), {QSize(160, 90), 30, 2});
        auto info = readProjectInfo(directory);
        EXPECT_TRUE(info);
        info->recordingDate = QDateTime(QDate(2024, 6, 1), QTime(9, 0, 0), Qt::UTC).addSecs(++count);
        EXPECT_TRUE(writeProjectInfo(directory, *info));
        WindowManager::shared().openProjectWindow(directory, std::nullopt);
        QPointer<EditorWindow> window =
            qobject_cast<EditorWindow*>(WindowManager::shared().window(WindowManager::projectIdentifier(directory)));
        EXPECT_NE(window, nullptr);
        EXPECT_TRUE(window && waitUntil([&] { return window->loadState() == EditorWindow::LoadState::loaded; }, 60s));
        return window;
    }

    // The packages in the projects folder that hold a recording.
    static qsizetype savedPackages() {
        const QDir projects(FilePathManager::shared().projectsDirectory());
        qsizetype count = 0;
        for (const QString& name : projects.entryList({QStringLiteral("*.qvrx")}, QDir::Dirs))
            count += QFileInfo::exists(projects.filePath(name + QLatin1Char('/') + RecordedFileName::screenVideo));
        return count;
    }

    static void answer(EditorWindow* window, const char* button) {
        ASSERT_NE(window->exitConfirmation(), nullptr);
        auto* chosen = window->exitConfirmation()->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(chosen, nullptr) << button;
        chosen->click();
    }

    PermissionManager m_permissions{[] { return granted(); }};
    QTemporaryDir m_work;
};

TEST_F(EditorFlowTest, QuitWaitsForTheEditorsAnswerAndFollowsIt) {
    struct Case {
        const char* button;
        bool quits;
        bool kept;
    };
    const Case cases[] = {
        {"saveButton", true, true},
        {"discardButton", true, false},
        {"cancelButton", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ApplicationDelegate delegate(m_permissions);
        QPointer<EditorWindow> editor = openNewRecording();
        ASSERT_TRUE(editor);
        const QString project = editor->projectDirectory();
        const qsizetype packagesBefore = savedPackages();
        QWidget other; // another window of the application (the launcher)
        other.show();

        EXPECT_TRUE(delegate.requestQuit());
        EXPECT_TRUE(delegate.isQuitPending());
        EXPECT_FALSE(delegate.hasTerminated());
        ASSERT_NE(editor->exitConfirmation(), nullptr);
        EXPECT_TRUE(other.isVisible()) << "nothing else closes while the editor asks";

        answer(editor, c.button);
        if (c.quits) {
            ASSERT_TRUE(waitUntil([&] { return delegate.hasTerminated(); }, 30s)) << "the quit did not resume";
            EXPECT_TRUE(editor.isNull());
            EXPECT_FALSE(other.isVisible());
            // A saved new recording moved into its package; a discarded one is gone.
            EXPECT_FALSE(QFileInfo::exists(project));
            EXPECT_EQ(savedPackages(), packagesBefore + (c.kept ? 1 : 0));
            EXPECT_TRUE(WindowManager::shared().identifiers().isEmpty());
        } else {
            QTest::qWait(100);
            EXPECT_FALSE(delegate.isQuitPending());
            EXPECT_TRUE(editor && editor->isVisible());
            EXPECT_TRUE(other.isVisible());
            // Closing the kept editor later is an ordinary close, not the dropped quit.
            editor->requestClose();
            answer(editor, "saveButton");
            ASSERT_TRUE(waitUntil([&] { return editor.isNull(); }, 30s));
            QTest::qWait(100);
            EXPECT_FALSE(delegate.hasTerminated());
            EXPECT_TRUE(other.isVisible());
        }
    }
}

TEST_F(EditorFlowTest, EveryEditorMustCloseBeforeTheQuitEnds) {
    for (bool cancelSecond : {false, true}) {
        SCOPED_TRACE(cancelSecond ? "second cancelled" : "both saved");
        ApplicationDelegate delegate(m_permissions);
        QPointer<EditorWindow> first = openNewRecording();
        QPointer<EditorWindow> second = openNewRecording();
        ASSERT_TRUE(first && second);

        EXPECT_TRUE(delegate.requestQuit());
        ASSERT_NE(first->exitConfirmation(), nullptr);
        ASSERT_NE(second->exitConfirmation(), nullptr);
        // A second quit while the questions are open asks nothing twice.
        EXPECT_TRUE(delegate.requestQuit());

        answer(first, "saveButton");
        ASSERT_TRUE(waitUntil([&] { return first.isNull(); }, 30s));
        QTest::qWait(100);
        EXPECT_FALSE(delegate.hasTerminated()) << "one editor still asks";
        ASSERT_TRUE(second);

        answer(second, cancelSecond ? "cancelButton" : "saveButton");
        if (cancelSecond) {
            QTest::qWait(100);
            EXPECT_FALSE(delegate.isQuitPending());
            EXPECT_FALSE(delegate.hasTerminated());
            EXPECT_TRUE(second && second->isVisible());
            TearDown();
        } else {
            EXPECT_TRUE(waitUntil([&] { return delegate.hasTerminated(); }, 30s));
        }
    }
}

// Receives the file manager fallback's openings, so a test's export reveals nothing on the desktop.
class SwallowedUrls : public QObject {
    Q_OBJECT
public:
    SwallowedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~SwallowedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
public slots:
    void open(const QUrl&) {}
};

TEST_F(EditorFlowTest, AfterAnExportTheEditorStillDrawsAndTheSheetHasNoGap) {
    qRegisterMetaType<ExportResult>();
    SwallowedUrls urls;
    QPointer<EditorWindow> editor = openNewRecording();
    ASSERT_TRUE(editor);
    EditorTitleBar& titleBar = editor->editorLayout()->titleBar();
    titleBar.exportButton().click();
    ExportOptionsSheet* sheet = titleBar.exportButton().sheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    const QSize options = sheet->size();
    test::saveScreenshot(*sheet, QStringLiteral("editor_export_sheet_before"));

    QSignalSpy finished(&titleBar, &EditorTitleBar::exportFinished);
    QSignalSpy exporting(&titleBar, &EditorTitleBar::exportingChanged);
    titleBar.exportButton().exportTo(QDir(m_work.path()).filePath(QStringLiteral("flow.mp4")),
                                     ExportOptions{ResolutionOption::original, FrameRateOption::fps15, VideoQuality::low});
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 120s));
    ASSERT_TRUE(finished.first().at(0).value<ExportResult>().succeeded());
    EXPECT_FALSE(exporting.isEmpty()) << "the editor never knew of the export";
    QApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());
    // No gap where the progress was: only the written file's lines are added.
    const QWidget* finishedLines = sheet->findChild<QWidget*>(QStringLiteral("exportFinished"));
    ASSERT_NE(finishedLines, nullptr);
    EXPECT_TRUE(finishedLines->isVisible());
    EXPECT_EQ(sheet->width(), options.width());
    EXPECT_EQ(sheet->height(), options.height() + finishedLines->height() + sheet->layout()->spacing());
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
    test::saveScreenshot(*sheet, QStringLiteral("editor_export_sheet_after"));

    // The editor itself still draws, as the X server shows it (a widget grab would paint anew).
    editor->repaint();
    QApplication::processEvents();
    const QImage shown = editor->screen()->grabWindow(editor->winId()).toImage();
    ASSERT_FALSE(shown.isNull());
    const QPoint sidebar(editor->width() - 60, editor->height() / 2);
    EXPECT_GT(qGray(shown.pixel(sidebar)), 128) << "the editor turned black after the export";
    EXPECT_GT(qGray(shown.pixel(QPoint(editor->width() / 2, 30))), 128);
    sheet->cancelButton()->click();
    EXPECT_FALSE(sheet->isVisible());
}

// The title bar's symbols are drawn in the colours every window names the same way: delete in
// red, the rename pencil in the secondary colour, undo and redo in the text colour.
TEST_F(EditorFlowTest, TitleBarSymbolsTakeTheSharedNamedColours) {
    QPointer<EditorWindow> editor = openNewRecording();
    ASSERT_TRUE(editor);
    EditorTitleBar& titleBar = editor->editorLayout()->titleBar();
    auto* pencil = titleBar.findChild<QToolButton*>(QStringLiteral("editProjectNameButton"));
    ASSERT_NE(pencil, nullptr);
    const std::tuple<const char*, QToolButton*, QColor> cases[] = {
        {"delete", &titleBar.deleteButton(), NamedColor::red()},
        {"rename", pencil, NamedColor::secondaryText()},
        {"undo", &titleBar.undoButton(), NamedColor::primaryText()},
        {"redo", &titleBar.redoButton(), NamedColor::primaryText()}};
    for (const auto& [name, button, colour] : cases) {
        SCOPED_TRACE(name);
        const QImage drawn = button->icon().pixmap(button->iconSize() * 2).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(drawn.isNull());
        // The most covered pixel of the strokes shows the colour itself; a thin slanting stroke
        // may cover none of them fully, but none more than fully.
        QColor inked(Qt::transparent);
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) > inked.alpha())
                    inked = QColor::fromRgba(drawn.pixel(x, y));
        EXPECT_NEAR(inked.red(), colour.red(), 2) << inked.name(QColor::HexArgb).toStdString();
        EXPECT_NEAR(inked.green(), colour.green(), 2) << inked.name(QColor::HexArgb).toStdString();
        EXPECT_NEAR(inked.blue(), colour.blue(), 2) << inked.name(QColor::HexArgb).toStdString();
        EXPECT_LE(inked.alpha(), colour.alpha() + 2) << inked.name(QColor::HexArgb).toStdString();
        EXPECT_GE(inked.alpha(), colour.alpha() * 3 / 4) << inked.name(QColor::HexArgb).toStdString();
    }
    test::saveScreenshot(titleBar, QStringLiteral("editor_title_bar"));
}

// Resting on undo, redo or play/pause shows what it does and its shortcut, in the chosen language.
TEST_F(EditorFlowTest, UndoRedoAndPlayShowTheirShortcutsOnHover) {
    QPointer<EditorWindow> editor = openNewRecording();
    ASSERT_TRUE(editor);
    EditorTitleBar& titleBar = editor->editorLayout()->titleBar();
    auto* playback = editor->findChild<PlaybackControls*>();
    ASSERT_NE(playback, nullptr);
    EXPECT_TRUE(titleBar.undoButton().toolTip().isEmpty());
    EXPECT_TRUE(playback->playPauseButton().toolTip().isEmpty());
    struct Case {
        AppLanguage language;
        const char* suffix;
        const char* undo;
        const char* redo;
        const char* play;
    };
    const Case cases[] = {{AppLanguage::English, "en", "Undo", "Redo", "Play / Pause"},
                          {AppLanguage::Chinese, "zh-Hans", "撤销", "重做", "播放 / 暂停"},
                          {AppLanguage::TraditionalChinese, "zh-Hant", "復原", "重做", "播放 / 暫停"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        LanguageManager::shared().setSelectedLanguage(c.language);
        QApplication::processEvents();
        const std::tuple<QToolButton*, ShortcutHoverPopover*, const char*, const char*, const char*> controls[] = {
            {&titleBar.undoButton(), &titleBar.undoHover(), c.undo, "Ctrl + Z", "undo"},
            {&titleBar.redoButton(), &titleBar.redoHover(), c.redo, "Ctrl + Shift + Z", "redo"},
            // The key's name reads as it is in every language.
            {&playback->playPauseButton(), &playback->playPauseHover(), c.play, "Space", "play_pause"}};
        for (const auto& [button, hover, description, keys, name] : controls) {
            const QPointF inside(button->rect().center());
            QEnterEvent enter(inside, inside, button->mapToGlobal(inside));
            QCoreApplication::sendEvent(button, &enter);
            ASSERT_TRUE(waitUntil([&] { return hover->isVisible(); }));
            EXPECT_EQ(hover->descriptionLabel()->text(), QString::fromUtf8(description));
            EXPECT_EQ(hover->keyCap()->text(), QString::fromUtf8(keys));
            // Under the button, centred on it. A popover shown again first reports its old place
            // until the X server has moved it.
            const auto placedUnder = [&, button = button, hover = hover] {
                const QRect below = hover->frameGeometry();
                return below.top() >= button->mapToGlobal(QPoint(0, button->height())).y()
                    && std::abs(below.center().x() - button->mapToGlobal(button->rect().center()).x()) <= 2;
            };
            EXPECT_TRUE(waitUntil(placedUnder))
                << "popover at " << hover->frameGeometry().center().x() << "," << hover->frameGeometry().top()
                << ", button centre at " << button->mapToGlobal(button->rect().center()).x();
            test::saveScreenshot(*hover, QStringLiteral("editor_%1_hover_%2").arg(QString::fromLatin1(name), QString::fromLatin1(c.suffix)));
            // The description reads as dark text, also over a button that is disabled (nothing to undo).
            const QImage picture = hover->grab(hover->descriptionLabel()->geometry()).toImage();
            int darkest = 255;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    darkest = std::min(darkest, qGray(picture.pixel(x, y)));
            EXPECT_LT(darkest, 80) << "description drawn greyed out";
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
            EXPECT_FALSE(hover->isVisible());
        }
    }
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
}

// A project's log file is open while its editor is and closes with it: a process that goes
// through recording after recording keeps no file of the closed ones open.
TEST_F(EditorFlowTest, ClosingAnEditorClosesItsProjectLog) {
    for (int project = 0; project < 3; ++project) {
        SCOPED_TRACE(project);
        QPointer<EditorWindow> editor = openNewRecording();
        ASSERT_TRUE(editor);
        const QString identifier = WindowManager::projectIdentifier(editor->projectDirectory());
        const QString log = QDir(editor->projectDirectory()).filePath(QStringLiteral("log"));
        EXPECT_EQ(test::openFilesUnder(log), 1);
        WindowManager::shared().closeWindow(identifier);
        EXPECT_TRUE(waitUntil([&] { return editor.isNull() && test::openFilesUnder(log) == 0; }, 10s))
            << test::openFilesUnder(log) << " files left open in " << log.toStdString();
    }
}

// The preview rate is the application's: chosen in one editor's menu, it is stored, paces the
// preview clock, is logged once and shows in every open editor's menu, which reads the rate
// alone while closed.
TEST_F(EditorFlowTest, APreviewRateChosenInOneEditorShowsInEveryEditor) {
    SettingsKeys::previewFps.reset();
    TimeUpdater::shared().setFramesPerSecond(SettingsKeys::previewFps.read());
    QPointer<EditorWindow> first = openNewRecording();
    QPointer<EditorWindow> second = openNewRecording();
    ASSERT_TRUE(first && second);
    QComboBox* menus[] = {&first->editorLayout()->previewColumn().rateMenu(),
                          &second->editorLayout()->previewColumn().rateMenu()};
    // The closed menu as a menu of that one text draws it.
    const auto readsAlone = [](QComboBox& menu, const QString& text) {
        QComboBox reference(menu.parentWidget());
        reference.setFocusPolicy(menu.focusPolicy());
        reference.addItem(text);
        reference.setGeometry(menu.geometry());
        reference.show();
        return reference.grab().toImage() == menu.grab().toImage();
    };
    // A click on an item of the open menu.
    const auto choose = [](QComboBox& menu, int rate) {
        menu.showPopup();
        QAbstractItemView* items = menu.view();
        ASSERT_TRUE(waitUntil([&] { return items->isVisible(); }));
        const QModelIndex item = items->model()->index(menu.findData(rate), 0);
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(item).center());
        ASSERT_TRUE(waitUntil([&] { return !items->isVisible(); }));
    };
    for (QComboBox* menu : menus) {
        EXPECT_EQ(menu->currentData().toInt(), 40);
        EXPECT_TRUE(readsAlone(*menu, QStringLiteral("40 FPS")));
        // 100 wide closed; open, every item whole, "60 FPS (high CPU)" too.
        EXPECT_EQ(menu->width(), 100);
        menu->showPopup();
        ASSERT_TRUE(waitUntil([&] { return menu->view()->isVisible(); }));
        EXPECT_GE(menu->view()->viewport()->width(), menu->view()->sizeHintForColumn(0));
        menu->hidePopup();
    }

    test::LogCapture log;
    choose(*menus[0], 60);
    EXPECT_EQ(SettingsKeys::previewFps.read(), 60);
    EXPECT_DOUBLE_EQ(TimeUpdater::shared().interval(), 1.0 / 60);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("INFO Preview FPS changed to: ")).join(u'|').toStdString(),
              "INFO Preview FPS changed to: 60");
    for (QComboBox* menu : menus) {
        EXPECT_EQ(menu->currentData().toInt(), 60);
        EXPECT_EQ(menu->itemText(menu->currentIndex()).toStdString(), "60 FPS (high CPU)");
        EXPECT_TRUE(readsAlone(*menu, QStringLiteral("60 FPS")));
    }
    test::saveScreenshot(*second, QStringLiteral("editor_preview_rate_60"));

    // The rate in effect chosen again changes nothing; the other editor's menu works the same way.
    choose(*menus[1], 60);
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("INFO Preview FPS changed to: ")).size(), 1);
    choose(*menus[1], 30);
    EXPECT_EQ(SettingsKeys::previewFps.read(), 30);
    EXPECT_DOUBLE_EQ(TimeUpdater::shared().interval(), 1.0 / 30);
    EXPECT_EQ(menus[0]->currentData().toInt(), 30);
    EXPECT_TRUE(readsAlone(*menus[0], QStringLiteral("30 FPS")));
    EXPECT_EQ(log.linesStartingWith(QStringLiteral("INFO Preview FPS changed to: ")).size(), 2);

    SettingsKeys::previewFps.reset();
    TimeUpdater::shared().setFramesPerSecond(SettingsKeys::previewFps.read());
}

} // namespace
} // namespace qv

#include "editor_flow_test.moc"
