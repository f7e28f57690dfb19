#include "base/notification_center.h"
#include "editing/timeline_view_model.h"
#include "export/export_error.h"
#include "export/export_options.h"
#include "platform/media/media_types.h"
#include "project/app_language.h"
#include "project/localized_text.h"
#include "ui/editor/editor_key_commands.h"
#include "ui/common/busy_indicator.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/editor/editor_layout.h"
#include "ui/editor/editor_overlays.h"
#include "ui/editor/export_button.h"
#include "ui/editor/export_failure_message.h"
#include "ui/editor/export_options_sheet.h"
#include "ui/editor/export_save_panel.h"
#include "ui/editor/file_operation_failure_text.h"
#include "ui/editor/preview_widget.h"
#include "ui/editor/project_name_editor.h"
#include "ui/editor/scene_load_error.h"
#include "ui/library/custom_watermarks_panel.h"

#include "support/screenshots.h"
#include "ui/editor/open_save_panel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace qv {
namespace {

// The parts show their texts, not their keys.
class EnglishTexts : public ::testing::Environment {
public:
    void SetUp() override { LanguageManager::shared().setSelectedLanguage(AppLanguage::English); }
};
const auto* const englishTexts = ::testing::AddGlobalTestEnvironment(new EnglishTexts);

TEST(EditorLayoutTest, PreviewTakesTheLargestBoxOfTheRecordingsAspect) {
    struct Case {
        QSizeF area;
        double timelineHeight;
        double aspect;
        QSizeF expected;
    };
    // Available width = W − 32 − 352, height = H − 32 − T.
    const Case cases[] = {
        {{900, 600}, 200, 16.0 / 9.0, {516, 516 * 9.0 / 16.0}},          // width-limited at the minimum size
        {{1600, 600}, 200, 16.0 / 9.0, {368 * 16.0 / 9.0, 368}},         // height-limited
        {{1280, 800}, 250, 4.0 / 3.0, {518 * 4.0 / 3.0, 518}},      // height-limited, 4:3
        {{900, 600}, 600, 16.0 / 9.0, {}},                               // no room left
    };
    for (const Case& c : cases) {
        const QSizeF size = previewSize(c.area, c.timelineHeight, c.aspect);
        EXPECT_NEAR(size.width(), c.expected.width(), 1e-9) << c.area.width() << "x" << c.area.height();
        EXPECT_NEAR(size.height(), c.expected.height(), 1e-9) << c.area.width() << "x" << c.area.height();
    }
}

// The loading overlay turns an accent ring 1.25 times the regular size, 18 points above its text;
// the save and discard overlay turns one 1.5 times the size over a white progress bar.
TEST(EditorOverlaysTest, ShowTheirIndicatorsAsDrawn) {
    QWidget window;
    window.resize(600, 400);
    auto* loading = new LoadingOverlay(&window);
    loading->setGeometry(window.rect());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    BusyIndicator& ring = loading->indicator();
    EXPECT_EQ(ring.size(), QSize(25, 25));
    EXPECT_TRUE(ring.isTurning());
    EXPECT_EQ(loading->text().y() - ring.geometry().bottom() - 1, 18);
    EXPECT_EQ(loading->text().text(), localizedText("loading_project_workspace"));
    const QImage shown = loading->grab().toImage();
    bool accent = false;
    for (int y = ring.y(); y <= ring.geometry().bottom(); ++y)
        for (int x = ring.x(); x <= ring.geometry().right(); ++x)
            accent = accent || shown.pixelColor(x, y) == AppColor::appAccent();
    EXPECT_TRUE(accent) << "no accent pixel in the loading ring";
    delete loading;

    FileOperationOverlay operation(&window);
    operation.show();
    operation.setProgress(1.0, QStringLiteral("Saving"));
    QApplication::processEvents();
    EXPECT_EQ(operation.indicator().size(), QSize(30, 30));
    EXPECT_TRUE(operation.indicator().isTurning());
    QProgressBar& bar = operation.bar();
    EXPECT_EQ(bar.width(), 200);
    const QImage filled = bar.grab().toImage();
    EXPECT_EQ(filled.pixelColor(bar.width() / 2, bar.height() / 2), QColor(Qt::white));
}

TEST(ProjectNameEditorTest, AcceptsTrimmedChangedNamesOnly) {
    struct Case {
        QString entered;
        QString current;
        std::optional<QString> accepted;
    };
    const Case cases[] = {
        {QStringLiteral("  Intro\n"), QStringLiteral("Demo"), QStringLiteral("Intro")},
        {QStringLiteral("Demo "), QStringLiteral("Demo"), std::nullopt},
        {QStringLiteral("demo"), QStringLiteral("Demo"), QStringLiteral("demo")},
        {QStringLiteral(" \t\n"), QStringLiteral("Demo"), std::nullopt},
        {QStringLiteral("a/b:c"), QStringLiteral("Demo"), QStringLiteral("a/b:c")},
        {QStringLiteral("My  talk"), QStringLiteral("Demo"), QStringLiteral("My  talk")},
        // A typed extension is the package's, not part of the name.
        {QStringLiteral("Intro.qvrx"), QStringLiteral("Demo"), QStringLiteral("Intro")},
        {QStringLiteral(" Demo.QVRX"), QStringLiteral("Demo"), std::nullopt},
        {QStringLiteral(".qvrx"), QStringLiteral("Demo"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectNameEditor::acceptedName(c.entered, c.current), c.accepted) << c.entered.toStdString();
}

TEST(ProjectNameEditorTest, DialogRenamesAndReopensWithThePresentName) {
    ProjectNameEditor editor(QStringLiteral("Demo"));
    QSignalSpy changed(&editor, &ProjectNameEditor::nameChanged);
    editor.show();

    editor.openDialog();
    ASSERT_NE(editor.dialog(), nullptr);
    EXPECT_EQ(editor.dialog()->field().text(), QStringLiteral("Demo"));
    editor.dialog()->field().setText(QStringLiteral("abandoned"));
    editor.dialog()->reject();
    EXPECT_EQ(changed.count(), 0);

    QApplication::processEvents();
    editor.openDialog();
    ASSERT_NE(editor.dialog(), nullptr);
    EXPECT_EQ(editor.dialog()->field().text(), QStringLiteral("Demo"));
    qv::test::saveScreenshot(*editor.dialog(), QStringLiteral("editor_rename_dialog"));
    editor.dialog()->field().setText(QStringLiteral("  Intro "));
    editor.dialog()->accept();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Intro"));
    EXPECT_EQ(editor.currentName(), QStringLiteral("Intro"));
    EXPECT_EQ(editor.findChild<QLabel*>(QStringLiteral("projectNameLabel"))->text(), QStringLiteral("Intro.qvrx"));
}

TEST(EditorKeyCommandsTest, LettersAreTheirLabelsAndDigitsTheNumberRow) {
    using Key = EditorKeyCommands::Key;
    struct Case {
        int qtKey;
        quint32 scanCode;
        std::optional<Key> expected;
    };
    const Case cases[] = {
        // Letters follow the symbol the layout gives their key (X11 key codes).
        {Qt::Key_Z, 29, Key::z},                // QWERTZ: Z sits at Y's US place
        {Qt::Key_Y, 52, std::nullopt},          // and Y at Z's
        {Qt::Key_Z, 25, Key::z},                // AZERTY: Z at W's US place
        {Qt::Key_W, 52, std::nullopt},
        {Qt::Key_D, 43, Key::d},                // Dvorak: D at H's US place
        {Qt::Key_E, 40, std::nullopt},          // and E at D's
        // The number row by its places, also where the digits need Shift.
        {Qt::Key_Ampersand, 10, Key::digit1},   // AZERTY "1/&" without Shift
        {Qt::Key_Agrave, 19, Key::digit0},      // AZERTY "0/à"
        {Qt::Key_Ccedilla, 18, Key::digit9},    // AZERTY "9/ç"
        {Qt::Key_1, 10, Key::digit1},
        {Qt::Key_Exclam, 10, Key::digit1},      // Shift+1 on QWERTY
        // Both keys that remove, and Escape.
        {Qt::Key_Delete, 119, Key::remove},
        {Qt::Key_Backspace, 22, Key::remove},
        {Qt::Key_Escape, 9, Key::escape},
        // Without Latin letters (Russian), the Latin letter printed beside the Cyrillic one.
        {0x0412, 40, Key::d},                   // В
        {0x0421, 54, Key::c},                   // С
        {0x042F, 52, Key::z},                   // Я
        {0x0424, 38, std::nullopt},             // Ф at A's place
        // Events without a key code (made by the program).
        {Qt::Key_C, 0, Key::c},
        {Qt::Key_0, 0, Key::digit0},
        {Qt::Key_Delete, 0, Key::remove},
        {Qt::Key_X, 0, std::nullopt},
        {0x0412, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.qtKey, Qt::NoModifier, c.scanCode, 0, 0);
        EXPECT_EQ(EditorKeyCommands::keyOf(event), c.expected) << std::hex << c.qtKey << std::dec << " " << c.scanCode;
    }
    EXPECT_EQ(EditorKeyCommands::zoomLevel(Key::digit9), 2.6f);
    EXPECT_EQ(EditorKeyCommands::zoomLevel(Key::digit0), 3.0f);
    EXPECT_EQ(EditorKeyCommands::zoomLevel(Key::digit1), 1.0f);
    EXPECT_EQ(EditorKeyCommands::zoomLevel(Key::c), std::nullopt);
}

class ExportOptionsSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings settings;
        for (const char* key : {"selectedResolution", "selectedFrameRate", "selectedQuality"})
            settings.remove(QLatin1String(key));
    }
};

TEST_F(ExportOptionsSheetTest, DefaultsAndForeignStoredValuesExportAsDefaults) {
    QSettings().setValue(QStringLiteral("selectedFrameRate"), 25);
    QSettings().setValue(QStringLiteral("selectedResolution"), QStringLiteral("4K"));
    ExportOptionsSheet sheet(16.0 / 9.0, QSizeF(1920, 1080));
    QList<ExportOptions> requested;
    QObject::connect(&sheet, &ExportOptionsSheet::exportRequested,
                     [&](const ExportOptions& options) { requested.append(options); });
    sheet.show();
    EXPECT_TRUE(sheet.optionButton(QStringLiteral("1080p"))->isChecked());
    EXPECT_TRUE(sheet.optionButton(QStringLiteral("60fps"))->isChecked());
    EXPECT_EQ(sheet.descriptionText(), QStringLiteral("1080p (1920×1080)"));
    qv::test::saveScreenshot(sheet, QStringLiteral("editor_export_options"));
    sheet.exportButton()->click();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.at(0), ExportOptions{});
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(ExportOptionsSheetTest, ChoicesAreRememberedAndLockedWhileRendering) {
    ExportOptionsSheet sheet(1470.0 / 956.0, QSizeF(1470, 956));
    sheet.show();
    sheet.optionButton(QStringLiteral("Original"))->click();
    sheet.optionButton(QStringLiteral("30fps"))->click();
    EXPECT_EQ(sheet.descriptionText(), QStringLiteral("Original (1470×956)"));
    const ExportOptions stored = ExportOptions::stored();
    EXPECT_EQ(stored.resolution, ResolutionOption::original);
    EXPECT_EQ(stored.frameRate, FrameRateOption::fps30);

    sheet.setRendering(true);
    sheet.setProgress(0.427);
    sheet.setElapsed(75.4);
    EXPECT_FALSE(sheet.exportButton()->isEnabled());
    EXPECT_FALSE(sheet.cancelButton()->isEnabled());
    EXPECT_FALSE(sheet.optionButton(QStringLiteral("720p"))->isEnabled());
    EXPECT_TRUE(sheet.progressText().endsWith(QStringLiteral(" - 42%")));
    qv::test::saveScreenshot(sheet, QStringLiteral("editor_export_rendering"));
    sheet.setRendering(false);
    EXPECT_TRUE(sheet.exportButton()->isEnabled());
}

// Each phase of an export shows only its own lines: the sheet grows for the preparing line and
// the progress, and shrinks back to the options when the export ends, with no empty gap.
TEST_F(ExportOptionsSheetTest, SheetFitsEachPhaseOfAnExport) {
    ExportOptionsSheet sheet(16.0 / 9.0, QSizeF(1920, 1080));
    sheet.show();
    QApplication::processEvents();
    const int optionsHeight = sheet.height();
    EXPECT_EQ(optionsHeight, sheet.sizeHint().height());

    // The window's new size comes back from the X server, later on a busy machine.
    sheet.setPreparing(true);
    EXPECT_TRUE(test::waitUntil([&] { return sheet.height() > optionsHeight; }));
    qv::test::saveScreenshot(sheet, QStringLiteral("editor_export_preparing"));

    sheet.setPreparing(false);
    sheet.setRendering(true);
    sheet.setProgress(0.5);
    sheet.setElapsed(3);
    EXPECT_TRUE(test::waitUntil([&] { return sheet.height() > optionsHeight; }));
    qv::test::saveScreenshot(sheet, QStringLiteral("editor_export_progress"));

    sheet.setRendering(false);
    sheet.setElapsed(std::nullopt);
    EXPECT_TRUE(test::waitUntil([&] { return sheet.height() == optionsHeight; })) << sheet.height();
    EXPECT_TRUE(sheet.isVisible());
    qv::test::saveScreenshot(sheet, QStringLiteral("editor_export_finished"));
}

// The size line, "preparing", the progress and the elapsed time are secondary texts: black at
// half strength over the sheet, as dark as text, not the pale grey of a disabled control. The
// confirming button is the prominent one, in the accent colour.
TEST_F(ExportOptionsSheetTest, SecondaryLinesReadAsTextAndExportIsProminent) {
    ExportOptionsSheet sheet(16.0 / 9.0, QSizeF(1920, 1080));
    sheet.show();
    sheet.setPreparing(true);
    sheet.setRendering(true);
    sheet.setProgress(0.5);
    sheet.setElapsed(75);
    QApplication::processEvents();
    const QImage shown = sheet.grab().toImage();
    qv::test::saveScreenshot(sheet, QStringLiteral("editor_export_secondary_lines"));
    const QColor background = sheet.palette().color(QPalette::Window);
    const QColor secondary = NamedColor::secondaryText();
    const int expected = int(background.red() * (1 - secondary.alphaF()));
    for (const QString& text : {sheet.descriptionText(), localizedText("preparing"), sheet.progressText(),
                                QStringLiteral("01:15")}) {
        SCOPED_TRACE(text.toStdString());
        QLabel* line = nullptr;
        for (QLabel* label : sheet.findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                line = label;
        ASSERT_TRUE(line);
        const QRect box(line->mapTo(&sheet, QPoint()), line->size());
        int darkest = 255;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                darkest = std::min(darkest, qGray(shown.pixel(x, y)));
        EXPECT_GE(darkest, expected - 4);
        EXPECT_LE(darkest, expected + 16) << "drawn paler than the secondary colour";
    }
    sheet.setRendering(false);
    sheet.setPreparing(false);
    QApplication::processEvents();
    QPushButton* confirm = sheet.exportButton();
    const QColor face = confirm->grab().toImage().pixelColor(4, confirm->height() / 2);
    const QColor accent = AppColor::appAccent();
    EXPECT_NEAR(face.red(), accent.red(), 6);
    EXPECT_NEAR(face.green(), accent.green(), 6);
    EXPECT_NEAR(face.blue(), accent.blue(), 6);
}

// The original-size choice is stored as "原始"; an English user reads "Original" on its button
// and in the size line, and the language can change while the sheet is open.
TEST_F(ExportOptionsSheetTest, ResolutionLabelsFollowTheLanguage) {
    ExportOptionsSheet sheet(1470.0 / 956.0, QSizeF(1470, 956));
    ASSERT_TRUE(sheet.optionButton(QStringLiteral("Original")));
    EXPECT_FALSE(sheet.optionButton(QStringLiteral("原始")));
    sheet.optionButton(QStringLiteral("Original"))->click();
    EXPECT_TRUE(sheet.optionButton(QStringLiteral("Original"))->isChecked());
    EXPECT_EQ(sheet.descriptionText(), QStringLiteral("Original (1470×956)"));
    EXPECT_TRUE(sheet.optionButton(QStringLiteral("1080p")));

    LanguageManager::shared().setSelectedLanguage(AppLanguage::Chinese);
    QApplication::processEvents();
    ASSERT_TRUE(sheet.optionButton(QStringLiteral("原始")));
    EXPECT_TRUE(sheet.optionButton(QStringLiteral("原始"))->isChecked());
    EXPECT_FALSE(sheet.optionButton(QStringLiteral("Original")));
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    QApplication::processEvents();
    EXPECT_TRUE(sheet.optionButton(QStringLiteral("Original"))->isChecked());
}

// Return confirms the export whatever was clicked before it: an option, or Cancel before the
// sheet was opened again; only the export button is ever the default.
TEST_F(ExportOptionsSheetTest, ReturnExportsAfterAnyClickInTheSheet) {
    ExportOptionsSheet sheet(16.0 / 9.0, QSizeF(1920, 1080));
    QList<ExportOptions> requested;
    QObject::connect(&sheet, &ExportOptionsSheet::exportRequested,
                     [&](const ExportOptions& options) { requested.append(options); });
    // The keys go to the sheet's own focus: other tests' windows share the display and can hold
    // the keyboard meanwhile.
    const auto open = [&] {
        sheet.show();
        return QTest::qWaitForWindowExposed(&sheet);
    };
    const auto pressReturn = [&] {
        ASSERT_TRUE(sheet.focusWidget());
        QTest::keyClick(sheet.focusWidget(), Qt::Key_Return);
    };
    ASSERT_TRUE(open());
    EXPECT_EQ(sheet.focusWidget(), sheet.exportButton());
    for (const char* option : {"720p", "30fps", "Low"}) {
        SCOPED_TRACE(option);
        QAbstractButton* button = sheet.optionButton(QString::fromLatin1(option));
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(sheet.exportButton()->isDefault()) << "the export button lost its frame";
        const qsizetype before = requested.size();
        pressReturn();
        EXPECT_EQ(requested.size(), before + 1);
    }
    ASSERT_FALSE(requested.isEmpty());
    EXPECT_EQ(requested.last(), (ExportOptions{ResolutionOption::p720, FrameRateOption::fps30, VideoQuality::low}));

    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    requested.clear();
    ASSERT_TRUE(open());
    EXPECT_EQ(sheet.focusWidget(), sheet.exportButton());
    pressReturn();
    EXPECT_TRUE(sheet.isVisible()) << "Return closed the sheet";
    EXPECT_EQ(requested.size(), 1);

    // Cancel reached with Tab is still not the default: Return exports, Space cancels.
    sheet.cancelButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(sheet.focusWidget(), sheet.cancelButton());
    EXPECT_TRUE(sheet.exportButton()->isDefault());
    pressReturn();
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(requested.size(), 2);
    QTest::keyClick(sheet.cancelButton(), Qt::Key_Space);
    EXPECT_FALSE(sheet.isVisible());
}

// Messages put together from a table's text and pieces of their own read as one sentence in
// every language: no quotation mark of a table doubles the code's, no half is left dangling.
TEST(MessagesFromPieces, ReadAsOneSentenceInEveryLanguage) {
    ExportOptionsSheet sheet(1470.0 / 956.0, QSizeF(1470, 956));
    sheet.setRendering(true);
    sheet.setProgress(0.42);
    struct Case {
        const char* message;
        std::function<QString()> text;
        const char* english;
        const char* simplified;
        const char* traditional;
    };
    const Case cases[] = {
        {"watermark delete question", [] { return CustomWatermarksPanel::deleteQuestion(QStringLiteral("logo.png")); },
         "Are you sure you want to delete 'logo.png'? This action cannot be undone.",
         "确定要删除 'logo.png'? 此操作无法撤销。", "確定要刪除 'logo.png'? 此操作無法復原。"},
        {"export progress", [&] { return sheet.progressText(); }, "Exporting… - 42%", "正在导出… - 42%",
         "正在匯出… - 42%"},
        {"original size", [] { return displayText(ResolutionOption::original, 1470.0 / 956.0, QSizeF(1470, 956)); },
         "Original (1470×956)", "原始 (1470×956)", "原始 (1470×956)"},
    };
    for (const auto& [language, column] : {std::pair{AppLanguage::English, &Case::english},
                                           {AppLanguage::Chinese, &Case::simplified},
                                           {AppLanguage::TraditionalChinese, &Case::traditional}}) {
        LanguageManager::shared().setSelectedLanguage(language);
        QApplication::processEvents();
        for (const Case& c : cases)
            EXPECT_EQ(c.text(), QString::fromUtf8(c.*column)) << c.message << " in " << rawValue(language).toStdString();
    }
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    QApplication::processEvents();
}

// A failed export tells its cause in the interface's language and names the file chosen, never
// the encoder's or the system's English alone; the system's cause, when it gave one, is the
// detail, in the interface's language when it is one a user can bring about, else in its own
// words; our own English stays in the log.
TEST(ExportFailureMessageTest, EachCauseIsToldInTheInterfacesLanguage) {
    const QString output = QStringLiteral("/videos/demo.mp4");
    const auto saying = [](Error error, const char* words) {
        error.systemReason = QString::fromUtf8(words);
        return error;
    };
    const struct {
        const char* cause;
        Error error;
        const char* english;
        const char* simplified;
        const char* detail;            // the detail's cause, if any: English, then Chinese
        const char* simplifiedDetail;
    } cases[] = {
        {"disk full",
         saying(mediaError(MediaErrorCode::diskFull, QStringLiteral("Cannot write to demo.mp4: No space left on device")),
                "No space left on device"),
         "demo.mp4 was not saved because the disk is full. Free some space or choose another folder.",
         "未能保存 demo.mp4，因为磁盘已满。请释放空间或选择其他文件夹。", "The disk is full.", "磁盘已满。"},
        {"read-only disk",
         saying(mediaError(MediaErrorCode::readOnly, QStringLiteral("Cannot create demo.mp4: Read-only file system")),
                "Read-only file system"),
         "demo.mp4 was not saved because its folder is on a read-only disk. Choose another folder.",
         "未能保存 demo.mp4，因为所在文件夹位于只读磁盘上。请选择其他文件夹。", "The disk is read-only.", "磁盘为只读。"},
        {"no permission",
         saying(mediaError(MediaErrorCode::accessDenied, QStringLiteral("Cannot create demo.mp4: Permission denied")),
                "Permission denied"),
         "demo.mp4 was not saved because writing to its folder is not permitted. Choose another folder.",
         "未能保存 demo.mp4，因为没有写入该文件夹的权限。请选择其他文件夹。",
         "You do not have permission to change this file or folder.", "您没有更改此文件或文件夹的权限。"},
        {"write refused", mediaError(MediaErrorCode::writeFailed, QStringLiteral("demo.mp4 already exists")),
         "demo.mp4 was not saved because the file cannot be written there. Choose another folder.",
         "未能保存 demo.mp4，因为无法在该位置写入文件。请选择其他文件夹。", nullptr, nullptr},
        {"encoder", saying(mediaError(MediaErrorCode::encoderFailure, QStringLiteral("Cannot open libx264: Invalid argument")),
                           "Invalid argument"),
         "demo.mp4 was not saved because of an unexpected error.", "未能保存 demo.mp4，发生了意外错误。", "Invalid argument",
         "Invalid argument"},
        {"screen video gone", exportError(ExportErrorCode::missingInput, QStringLiteral("The recorded screen video does not exist")),
         "demo.mp4 was not saved because the recording's screen video is missing.",
         "未能保存 demo.mp4，因为录制的屏幕视频已丢失。", nullptr, nullptr},
        {"unreadable frame", exportError(ExportErrorCode::frameUnavailable, QStringLiteral("No frame of the recording at 2 s")),
         "demo.mp4 was not saved because part of the recording cannot be read.",
         "未能保存 demo.mp4，因为部分录制内容无法读取。", nullptr, nullptr},
        {"all cut", exportError(ExportErrorCode::nothingToExport, QStringLiteral("Every segment of the timeline is skipped")),
         "demo.mp4 was not saved because no part of the timeline is left to export.",
         "未能保存 demo.mp4，因为时间轴上没有可导出的内容。", nullptr, nullptr},
        {"over the recording", exportError(ExportErrorCode::outputIsRecording, QStringLiteral("demo.mp4 is a file of the recording")),
         "demo.mp4 is a file of the recording. Choose another name for the video.",
         "demo.mp4 是录制内容的文件。请为视频选择其他名称。", nullptr, nullptr},
        {"folder gone", exportError(ExportErrorCode::outputFolderGone, QStringLiteral("The folder /videos no longer exists")),
         "The folder /videos no longer exists, so demo.mp4 was not saved.", "文件夹 /videos 已不存在，因此未能保存 demo.mp4。",
         nullptr, nullptr},
    };
    for (const auto& [language, simplified] : {std::pair{AppLanguage::English, false}, {AppLanguage::Chinese, true}}) {
        LanguageManager::shared().setSelectedLanguage(language);
        QApplication::processEvents();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.cause);
            const ExportFailureMessage message = exportFailureMessage(c.error, output);
            EXPECT_EQ(message.text, QString::fromUtf8(simplified ? c.simplified : c.english));
            EXPECT_EQ(message.detail, c.detail ? QString::fromUtf8(simplified ? "系统提示：" : "The system says: ") +
                                                     QString::fromUtf8(simplified ? c.simplifiedDetail : c.detail)
                                               : QString());
        }
    }
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    QApplication::processEvents();
}

// The causes a user can bring about are told in the interface's language, whichever of the
// system's texts brought them (the C library's or Qt's errorString of a real failure); other words
// stay as the system gave them, and no words stay none.
TEST(FailureTextsTest, CausesAUserCanBringAboutAreToldInTheInterfacesLanguage) {
    const auto restore = qScopeGuard([] {
        LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
        QApplication::processEvents();
    });
    const auto words = [](int code) { return QString::fromLocal8Bit(std::strerror(code)); };
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // What Qt says of a file that cannot be made where its folder is missing.
    QFile missing(QDir(home.path()).filePath(QStringLiteral("gone/demo.json")));
    ASSERT_FALSE(missing.open(QIODevice::WriteOnly));
    const struct {
        const char* name;
        QString systemWords;
        const char* english;   // none: the words stay as they are
        const char* simplified;
    } cases[] = {
        {"permission denied", words(EACCES), "You do not have permission to change this file or folder.",
         "您没有更改此文件或文件夹的权限。"},
        {"locked", words(EPERM), "The system does not allow this change: the file or folder is locked or protected.",
         "系统不允许此更改：该文件或文件夹已被锁定或受保护。"},
        {"disk full", words(ENOSPC), "The disk is full.", "磁盘已满。"},
        {"quota", words(EDQUOT), "Your disk quota is used up.", "您的磁盘配额已用完。"},
        {"read-only", words(EROFS), "The disk is read-only.", "磁盘为只读。"},
        {"missing", words(ENOENT), "The file or folder no longer exists.", "该文件或文件夹已不存在。"},
        {"missing, as Qt says it", missing.errorString(), "The file or folder no longer exists.", "该文件或文件夹已不存在。"},
        {"exists", words(EEXIST), "A file or folder of that name already exists.", "已存在同名的文件或文件夹。"},
        {"not empty", words(ENOTEMPTY), "The folder is not empty.", "该文件夹不是空的。"},
        {"name too long", words(ENAMETOOLONG), "The name is too long for this disk.", "名称对此磁盘来说过长。"},
        {"too many open files", words(EMFILE), "Too many files are open. Close some apps, then try again.",
         "打开的文件过多。请关闭一些应用，然后重试。"},
        {"too many open files in the system", words(ENFILE), "Too many files are open. Close some apps, then try again.",
         "打开的文件过多。请关闭一些应用，然后重试。"},
        {"disk error", words(EIO), "The disk could not be read or written (an input/output error).",
         "无法读写磁盘（输入/输出错误）。"},
        {"another cause", words(EINVAL), nullptr, nullptr},
        {"a decoder's words", QStringLiteral("Invalid data found when processing input"), nullptr, nullptr},
        {"no words", QString(), nullptr, nullptr},
    };
    for (const auto& [language, simplified] : {std::pair{AppLanguage::English, false}, {AppLanguage::Chinese, true}}) {
        LanguageManager::shared().setSelectedLanguage(language);
        QApplication::processEvents();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (simplified ? " (zh-Hans)" : " (en)"));
            const QString told = localizedSystemReason(c.systemWords);
            EXPECT_EQ(told, c.english ? QString::fromUtf8(simplified ? c.simplified : c.english) : c.systemWords);
            if (simplified && c.english) {
                EXPECT_TRUE(test::latinWords(told, {}).isEmpty()) << told.toStdString();
            }
        }
    }
}

// Why the editor could not load its project, and why its preview cannot draw: a sentence in the
// interface's language, then the failure's own words; a view showing one follows a change of language.
TEST(FailureTextsTest, LoadAndPreviewFailuresAreToldInTheInterfacesLanguage) {
    const QString json = QStringLiteral("cursors.json: invalid JSON at offset 3");
    const QString egl = QStringLiteral("Cannot create an OpenGL 3.3 core context (EGL error 0x3009)");
    LoadFailureView view;
    const struct {
        const char* name;
        std::function<QString()> text;
        const char* english;
        const char* simplified;
        const char* traditional;
        QString detail;  // follows on a line of its own
    } cases[] = {
        {"load out of memory",
         [&] {
             view.setFailure(sceneLoadErrorOf(std::bad_alloc()));
             return view.message();
         },
         "This project could not be opened: there is not enough memory.", "无法打开此项目：内存不足。",
         "無法開啟此專案：記憶體不足。", QString()},
        {"load failed",
         [&] {
             view.setFailure(sceneLoadErrorOf(std::runtime_error(json.toStdString())));
             return view.message();
         },
         "This project could not be opened.", "无法打开此项目。", "無法開啟此專案。", json},
        {"no context", [&] { return previewFailureText(PreviewFrameRenderer::Failure::noContext, egl); },
         "The preview cannot be drawn: this computer offers no OpenGL 3.3 graphics.",
         "无法绘制预览：这台电脑不提供 OpenGL 3.3 图形支持。", "無法繪製預覽：這台電腦不提供 OpenGL 3.3 圖形支援。", egl},
        {"old OpenGL",
         [&] {
             return previewFailureText(PreviewFrameRenderer::Failure::openGlTooOld,
                                       QStringLiteral("The scene needs OpenGL 3.3; the current context offers 3.1"));
         },
         "The preview cannot be drawn: the graphics driver offers an OpenGL older than 3.3.",
         "无法绘制预览：显卡驱动提供的 OpenGL 版本低于 3.3。", "無法繪製預覽：顯示卡驅動程式提供的 OpenGL 版本低於 3.3。",
         QStringLiteral("The scene needs OpenGL 3.3; the current context offers 3.1")},
        {"shaders", [&] { return previewFailureText(PreviewFrameRenderer::Failure::programNotBuilt, QString()); },
         "The preview cannot be drawn: the graphics driver could not build its shaders.",
         "无法绘制预览：显卡驱动无法编译预览所需的着色器。", "無法繪製預覽：顯示卡驅動程式無法編譯預覽所需的著色器。", QString()},
    };
    for (const auto& [language, column] : {std::pair{AppLanguage::English, 0}, {AppLanguage::Chinese, 1},
                                           {AppLanguage::TraditionalChinese, 2}}) {
        LanguageManager::shared().setSelectedLanguage(language);
        QApplication::processEvents();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(column));
            const QString sentence = QString::fromUtf8(column == 0 ? c.english : column == 1 ? c.simplified : c.traditional);
            const QString words = column == 0 ? QStringLiteral("The system says: ")
                                              : QString::fromUtf8(column == 1 ? "系统提示：" : "系統提示：");
            const QString text = c.text();
            EXPECT_EQ(text, c.detail.isEmpty() ? sentence : sentence + QLatin1Char('\n') + words + c.detail);
            if (column > 0) {
                EXPECT_TRUE(test::latinWords(text, {c.detail, QStringLiteral("OpenGL")}).isEmpty()) << text.toStdString();
            }
        }
    }
    // The view shown in Chinese turns English with the interface.
    LanguageManager::shared().setSelectedLanguage(AppLanguage::Chinese);
    QApplication::processEvents();
    view.setFailure(sceneLoadErrorOf(std::runtime_error(json.toStdString())));
    view.resize(900, 600);
    view.show();
    test::saveScreenshot(view, QStringLiteral("editor_load_failure_zh-Hans"));
    EXPECT_EQ(view.retryButton().text(), QString::fromUtf8("重试"));
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    QApplication::processEvents();
    EXPECT_EQ(view.message(), QStringLiteral("This project could not be opened.\nThe system says: ") + json);
    EXPECT_EQ(view.retryButton().text(), QStringLiteral("Retry"));
}

TEST(ExportSavePanelTest, DefaultNameCarriesTheMomentToTheSecond) {
    const QDateTime moment(QDate(2025, 3, 7), QTime(14, 5, 9));
    EXPECT_EQ(defaultExportFileName(moment), QStringLiteral("recording_2025-03-07_14-05-09.mp4"));
}

using test::openSavePanel;

void pressEscape(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// The save dialog asks in words, above its rows, modal to the sheet that opened it (not to the
// application), and reports the user's answer once: the chosen file with ".mp4", or nothing.
TEST(ExportSavePanelTest, ShowsItsMessageAndReportsTheAnswerOnce) {
    QTemporaryDir folder;
    QDialog sheet;
    sheet.show();
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "save" : "cancel");
        QList<std::optional<QString>> answers;
        QDialog* shown = showExportSavePanel(&sheet, QStringLiteral("recording_2025-03-07_14-05-09.mp4"),
                                             [&](std::optional<QString> path) { answers.append(path); });
        QFileDialog* dialog = openSavePanel();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(shown, dialog);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), &sheet);
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("exportSaveMessage"));
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->isVisible());
        EXPECT_EQ(message->text(), QStringLiteral("Choose where to save the video"));
        auto* files = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(files);
        EXPECT_EQ(files->text(), QStringLiteral("recording_2025-03-07_14-05-09.mp4"));
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(list);
        EXPECT_LT(message->mapTo(dialog, QPoint(0, 0)).y(), list->mapTo(dialog, QPoint(0, 0)).y());
        if (accept) {
            test::saveScreenshot(*dialog, QStringLiteral("editor_export_save_panel"));
            dialog->setDirectory(folder.path());
            // Typed: the dialog has the keyboard, and selectFile() leaves a focused name field as it is.
            files->setText(QStringLiteral("demo"));
            static_cast<QDialog*>(dialog)->accept();
        } else {
            dialog->reject();
        }
        QApplication::processEvents();
        ASSERT_EQ(answers.size(), 1);
        if (accept)
            EXPECT_EQ(answers.first(), QDir(folder.path()).filePath(QStringLiteral("demo.mp4")));
        else
            EXPECT_EQ(answers.first(), std::nullopt);
        EXPECT_FALSE(openSavePanel());
    }
}

// A video is written with ".mp4" whatever else the typed name ends with, and the question about
// replacing a file is about that name, not the one typed.
TEST(ExportSavePanelTest, TypedNamesGetTheVideoExtensionBeforeTheReplaceQuestion) {
    const struct {
        const char* typed;
        const char* existing; // a file already in the folder, or null
        const char* written;
        bool asked;           // whether the dialog asks before replacing it
    } cases[] = {
        {"demo", nullptr, "demo.mp4", false},
        {"Alpha.qvrx", nullptr, "Alpha.qvrx.mp4", false},
        {"Demo.QVRX", nullptr, "Demo.QVRX.mp4", false},
        {"take.mp4", nullptr, "take.mp4", false},
        {"Take.MP4", nullptr, "Take.MP4", false},
        {"Alpha.qvrx", "Alpha.qvrx", "Alpha.qvrx.mp4", false},
        {"Alpha.qvrx", "Alpha.qvrx.mp4", "Alpha.qvrx.mp4", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + std::string(" with ") + (c.existing ? c.existing : "an empty folder"));
        QTemporaryDir folder;
        if (c.existing) {
            QFile file(QDir(folder.path()).filePath(QString::fromUtf8(c.existing)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QList<std::optional<QString>> answers;
        showExportSavePanel(nullptr, QStringLiteral("recording.mp4"),
                            [&](std::optional<QString> path) { answers.append(path); });
        QFileDialog* dialog = openSavePanel();
        ASSERT_TRUE(dialog);
        dialog->setDirectory(folder.path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setText(QString::fromUtf8(c.typed));
        // The question runs its own loop: it is answered from there, and what it says is kept.
        QStringList questions;
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            for (auto* box : dialog->findChildren<QMessageBox*>())
                if (box->isVisible()) {
                    questions.append(box->text());
                    box->button(QMessageBox::Yes)->click();
                }
        });
        answerer.start(10);
        static_cast<QDialog*>(dialog)->accept();
        answerer.stop();
        QApplication::processEvents();
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(answers.first(), QDir(folder.path()).filePath(QString::fromUtf8(c.written)));
        if (c.asked) {
            ASSERT_EQ(questions.size(), 1);
            EXPECT_TRUE(questions.first().contains(QString::fromUtf8(c.written))) << questions.first().toStdString();
        } else {
            EXPECT_TRUE(questions.isEmpty()) << questions.join(u'|').toStdString();
        }
        EXPECT_FALSE(openSavePanel());
    }
}

// The save dialog starts in the user's videos folder and, on an account without one, in the home
// folder, never in the folder the application happened to be started from.
TEST(ExportSavePanelTest, StartsInTheVideosFolderElseAtHome) {
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString aside = videos + QStringLiteral(".aside");
    ASSERT_TRUE(QFileInfo(videos).isDir());
    QTemporaryDir home, started;
    // The process's home, working folder and videos folder are put back however the test ends.
    struct Restore {
        QByteArray home = qgetenv("HOME");
        QString current = QDir::currentPath();
        QString videos, aside;
        ~Restore() {
            qputenv("HOME", home);
            QDir::setCurrent(current);
            if (QFileInfo::exists(aside))
                QDir().rename(aside, videos);
        }
    } restore{.videos = videos, .aside = aside};
    qputenv("HOME", home.path().toUtf8());
    QDir::setCurrent(started.path());
    const struct {
        const char* name;
        bool videosFolder;
        QString expected;
    } cases[] = {{"videos folder", true, videos}, {"no videos folder", false, home.path()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.videosFolder) {
            ASSERT_TRUE(QDir().rename(videos, aside));
        }
        showExportSavePanel(nullptr, QStringLiteral("demo.mp4"), [](std::optional<QString>) {});
        QFileDialog* dialog = openSavePanel();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(c.expected).absolutePath());
        dialog->reject();
        QApplication::processEvents();
    }
}

// The title bar's export button of an editor, on screen.
struct ShownExportButton {
    ShownExportButton() {
        button->setSource(16.0 / 9.0, QSizeF(1920, 1080));
        host.show();
    }
    QTemporaryDir folder;
    TimelineViewModel model{0, nullptr, QStringLiteral("export-test"), folder.path(), std::nullopt};
    QWidget host;
    ExportButton* button = new ExportButton(model, &host);
};

// The title bar frames the export button 18 high and at least 100 wide: wider only where a
// language's label needs it. The label, symbol and text, fits the frame in every language.
TEST_F(ExportOptionsSheetTest, TheExportButtonIsEighteenHighAndItsLabelFits) {
    const AppLanguage before = LanguageManager::shared().selectedLanguage();
    const ShownExportButton shown;
    ExportButton* button = shown.button;
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Chinese, AppLanguage::TraditionalChinese}) {
        SCOPED_TRACE(int(language));
        LanguageManager::shared().setSelectedLanguage(language);
        QApplication::processEvents();
        EXPECT_EQ(button->text(), localizedText("export_video"));
        EXPECT_EQ(button->height(), ExportButton::framedHeight);
        EXPECT_EQ(ExportButton::framedHeight, 18);
        EXPECT_GE(button->width(), 100);
        // What the label needs, padding included, against the frame it has.
        const QSize needed = button->sizeHint();
        EXPECT_LE(needed.width(), button->width());
        EXPECT_LE(needed.height(), button->height());
        const QFontMetrics metrics(button->font());
        EXPECT_LE(metrics.height(), button->height());
        EXPECT_LE(button->iconSize().height(), metrics.height());
        EXPECT_LE(button->iconSize().width() + metrics.horizontalAdvance(button->text()), button->width());
    }
    LanguageManager::shared().setSelectedLanguage(before);
    QApplication::processEvents();
}

// The export's total time is announced half a second after its file is written, never after an
// export that wrote nothing: a failed export, then a written one, give one announcement.
TEST_F(ExportOptionsSheetTest, OnlyAWrittenExportIsAnnouncedAsComplete) {
    const ShownExportButton shown;
    ExportButton* button = shown.button;
    QStringList messages;
    const QMetaObject::Connection observer = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("ShowExportCompleteNotification"), button,
        [&](const Notification& note) { messages << note.userInfo.value(QStringLiteral("message")).toString(); });
    const QString file = QDir(shown.folder.path()).filePath(QStringLiteral("demo.mp4"));
    for (const bool written : {false, true}) {
        button->exportTo(file, ExportOptions{});
        button->exportStarted();
        button->setRendering(false);
        if (written)
            button->exportSucceeded(file);
    }
    ASSERT_TRUE(test::waitUntil([&] { return !messages.isEmpty(); }));
    QApplication::processEvents();
    EXPECT_EQ(messages, QStringList{QStringLiteral("导出完成，总耗时: 00:00")});
    NotificationCenter::defaultCenter().removeObserver(observer);
}

// Once the export has written its file the sheet says so and names the file, in the user's
// language, whether or not a file manager can show it; the next export or closing the sheet
// takes the line away.
TEST_F(ExportOptionsSheetTest, TheSheetNamesTheFileAnExportWrote) {
    const ShownExportButton shown;
    ExportButton* button = shown.button;
    const QTemporaryDir& folder = shown.folder;
    const QString written = QDir(folder.path()).filePath(QStringLiteral("a rather long name of a demo video.mp4"));
    button->exportTo(written, ExportOptions{});
    ExportOptionsSheet* sheet = button->sheet();
    ASSERT_TRUE(sheet);
    button->exportStarted();
    button->setRendering(false);
    button->exportSucceeded(written);
    QApplication::processEvents();
    auto* path = sheet->findChild<QLineEdit*>(QStringLiteral("exportFinishedPath"));
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->isVisible());
    EXPECT_TRUE(path->isReadOnly());
    EXPECT_EQ(path->text(), written);
    EXPECT_EQ(sheet->finishedText(), QStringLiteral("Export finished\nThe video is saved here:\n") + written);
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
    test::saveScreenshot(*sheet, QStringLiteral("editor_export_written"));
    for (const auto& [language, words] : {std::pair{AppLanguage::Chinese, "导出完成"},
                                          {AppLanguage::TraditionalChinese, "匯出完成"}}) {
        LanguageManager::shared().setSelectedLanguage(language);
        QApplication::processEvents();
        EXPECT_TRUE(sheet->finishedText().startsWith(QString::fromUtf8(words))) << sheet->finishedText().toStdString();
        EXPECT_TRUE(sheet->finishedText().endsWith(written));
    }
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    QApplication::processEvents();

    // The next export begins without it; so does the sheet opened again after closing.
    button->exportTo(QDir(folder.path()).filePath(QStringLiteral("next.mp4")), ExportOptions{});
    EXPECT_TRUE(sheet->finishedText().isEmpty());
    EXPECT_FALSE(path->isVisible());
    button->exportStarted();
    button->setRendering(false);
    button->exportSucceeded(QDir(folder.path()).filePath(QStringLiteral("next.mp4")));
    EXPECT_TRUE(path->isVisible());
    sheet->cancelButton()->click();
    button->click();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->finishedText().isEmpty());
    EXPECT_FALSE(path->isVisible());
}

// From the file's choice to the end of rendering the sheet shows the export: the sheet's end
// while the save dialog is open (its Cancel, Escape, the window's close) ends the dialog too and
// exports nothing; while rendering neither Escape nor the window's close takes it away; and a
// second export waits until the first has ended.
TEST_F(ExportOptionsSheetTest, TheSheetFollowsOneExportToItsEnd) {
    const ShownExportButton shown;
    ExportButton* button = shown.button;
    const QTemporaryDir& folder = shown.folder;
    QSignalSpy requested(button, &ExportButton::renderRequested);

    button->click();
    ExportOptionsSheet* sheet = button->sheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->isVisible());
    const std::pair<const char*, std::function<void()>> ends[] = {
        {"cancel", [&] { sheet->cancelButton()->click(); }},
        {"escape", [&] { pressEscape(*sheet); }},
        {"close", [&] { sheet->close(); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        button->click();
        sheet->exportButton()->click();
        QPointer<QFileDialog> dialog = openSavePanel();
        ASSERT_TRUE(dialog);
        sheet->exportButton()->click(); // the dialog is already open: no second one
        end();
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_TRUE(test::waitUntil([&] { return !dialog; })) << "the save dialog outlived its sheet";
        EXPECT_EQ(requested.size(), 0);
    }
    button->click();
    sheet->exportButton()->click();
    QFileDialog* dialog = openSavePanel();
    ASSERT_TRUE(dialog);
    dialog->setDirectory(folder.path());
    dialog->selectFile(QStringLiteral("first.mp4"));
    static_cast<QDialog*>(dialog)->accept();
    QApplication::processEvents();
    EXPECT_FALSE(openSavePanel());
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.first().at(0).toString(), QDir(folder.path()).filePath(QStringLiteral("first.mp4")));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(button->isPreparing());
    EXPECT_FALSE(sheet->exportButton()->isEnabled());

    // Neither a second file nor a second confirmation starts another export meanwhile.
    button->exportTo(QDir(folder.path()).filePath(QStringLiteral("second.mp4")), ExportOptions{});
    sheet->exportButton()->click();
    EXPECT_FALSE(openSavePanel());
    EXPECT_EQ(requested.size(), 1);

    button->exportStarted();
    button->setProgress(0.42);
    pressEscape(*sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->close());
    EXPECT_TRUE(sheet->isVisible());
    button->exportTo(QDir(folder.path()).filePath(QStringLiteral("second.mp4")), ExportOptions{});
    EXPECT_EQ(requested.size(), 1);
    QApplication::processEvents();
    EXPECT_TRUE(sheet->findChild<QProgressBar*>()->isVisible());
    EXPECT_EQ(sheet->findChild<QProgressBar*>()->value(), 420);
    EXPECT_TRUE(sheet->progressText().endsWith(QStringLiteral(" - 42%")));
    EXPECT_FALSE(sheet->cancelButton()->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    test::saveScreenshot(*sheet, QStringLiteral("editor_export_sheet_mid_render"));

    // Ended, the sheet closes as usual and the next export may start.
    button->setRendering(false);
    EXPECT_TRUE(sheet->exportButton()->isEnabled());
    pressEscape(*sheet);
    EXPECT_FALSE(sheet->isVisible());
    button->exportTo(QDir(folder.path()).filePath(QStringLiteral("second.mp4")), ExportOptions{});
    EXPECT_EQ(requested.size(), 2);
    EXPECT_TRUE(sheet->isVisible());
}

} // namespace
} // namespace qv
