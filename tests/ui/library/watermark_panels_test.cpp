#include "watermark_panels_fixture.h"

#include "library/library_storage.h"
#include "project/app_language.h"
#include "project/file_path_manager.h"
#include "project/localization_tables.h"
#include "project/localized_text.h"
#include "project/project_manager.h"
#include "render/test_renderers.h"
#include "scene/scene_fixture.h"
#include "support/readable_texts.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/common/named_colors.h"
#include "ui/common/plain_text.h"
#include "ui/common/switch_button.h"
#include "ui/common/text_styles.h"
#include "ui/library/custom_background_selector.h"
#include "ui/library/custom_watermarks_panel.h"
#include "ui/library/inline_watermark_panel.h"
#include "ui/library/library_file_intake.h"
#include "ui/library/library_texts.h"
#include "ui/library/refused_files_notice.h"
#include "ui/library/scene_library_adapters.h"
#include "ui/library/watermark_drop_zone.h"
#include "ui/library/watermark_grid.h"
#include "ui/library/watermark_placement_preview.h"
#include "ui/library/watermark_presets_section.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <functional>

using namespace qv;
using namespace qv::test;


TEST_F(WatermarkPanelsTest, TheSwitchShowsTheCleanNoticeOrTheLibrary) {
    scene->setMemberWatermarkEnabled(false);
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    EXPECT_FALSE(panel.placementPanel().isVisible());
    saveScreenshot(*window, QStringLiteral("library_watermarks_off"));
    panel.enableSwitch().click();
    EXPECT_TRUE(scene->memberWatermarkEnabled());
    // An empty library: the placement editor's drop zone alone.
    EXPECT_TRUE(panel.placementPanel().isVisible());
    EXPECT_TRUE(panel.placementPanel().dropZone().isVisible());
    EXPECT_FALSE(panel.grid().isVisible());
    saveScreenshot(*window, QStringLiteral("library_watermarks_empty"));
    // Texts follow the in-app language at once.
    LanguageManager::shared().setSelectedLanguage(AppLanguage::Chinese);
    QApplication::processEvents();
    EXPECT_NE(panel.switchLabel().text(), QStringLiteral("enable_watermark"));
    const QString chinese = panel.switchLabel().text();
    saveScreenshot(*window, QStringLiteral("library_watermarks_empty_zh_hans"));
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    QApplication::processEvents();
    EXPECT_NE(panel.switchLabel().text(), chinese);
}

// The upload label is its caption with an arrow as big as the caption's letters.
TEST_F(WatermarkPanelsTest, TheUploadArrowIsAsBigAsItsCaption) {
    scene->setMemberWatermarkEnabled(true);
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    const int caption = textStyleSize(TextStyle::Caption);
    EXPECT_EQ(panel.uploadButton().font().pixelSize(), textStyleFont(TextStyle::Caption).pixelSize());
    EXPECT_EQ(panel.uploadButton().iconSize(), QSize(caption, caption));
    const QList<QSize> sizes = panel.uploadButton().icon().availableSizes();
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_TRUE(sizes.contains(QSize(caption, caption))) << sizes.first().width();
}

// The switch is the sidebar's own: a press on it turns the watermark on, another off.
TEST_F(WatermarkPanelsTest, TheWatermarkSwitchIsTheSidebarSwitch) {
    scene->setMemberWatermarkEnabled(false);
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    const QList<SwitchButton*> switches = panel.findChildren<SwitchButton*>();
    ASSERT_EQ(switches.size(), 1) << "the on/off row has no sidebar switch";
    SwitchButton& button = *switches[0];
    EXPECT_TRUE(button.isVisible());
    EXPECT_EQ(button.accessibleName(), panel.switchLabel().text());
    for (const bool on : {true, false}) {
        click(button, button.rect().center());
        EXPECT_EQ(scene->memberWatermarkEnabled(), on);
        EXPECT_EQ(button.isChecked(), on);
        EXPECT_EQ(panel.placementPanel().isVisible(), on);
    }
}

// Under the images: the divider, a flat line in the separator colour, stands 8 points clear of the column's spacing above and below;
// in the placement editor the preset list stands as far below the save row as the editor's
// rows stand apart, plus its own 4.
TEST_F(WatermarkPanelsTest, TheDividerAndThePresetListKeepTheirSpacing) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    uploadThroughButton(panel, {image(QStringLiteral("logo.png"), Qt::darkCyan, {100, 100})});
    // Room for the whole page, so nothing is squeezed.
    window->resize(window->width(), 1000);
    ASSERT_TRUE(waitUntil([&] { return panel.height() >= panel.heightForWidth(panel.width()); }));
    QFrame* line = nullptr;
    for (QFrame* frame : panel.findChildren<QFrame*>())
        if (frame->frameShape() == QFrame::HLine && frame->isVisible())
            line = frame;
    ASSERT_TRUE(line);
    // One flat line in the separator colour, as every divider is drawn.
    EXPECT_EQ(line->frameShadow(), QFrame::Plain);
    EXPECT_EQ(line->palette().color(QPalette::WindowText).rgba(), NamedColor::separator().rgba());
    const auto top = [&](const QWidget& widget) { return widget.mapTo(&panel, QPoint()).y(); };
    const int gridBottom = top(panel.grid()) + panel.grid().height();
    const int lineBottom = top(*line) + line->height();
    EXPECT_EQ(top(*line) - gridBottom, 16 + 8);
    EXPECT_EQ(top(panel.positionTitle()) - lineBottom, 8 + 16);

    WatermarkPresetsSection& section = panel.placementPanel().presetsSection();
    ASSERT_TRUE(section.saveButton().isVisible());
    const int saveBottom = top(section.saveButton()) + section.saveButton().height();
    EXPECT_EQ(top(section.listTitle()) - saveBottom, 12 + 4);
    saveScreenshot(*window, QStringLiteral("library_watermark_spacing"));
}

TEST_F(WatermarkPanelsTest, ABatchUploadNamesRefusedFilesAndPlacesTheLastImage) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    InlineWatermarkPanel& placement = panel.placementPanel();
    const QString text = QDir(sources).filePath(QStringLiteral("b.txt"));
    QFile(text).open(QIODevice::WriteOnly);
    testing::internal::CaptureStdout();
    uploadThroughDropZone(placement, {image(QStringLiteral("a.png"), Qt::red, {200, 100}), text,
                                      image(QStringLiteral("c.png"), Qt::blue, {120, 120})});
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(watermarks->watermarks().size(), 2);
    const CustomWatermark last = watermarks->watermarks()[1];
    EXPECT_EQ(scene->selectedCustomWatermarkId(), last.id);
    // The library took the place of the drop zone, and names the refused file under its images,
    // without why: only standard output says that.
    EXPECT_EQ(panel.refusalMessage().text(), QStringLiteral("Some images could not be uploaded: b.txt"));
    EXPECT_NE(printed.find("Failed to upload watermark b.txt: Unsupported image format: .txt\n"), std::string::npos)
        << printed;
    // The new image was placed in the bottom-right corner, on a panel of its own.
    InlineWatermarkPanel& shown = panel.placementPanel();
    EXPECT_NE(&shown, &placement);
    ASSERT_TRUE(shown.watermark() && shown.watermark()->id == last.id);
    EXPECT_FALSE(shown.isUploading());
    EXPECT_EQ(shown.uploadProgress(), 0);
    EXPECT_EQ(shown.selectedCorner(), WatermarkCorner::BottomRight);
    const std::optional<CustomWatermark> stored = watermarks->watermark(last.id);
    ASSERT_TRUE(stored && stored->customPosition);
    EXPECT_EQ(stored->position, WatermarkPosition::Custom);
    EXPECT_GT(stored->customPosition->x(), 0.9);
    EXPECT_TRUE(scene->customWatermarkNode());
    EXPECT_EQ(panel.selectedWatermarkId(), last.id);
    EXPECT_TRUE(panel.grid().isVisible());
    EXPECT_EQ(panel.grid().watermarks().size(), 2);
    saveScreenshot(*window, QStringLiteral("library_watermarks_placed"));
}

// The drop zone names every refused file, in upload order, and never says why; each reason goes
// to standard output.
TEST_F(WatermarkPanelsTest, RefusedImagesAreNamedWithoutTheirReasons) {
    InlineWatermarkPanel placement(*model, *watermarks, *presets);
    show(placement);
    QStringList files;
    QStringList names;
    for (const RefusedFile& refused : refusedFiles()) {
        files.append(refused.path);
        names.append(QFileInfo(refused.path).fileName());
    }
    for (const AppLanguage language : {AppLanguage::English, AppLanguage::Chinese}) {
        const bool english = language == AppLanguage::English;
        SCOPED_TRACE(english ? "English" : "Chinese");
        LanguageManager::shared().setSelectedLanguage(language);
        QApplication::processEvents();
        testing::internal::CaptureStdout();
        uploadThroughDropZone(placement, files);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(watermarks->watermarks().isEmpty());
        const QString lead = english ? QStringLiteral("Some images could not be uploaded")
                                     : localizedText("batch_upload_partial_failure");
        EXPECT_NE(lead, QStringLiteral("batch_upload_partial_failure"));
        EXPECT_EQ(placement.uploadError(), lead + QStringLiteral(": ") + names.join(QStringLiteral(", ")));
        EXPECT_EQ(placement.dropZone().errorLabel().text(), placement.uploadError());
        for (const char* reason : {"image_refused_not_image", "image_refused_too_many_pixels", "image_refused_too_large"})
            EXPECT_FALSE(placement.uploadError().contains(localizedText(reason))) << reason;
        for (const QString& name : names)
            EXPECT_NE(printed.find("Failed to upload watermark " + name.toStdString() + ": "), std::string::npos) << printed;
        EXPECT_EQ(placement.uploadProgress(), 0);
        EXPECT_FALSE(placement.isUploading());
        saveScreenshot(*window, english ? QStringLiteral("library_watermark_refused")
                                        : QStringLiteral("library_watermark_refused_zh_hans"));
    }
    LanguageManager::shared().setSelectedLanguage(AppLanguage::English);
    QApplication::processEvents();
}

// Dropped items that give neither a file nor an image start no batch and change nothing.
TEST_F(WatermarkPanelsTest, ADropOfOnlyUnusableItemsChangesNothing) {
    InlineWatermarkPanel placement(*model, *watermarks, *presets);
    show(placement);
    QMimeData data;
    // Image data that makes no image, and an address that is no file.
    data.setImageData(QImage());
    data.setUrls({QUrl(QStringLiteral("https://example.com/logo.png"))});
    bool finished = false;
    QObject::connect(&placement, &InlineWatermarkPanel::uploadsFinished, [&] { finished = true; });
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&placement.dropZone(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&placement.dropZone(), &drop);
    EXPECT_FALSE(placement.isUploading());
    QApplication::processEvents();
    EXPECT_FALSE(placement.isUploading());
    EXPECT_FALSE(finished);
    EXPECT_TRUE(placement.uploadError().isEmpty());
    EXPECT_TRUE(placement.dropZone().errorLabel().text().isEmpty());
    EXPECT_TRUE(watermarks->watermarks().isEmpty());
}

// A refused file is named on screen whichever way it came: through the library's upload button,
// with its reason, or in a batch dropped on the empty library's zone that also brings an image, so
// that the library takes the zone's place, by its name alone.
TEST_F(WatermarkPanelsTest, RefusedFilesAreNamedOnScreenWhicheverWayTheyCame) {
    enum class Road { DropZone, UploadButton };
    for (const Road road : {Road::DropZone, Road::UploadButton}) {
        const bool dropped = road == Road::DropZone;
        SCOPED_TRACE(dropped ? "drop zone" : "upload button");
        for (const CustomWatermark& watermark : watermarks->watermarks())
            ASSERT_TRUE(watermarks->deleteWatermark(watermark.id));
        CustomWatermarksPanel panel(*model, *watermarks, *presets);
        show(panel);
        window->resize(window->width(), 1000);
        const QString notes = QDir(sources).filePath(QStringLiteral("notes.png"));
        QFile text(notes);
        ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("not a picture\n") > 0);
        text.close();
        const QString picture = image(dropped ? QStringLiteral("taken.png") : QStringLiteral("also.png"), Qt::darkGreen);
        if (dropped) {
            uploadThroughDropZone(panel.placementPanel(), {notes, picture});
            EXPECT_FALSE(panel.placementPanel().dropZone().isVisible());
        } else {
            uploadThroughButton(panel, {image(QStringLiteral("first.png"), Qt::red)});
            ASSERT_TRUE(panel.uploadButton().isVisible());
            uploadThroughButton(panel, {notes, picture});
        }
        QApplication::processEvents();
        ASSERT_TRUE(panel.grid().isVisible());
        const QString expected = dropped ? QStringLiteral("Some images could not be uploaded: notes.png")
                                         : QStringLiteral("Some images could not be uploaded: notes.png (not an image)");
        QStringList shown;
        for (const ShownText& text : shownTexts(*window))
            shown.append(text.text);
        EXPECT_TRUE(shown.contains(expected)) << shown.join(QLatin1Char('\n')).toStdString();
        const QStringList unreadable = unreadableTexts(*window, LocalizationTables::english);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        saveScreenshot(*window, QStringLiteral("library_watermarks_refused_") +
                                    (dropped ? QStringLiteral("drop_zone") : QStringLiteral("upload_button")));
    }
}

// Names the user typed or chose are shown as they stand: a label or box left to guess would read
// them as markup ("<b>" as bold, "&lt;" as "<").
TEST_F(WatermarkPanelsTest, NamesAndFileNamesAreShownAsTyped) {
    const QString typed = QStringLiteral("<b>Corner</b> a &lt; b");
    const QString fileName = QStringLiteral("<b>mark<b> &amp;.png");
    ASSERT_TRUE(Qt::mightBeRichText(typed) && Qt::mightBeRichText(fileName));
    const auto shownAsTyped = [](const QLabel& label) {
        return label.textFormat() == Qt::PlainText ||
               (label.textFormat() == Qt::AutoText && !Qt::mightBeRichText(label.text()));
    };
    const auto messageLabel = [](QMessageBox* box, const char* name) -> const QLabel* {
        return box ? box->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
    };

    presets->addPreset(typed, {0.5, 0.5}, 1.0, 16.0 / 9.0);
    // The presets outlive the test in the user defaults: the next test starts without this one.
    const auto removePreset = qScopeGuard([this, id = presets->presets().back().id] { presets->deletePreset(id); });
    WatermarkPresetsSection section(*presets);
    const QLabel* presetName = nullptr;
    for (const QLabel* label : section.findChildren<QLabel*>())
        if (label->text() == typed)
            presetName = label;

    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    uploadThroughButton(panel, {image(fileName, Qt::red)});
    ASSERT_EQ(watermarks->watermarks().size(), 1);
    // The library keeps the name with a number of its own before the extension.
    const QString storedName = watermarks->watermarks()[0].filename;
    ASSERT_TRUE(storedName.startsWith(QStringLiteral("<b>mark<b> &amp;"))) << storedName.toStdString();
    panel.requestDelete(watermarks->watermarks()[0].id);

    CustomBackgroundSelector selector(*model, *backgrounds);
    CustomBackground background;
    background.id = QStringLiteral("markup");
    background.filename = fileName;
    selector.requestDelete(background);

    RefusedFilesNotice notice;
    notice.announce(refusedFilesMessage({fileName}));
    WatermarkDropZone zone;
    zone.setError(refusedFilesMessage({fileName}));
    QMessageBox alert;
    alert.setText(typed);
    alert.setInformativeText(fileName);
    showPlainTexts(alert);

    const struct {
        const char* place;
        const QLabel* label;
        QString literal;
    } cases[] = {
        {"preset row", presetName, typed},
        {"watermark deletion question", messageLabel(panel.deleteConfirmation(), "qt_msgbox_label"), storedName},
        {"background deletion question", messageLabel(selector.deleteConfirmation(), "qt_msgbox_label"), fileName},
        {"refused files notice", &notice, fileName},
        {"drop zone message", &zone.errorLabel(), fileName},
        {"alert text", messageLabel(&alert, "qt_msgbox_label"), typed},
        {"alert informative text", messageLabel(&alert, "qt_msgbox_informativelabel"), fileName},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        ASSERT_TRUE(c.label);
        EXPECT_TRUE(c.label->text().contains(c.literal)) << c.label->text().toStdString();
        EXPECT_TRUE(shownAsTyped(*c.label)) << c.label->text().toStdString();
    }
    // A tooltip guesses too; a name in one reads as typed, and a plain one is left alone.
    for (const QString& name : {typed, fileName, QStringLiteral("Demo 1")}) {
        SCOPED_TRACE(name.toStdString());
        const QString tip = plainToolTip(name);
        QTextDocument document;
        if (Qt::mightBeRichText(tip))
            document.setHtml(tip);
        else
            document.setPlainText(tip);
        EXPECT_EQ(document.toPlainText(), name);
    }
    EXPECT_EQ(plainToolTip(QStringLiteral("Demo 1")), QStringLiteral("Demo 1"));
}

// The library button's batch goes on past a refused file and writes its URL and the reason on
// standard output.
TEST_F(WatermarkPanelsTest, TheUploadButtonLogsARefusedFileByItsUrl) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    const QString refused = QDir(sources).filePath(QStringLiteral("my notes.txt"));
    QFile(refused).open(QIODevice::WriteOnly);
    testing::internal::CaptureStdout();
    uploadThroughButton(panel, {refused, image(QStringLiteral("logo.png"), Qt::red)});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(watermarks->watermarks().size(), 1);
    EXPECT_NE(printed.find("Failed to upload watermark from file://" + QDir(sources).absolutePath().toStdString() +
                           "/my%20notes.txt: Unsupported image format: .txt\n"),
              std::string::npos)
        << printed;
}

// A cell's caption wraps the file name to the 70-point cell, two lines at most, the second
// cut short with an ellipsis.
TEST_F(WatermarkPanelsTest, ACaptionIsTwoLinesAtMost) {
    WatermarkGrid grid;
    const QFont font = grid.captionFont();
    const QFontMetrics metrics(font);
    EXPECT_LE(WatermarkGrid::captionLineLimit * metrics.lineSpacing(), WatermarkGrid::captionHeight);
    EXPECT_EQ(WatermarkGrid::captionLines(QStringLiteral("a.png"), font), QStringList{QStringLiteral("a.png")});
    const QString longName = QStringLiteral("company-brand-watermark-final-version-2024-white-background.png");
    const QStringList lines = WatermarkGrid::captionLines(longName, font);
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), WatermarkGrid::cellSize) << line.toStdString();
    EXPECT_TRUE(longName.startsWith(lines[0]));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
}

TEST_F(WatermarkPanelsTest, FilesChosenDuringABatchWaitForIt) {
    InlineWatermarkPanel placement(*model, *watermarks, *presets);
    show(placement);
    int batches = 0;
    QObject::connect(&placement, &InlineWatermarkPanel::uploadsFinished, [&] { ++batches; });
    placement.uploadWatermarks(LibraryFileIntake::fromFiles({image(QStringLiteral("first.png"), Qt::red)}));
    EXPECT_TRUE(placement.isUploading());
    saveScreenshot(*window, QStringLiteral("library_watermark_uploading"));
    placement.uploadWatermarks(LibraryFileIntake::fromFiles({image(QStringLiteral("second.png"), Qt::blue)}));
    ASSERT_TRUE(waitUntil([&] { return batches == 2; }));
    EXPECT_EQ(watermarks->watermarks().size(), 2);
    EXPECT_EQ(scene->selectedCustomWatermarkId(), watermarks->watermarks()[1].id);
    EXPECT_TRUE(placement.uploadError().isEmpty());
}

TEST_F(WatermarkPanelsTest, GridSelectsReordersAndDeletes) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel, 360);
    uploadThroughButton(panel, {image(QStringLiteral("one.png"), Qt::red), image(QStringLiteral("two.png"), Qt::green),
                                image(QStringLiteral("three.png"), Qt::blue), image(QStringLiteral("four.png"), Qt::yellow)});
    const QStringList ids = shownIds(panel);
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(panel.selectedWatermarkId(), ids[3]); // the last uploaded
    WatermarkGrid& grid = panel.grid();
    const int width = grid.width();

    click(grid, WatermarkGrid::squareRect(1, width).center());
    EXPECT_EQ(scene->selectedCustomWatermarkId(), ids[1]);
    EXPECT_EQ(panel.placementPanel().watermark()->id, ids[1]);
    // The keyboard: Right, then Return selects the next cell.
    grid.setFocus();
    for (int key : {int(Qt::Key_Right), int(Qt::Key_Return)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&grid, &press);
    }
    EXPECT_EQ(scene->selectedCustomWatermarkId(), ids[2]);
    click(grid, WatermarkGrid::squareRect(1, width).center());

    // Index 0 dragged onto index 2: 1, 2, 0, 3. Dropped on itself: nothing.
    drag(grid, WatermarkGrid::squareRect(0, width).center(), WatermarkGrid::squareRect(2, width).center());
    EXPECT_EQ(shownIds(panel), (QStringList{ids[1], ids[2], ids[0], ids[3]}));
    drag(grid, WatermarkGrid::squareRect(2, width).center(), WatermarkGrid::squareRect(0, width).center());
    EXPECT_EQ(shownIds(panel), ids);
    drag(grid, WatermarkGrid::squareRect(1, width).center(), WatermarkGrid::squareRect(1, width).center() + QPoint(5, 5));
    EXPECT_EQ(shownIds(panel), ids);
    saveScreenshot(*window, QStringLiteral("library_watermarks_grid"));

    // An order or a deletion the library refuses (an id it does not hold) changes nothing and
    // is told on standard output, with the library's reason.
    const struct {
        const char* lead;
        std::function<void()> make;
    } refusals[] = {
        {"Failed to reorder watermarks: ", [&] { panel.reorderWatermarks(QStringList{ids[3], ids[2], ids[1], QStringLiteral("gone")}); }},
        {"Failed to reorder watermarks: ", [&] { panel.reorderWatermarks(QStringList{ids[0], ids[1]}); }},
        {"Failed to delete watermark: ", [&] { panel.confirmDelete(QStringLiteral("gone")); }},
    };
    const std::optional<QString> selected = scene->selectedCustomWatermarkId();
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.lead);
        testing::internal::CaptureStdout();
        refusal.make();
        const QStringList printed =
            QString::fromStdString(testing::internal::GetCapturedStdout()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(printed.filter(QStringLiteral("Failed to")).size(), 1) << printed.join(u'|').toStdString();
        const QString line = printed.filter(QStringLiteral("Failed to")).first();
        EXPECT_TRUE(line.startsWith(QString::fromLatin1(refusal.lead))) << line.toStdString();
        EXPECT_GT(line.size(), qsizetype(qstrlen(refusal.lead))) << "no reason";
        EXPECT_EQ(shownIds(panel), ids);
        EXPECT_EQ(scene->selectedCustomWatermarkId(), selected);
        EXPECT_EQ(watermarks->watermarks().size(), 4);
    }

    // The hovered cell's delete button asks first; deleting the selected image selects the first.
    const QImage unhovered = test::grabbed(grid);
    QMouseEvent hover(QEvent::MouseMove, QPointF(WatermarkGrid::squareRect(1, width).center()),
                      QPointF(grid.mapToGlobal(WatermarkGrid::squareRect(1, width).center())), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&grid, &hover);
    // The red cross on its white disc has no size of its own: it is as big as body text.
    const QImage hovered = test::grabbed(grid);
    ASSERT_EQ(hovered.size(), unhovered.size());
    const QRect square = WatermarkGrid::squareRect(1, width);
    QRect button;
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x)
            if (hovered.pixel(x, y) != unhovered.pixel(x, y))
                button |= QRect(x, y, 1, 1);
    EXPECT_NEAR(button.width(), textStyleSize(TextStyle::Body), 1);
    EXPECT_NEAR(button.height(), textStyleSize(TextStyle::Body), 1);
    EXPECT_TRUE(square.adjusted(square.width() / 2, 0, 0, -square.height() / 2).contains(button)) << "in the top right corner";
    click(grid, WatermarkGrid::deleteButtonRect(1, width).center());
    ASSERT_TRUE(panel.deleteConfirmation());
    EXPECT_TRUE(panel.deleteConfirmation()->text().contains(QStringLiteral("'") + panel.shownWatermarks()[1].filename +
                                                            QStringLiteral("'? ")));
    saveScreenshot(*panel.deleteConfirmation(), QStringLiteral("library_watermark_delete_alert"));
    panel.deleteConfirmation()->close();
    panel.confirmDelete(ids[1]);
    EXPECT_EQ(scene->selectedCustomWatermarkId(), ids[0]);
    panel.confirmDelete(ids[3]);
    EXPECT_EQ(scene->selectedCustomWatermarkId(), ids[0]);
    panel.confirmDelete(ids[0]);
    panel.confirmDelete(ids[2]);
    EXPECT_FALSE(scene->selectedCustomWatermarkId().has_value());
    EXPECT_FALSE(panel.selectedWatermarkId().has_value());
    EXPECT_TRUE(panel.placementPanel().dropZone().isVisible());
}

TEST_F(WatermarkPanelsTest, PlacementCommitsCornersDragsSlidersAndPresets) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    uploadThroughButton(panel, {image(QStringLiteral("logo.png"), Qt::darkCyan, {100, 100})});
    const QString id = watermarks->watermarks()[0].id;
    InlineWatermarkPanel& placement = panel.placementPanel();
    ASSERT_TRUE(placement.watermark());
    const QSizeF preview = placement.placementGeometry().previewSize();
    ASSERT_NEAR(preview.width() / preview.height(), 16.0 / 9.0, 1e-9);

    placement.cornerButton(WatermarkCorner::TopLeft).click();
    EXPECT_TRUE(placement.cornerButton(WatermarkCorner::TopLeft).isChecked());
    EXPECT_NEAR(watermarks->watermark(id)->customPosition->x(), 0.0640625, 1e-9);
    EXPECT_NEAR(watermarks->watermark(id)->customPosition->y(), 0.075, 1e-9);

    // A drag of the box moves it, keeps it inside, commits once and clears the corner mark.
    WatermarkPlacementPreview& box = placement.preview();
    settle(box);
    const QPoint start = box.boxRect().center().toPoint();
    drag(box, start, start + QPoint(60, 40));
    EXPECT_FALSE(placement.selectedCorner().has_value());
    const QPointF centre = *watermarks->watermark(id)->customPosition;
    EXPECT_NEAR(centre.x(), 0.0640625 + 60 / preview.width(), 0.01);
    EXPECT_NEAR(centre.y(), 0.075 + 40 / preview.height(), 0.01);
    // Less than 10 points does not start a drag.
    const QPointF before = placement.dragOffset();
    drag(box, box.boxRect().center().toPoint(), box.boxRect().center().toPoint() + QPoint(4, 4));
    EXPECT_EQ(placement.dragOffset(), before);

    // Slider changes are committed together, 0.1 s after the last one.
    placement.setScaleValue(3.0);
    placement.setOpacityValue(0.35);
    EXPECT_EQ(watermarks->watermark(id)->scale, 1.0);
    ASSERT_TRUE(waitUntil([&] { return watermarks->watermark(id)->opacity == 0.35; }));
    EXPECT_EQ(watermarks->watermark(id)->scale, 3.0);
    saveScreenshot(*window, QStringLiteral("library_watermark_placement"));

    // Presets: save the current place, move away, apply it back with the current opacity.
    WatermarkPresetsSection& section = placement.presetsSection();
    section.beginPresetNameEntry();
    section.nameField().setText(QStringLiteral("Lower third"));
    QApplication::processEvents();
    saveScreenshot(*window, QStringLiteral("library_watermark_preset_name"));
    // The check that saves and the check that says it is saved are the one named green.
    const auto discColour = [](const QPixmap& check) {
        const QImage drawn = check.toImage().convertToFormat(QImage::Format_ARGB32);
        return drawn.pixelColor(drawn.width() / 2, drawn.height() / 6); // inside the disc, above the tick
    };
    const QToolButton& confirm = section.confirmButton();
    EXPECT_EQ(discColour(confirm.icon().pixmap(confirm.iconSize())).rgb(), NamedColor::green().rgb());
    section.submitName();
    ASSERT_EQ(presets->presets().size(), 1);
    EXPECT_TRUE(section.isSavedConfirmationShown());
    const QList<QLabel*> savedLabels = section.savedConfirmation().findChildren<QLabel*>();
    const auto savedCheck = std::find_if(savedLabels.begin(), savedLabels.end(),
                                         [](const QLabel* label) { return !label->pixmap().isNull(); });
    ASSERT_NE(savedCheck, savedLabels.end());
    EXPECT_EQ(discColour((*savedCheck)->pixmap()).rgb(), NamedColor::green().rgb());
    EXPECT_FALSE(section.isNameEntryShown());
    saveScreenshot(*window, QStringLiteral("library_watermark_presets"));
    const QPointF saved = presets->presets()[0].position;
    placement.selectCorner(WatermarkCorner::BottomRight);
    placement.setOpacityValue(0.5);
    placement.applyPreset(presets->presets()[0]);
    const CustomWatermark applied = *watermarks->watermark(id);
    EXPECT_NEAR(applied.customPosition->x(), saved.x(), 1e-9);
    EXPECT_NEAR(applied.customPosition->y(), saved.y(), 1e-9);
    EXPECT_EQ(applied.scale, 3.0);
    EXPECT_EQ(applied.opacity, 0.5);
    placement.deletePreset(presets->presets()[0].id);
    EXPECT_TRUE(presets->presets().isEmpty());

    // Switching the watermark off takes it off the video; on again, nothing is selected.
    ASSERT_TRUE(scene->customWatermarkNode());
    panel.enableSwitch().click();
    EXPECT_FALSE(scene->selectedCustomWatermarkId().has_value());
    EXPECT_FALSE(scene->customWatermarkNode());
    panel.enableSwitch().click();
    EXPECT_FALSE(panel.selectedWatermarkId().has_value());
    EXPECT_TRUE(panel.grid().isVisible());
    EXPECT_FALSE(panel.placementPanel().isVisible());
}

// A slider change waits 0.1 s before it is stored; choosing another image, switching the
// watermark off, clearing the selection or closing the panel in that time stores it at once, on
// the image it was made on, and never on the next one. The image placed next starts on a fresh
// panel, even when it is the same image again.
TEST_F(WatermarkPanelsTest, AChangeWaitingForItsDelayIsStoredOnItsOwnImage) {
    enum class Ending { SelectAnother, SwitchOffAndOn, ClearSelection, ClosePanel };
    const std::pair<Ending, const char*> endings[] = {{Ending::SelectAnother, "select another"},
                                                      {Ending::SwitchOffAndOn, "switch off and on, same image"},
                                                      {Ending::ClearSelection, "clear the selection, same image"},
                                                      {Ending::ClosePanel, "close the panel"}};
    for (const auto& [ending, name] : endings) {
        SCOPED_TRACE(name);
        auto panel = std::make_unique<CustomWatermarksPanel>(*model, *watermarks, *presets);
        show(*panel);
        if (!scene->memberWatermarkEnabled())
            panel->enableSwitch().click();
        if (watermarks->watermarks().isEmpty())
            uploadThroughButton(*panel, {image(QStringLiteral("first.png"), Qt::red, {100, 100}),
                                         image(QStringLiteral("second.png"), Qt::blue, {100, 100})});
        const QStringList ids = shownIds(*panel);
        ASSERT_EQ(ids.size(), 2);
        panel->selectWatermark(ids[0]);
        for (const QString& id : ids)
            ASSERT_TRUE(watermarks->updateWatermark(id, WatermarkPosition::Custom, QPointF(0.5, 0.5), 1.0, 1.0));
        panel->selectWatermark(ids[1]);
        panel->selectWatermark(ids[0]);
        InlineWatermarkPanel& placement = panel->placementPanel();
        placement.selectCorner(WatermarkCorner::TopRight);
        const QPointF corner = *watermarks->watermark(ids[0])->customPosition;
        placement.setOpacityValue(0.4);
        placement.setScaleValue(2.0);
        EXPECT_EQ(watermarks->watermark(ids[0])->opacity, 1.0); // still waiting
        WatermarkPresetsSection& presetsSection = placement.presetsSection();
        presetsSection.beginPresetNameEntry();
        presetsSection.nameField().setText(QStringLiteral("half typed"));

        // The image placed next, on a panel of its own: no corner pressed there, no preset
        // name being typed.
        const auto expectFreshPanelFor = [&](const QString& id) {
            InlineWatermarkPanel& next = panel->placementPanel();
            EXPECT_NE(&next, &placement);
            EXPECT_TRUE(next.isVisible());
            ASSERT_TRUE(next.watermark() && next.watermark()->id == id);
            EXPECT_EQ(next.selectedCorner(), std::nullopt);
            for (WatermarkCorner corner : {WatermarkCorner::TopLeft, WatermarkCorner::TopRight,
                                           WatermarkCorner::BottomLeft, WatermarkCorner::BottomRight})
                EXPECT_FALSE(next.cornerButton(corner).isChecked());
            EXPECT_FALSE(next.presetsSection().isNameEntryShown());
            EXPECT_TRUE(next.presetsSection().nameField().text().isEmpty());
        };
        switch (ending) {
        case Ending::SelectAnother:
            panel->selectWatermark(ids[1]);
            expectFreshPanelFor(ids[1]);
            break;
        case Ending::SwitchOffAndOn:
            panel->enableSwitch().click();
            ASSERT_FALSE(panel->enableSwitch().isChecked());
            EXPECT_FALSE(panel->placementPanel().isVisible());
            panel->enableSwitch().click();
            ASSERT_TRUE(panel->enableSwitch().isChecked());
            panel->selectWatermark(ids[0]);
            expectFreshPanelFor(ids[0]);
            break;
        case Ending::ClearSelection:
            scene->setSelectedCustomWatermarkId(std::nullopt);
            EXPECT_FALSE(panel->placementPanel().isVisible());
            panel->selectWatermark(ids[0]);
            expectFreshPanelFor(ids[0]);
            break;
        case Ending::ClosePanel:
            panel.reset();
            break;
        }
        const CustomWatermark changed = *watermarks->watermark(ids[0]);
        EXPECT_EQ(changed.opacity, 0.4);
        EXPECT_EQ(changed.scale, 2.0);
        EXPECT_NE(*changed.customPosition, QPointF(0.5, 0.5));
        EXPECT_NEAR(changed.customPosition->y(), corner.y(), 0.05);
        // Nothing of it reaches the other image, now or when the delay would have ended.
        waitUntil([] { return false; }, std::chrono::milliseconds(3 * InlineWatermarkPanel::commitDelayMs));
        const CustomWatermark other = *watermarks->watermark(ids[1]);
        EXPECT_EQ(other.opacity, 1.0);
        EXPECT_EQ(other.scale, 1.0);
        EXPECT_EQ(*other.customPosition, QPointF(0.5, 0.5));
        EXPECT_EQ(watermarks->watermark(ids[0])->opacity, 0.4);
        EXPECT_EQ(watermarks->watermark(ids[0])->customPosition, changed.customPosition);
    }
}

// The upload dialog leaves the editor usable and offers every format the library takes, TIFF
// among them, in both cases of their extensions.
TEST_F(WatermarkPanelsTest, TheUploadDialogBlocksNothingAndTakesTiffImages) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    WatermarkDropZone& zone = panel.placementPanel().dropZone();
    ASSERT_TRUE(zone.isVisible());
    click(zone, zone.rect().center());
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = window->findChild<QFileDialog*>(QStringLiteral("libraryImageDialog"));
        return dialog && dialog->isVisible();
    }));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const QString filter = dialog->nameFilters().join(' ');
    for (const char* pattern : {"*.tiff ", "*.TIFF ", "*.png ", "*.heic ", "*.webp "})
        EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern << " in " << filter.toStdString();

    bool finished = false;
    QObject::connect(&panel.placementPanel(), &InlineWatermarkPanel::uploadsFinished, [&] { finished = true; });
    const QString tiff = image(QStringLiteral("scan.tiff"), Qt::darkMagenta, {64, 32});
    dialog->setDirectory(sources);
    dialog->selectFile(QStringLiteral("scan.tiff"));
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    ASSERT_EQ(watermarks->watermarks().size(), 1);
    EXPECT_TRUE(watermarks->watermarks()[0].filename.endsWith(QStringLiteral(".tiff")));
    EXPECT_GT(watermarks->watermarks()[0].dimensions.width(), watermarks->watermarks()[0].dimensions.height());
    EXPECT_TRUE(panel.placementPanel().uploadError().isEmpty());
    EXPECT_FALSE(tiff.isEmpty());
}

// Files chosen for the page's upload button while its batch runs (in a dialog opened before
// the batch began) wait for it and are uploaded after it: none is lost.
TEST_F(WatermarkPanelsTest, FilesChosenForTheButtonDuringABatchWaitForIt) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel);
    int batches = 0;
    QObject::connect(&panel, &CustomWatermarksPanel::uploadsFinished, [&] { ++batches; });
    panel.uploadFiles({image(QStringLiteral("first.png"), Qt::red)});
    ASSERT_TRUE(panel.isUploading());
    panel.uploadFiles({image(QStringLiteral("second.png"), Qt::blue), image(QStringLiteral("third.png"), Qt::green)});
    ASSERT_TRUE(waitUntil([&] { return batches == 2; }));
    EXPECT_FALSE(panel.isUploading());
    EXPECT_TRUE(panel.uploadButton().isEnabled());
    ASSERT_EQ(watermarks->watermarks().size(), 3);
    const QString last = watermarks->watermarks()[2].id;
    EXPECT_TRUE(watermarks->watermarks()[2].filename.startsWith(QStringLiteral("third")));
    EXPECT_EQ(panel.selectedWatermarkId(), last);
    EXPECT_EQ(scene->selectedCustomWatermarkId(), last);
}

// A second click on an upload control while its dialog is open (a quick one arrives as a double
// click) brings that dialog forward: there is never a second one beside it.
TEST_F(WatermarkPanelsTest, AskingAgainForAnOpenUploadDialogBringsItForward) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    CustomBackgroundSelector selector(*model, *backgrounds);
    show(panel);
    show(selector);
    const auto openDialogs = [](QWidget& owner) {
        QList<QFileDialog*> open;
        for (QFileDialog* dialog :
             owner.findChildren<QFileDialog*>(QStringLiteral("libraryImageDialog"), Qt::FindDirectChildrenOnly))
            if (dialog->isVisible())
                open.append(dialog);
        return open;
    };
    const auto doubleClick = [](QWidget& widget) {
        const QPointF at(widget.rect().center());
        const QPointF global(widget.mapToGlobal(at));
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                        QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, global, Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&widget, &event);
        }
    };
    const struct {
        const char* name;
        std::function<QWidget&()> owner;
        std::function<QWidget&()> control;
    } roads[] = {
        // The empty library's drop zone comes first; the page's button shows once an image is in.
        {"drop zone", [&]() -> QWidget& { return panel.placementPanel(); },
         [&]() -> QWidget& { return panel.placementPanel().dropZone(); }},
        {"upload button", [&]() -> QWidget& { return panel; }, [&]() -> QWidget& { return panel.uploadButton(); }},
        {"background button", [&]() -> QWidget& { return selector; }, [&]() -> QWidget& { return selector.uploadButton(); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        if (road.name == std::string("upload button"))
            uploadThroughButton(panel, {image(QStringLiteral("logo.png"), Qt::darkCyan)});
        QWidget& control = road.control();
        ASSERT_TRUE(control.isVisible());
        doubleClick(control);
        QList<QFileDialog*> open = openDialogs(road.owner());
        ASSERT_EQ(open.size(), 1);
        QFileDialog* dialog = open[0];
        click(control, control.rect().center());
        open = openDialogs(road.owner());
        ASSERT_EQ(open.size(), 1);
        EXPECT_EQ(open[0], dialog);
        dialog->reject();
        QApplication::processEvents();
        EXPECT_TRUE(openDialogs(road.owner()).isEmpty());
    }
}

// While a batch is taken in, the drop zone refuses a drag as it comes in, so the pointer shows
// that a drop would take nothing; idle, it takes the same drag.
TEST_F(WatermarkPanelsTest, ADropZoneBusyWithABatchRefusesADragAsItComesIn) {
    InlineWatermarkPanel placement(*model, *watermarks, *presets);
    show(placement);
    WatermarkDropZone& zone = placement.dropZone();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(image(QStringLiteral("dragged.png"), Qt::red))});
    const auto enters = [&] {
        QDragEnterEvent enter(zone.rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&zone, &enter);
        QDragLeaveEvent leave;
        QApplication::sendEvent(&zone, &leave);
        return enter.isAccepted();
    };
    EXPECT_TRUE(enters());
    bool finished = false;
    QObject::connect(&placement, &InlineWatermarkPanel::uploadsFinished, [&] { finished = true; });
    placement.uploadWatermarks(LibraryFileIntake::fromFiles({image(QStringLiteral("first.png"), Qt::blue)}));
    ASSERT_TRUE(placement.isUploading());
    EXPECT_FALSE(enters());
    ASSERT_TRUE(waitUntil([&] { return finished; }));
}

// Two editors share the user's libraries. A watermark and a background deleted in one leave the
// other's video as well, and the other project saves; a project that holds its own copy of an
// image saves even when its settings still name the deleted image.
TEST_F(WatermarkPanelsTest, ADeletionInOneEditorReachesEveryOpenEditor) {
    ProjectManager projects(FilePathManager::shared());
    projects.setImageLibraries(watermarks.get(), backgrounds.get());
    const QString otherProject = makeFixtureProject(folder.path());
    const std::shared_ptr<Scene3D> other =
        Scene3D::forNewRecording(otherProject, nullptr, librarySceneEnvironment(*backgrounds, *watermarks));
    ASSERT_TRUE(other);
    EditHistoryManager otherHistory;
    TimelineViewModel otherModel(other->timelineDuration(), other, QStringLiteral("other-id"), otherProject,
                                 std::nullopt);
    otherModel.setEditHistoryManager(&otherHistory);
    other->setMemberWatermarkEnabled(true);

    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    CustomWatermarksPanel otherPanel(otherModel, *watermarks, *presets);
    CustomBackgroundSelector selector(*model, *backgrounds);
    show(panel);
    uploadThroughButton(panel, {image(QStringLiteral("logo.png"), Qt::darkCyan, {100, 100})});
    const QString logo = watermarks->watermarks()[0].id;
    bool added = false;
    backgrounds->addBackground(image(QStringLiteral("sky.png"), Qt::blue), std::nullopt,
                               [&](const Expected<CustomBackground>& result) { added = bool(result); });
    ASSERT_TRUE(waitUntil([&] { return added; }));
    const QString sky = backgrounds->backgrounds()[0].id;
    otherPanel.selectWatermark(logo);
    for (Scene3D* each : {scene.get(), other.get()}) {
        each->setBackgroundType(BackgroundType::Custom);
        each->setCustomBackgroundId(sky);
    }
    ASSERT_TRUE(other->customWatermarkNode());
    // The other project has been saved with both images once: it holds its own copies.
    ASSERT_TRUE(projects.saveSceneConfig(other->makeSceneConfig(), otherProject));

    panel.confirmDelete(logo);
    selector.confirmDelete(backgrounds->backgrounds()[0]);
    ASSERT_TRUE(watermarks->watermarks().isEmpty());
    ASSERT_TRUE(backgrounds->backgrounds().isEmpty());
    for (const auto& [name, each] : {std::pair{"deleting editor", scene.get()}, {"other editor", other.get()}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(each->selectedCustomWatermarkId().has_value());
        EXPECT_FALSE(each->customWatermarkNode());
        EXPECT_FALSE(each->customBackgroundId().has_value());
        EXPECT_EQ(each->backgroundType(), BackgroundType::Wallpaper);
    }
    EXPECT_FALSE(otherPanel.selectedWatermarkId().has_value());
    EXPECT_TRUE(otherHistory.undoStack().isEmpty());
    const Status saved = projects.saveSceneConfig(other->makeSceneConfig(), otherProject);
    EXPECT_TRUE(saved) << saved.error().description().toStdString();
    EXPECT_TRUE(projects.saveSceneConfig(scene->makeSceneConfig(), scene->projectDirectory()));

    // Settings that still name the deleted images: the project's own copies are enough.
    SceneConfig stale = other->makeSceneConfig();
    stale.selectedCustomWatermarkId = logo;
    stale.customBackgroundId = sky;
    const Status withCopies = projects.saveSceneConfig(stale, otherProject);
    EXPECT_TRUE(withCopies) << withCopies.error().description().toStdString();
    const Status withoutCopies = projects.saveSceneConfig(stale, scene->projectDirectory());
    ASSERT_FALSE(withoutCopies);
    EXPECT_EQ(withoutCopies.error().message, QStringLiteral("Watermark not found in system library"));
}

// An image added with the library's upload button is placed as one dropped on the placement
// panel: in the bottom-right corner, the same in the panel and in the video, and it stays there
// when the opacity changes.
TEST_F(WatermarkPanelsTest, AnUploadedImageIsPlacedAsADroppedOne) {
    enum class Road { DropZone, UploadButton };
    for (const Road road : {Road::DropZone, Road::UploadButton}) {
        const bool dropped = road == Road::DropZone;
        SCOPED_TRACE(dropped ? "drop zone" : "upload button");
        CustomWatermarksPanel panel(*model, *watermarks, *presets);
        show(panel);
        const QStringList files{image(QStringLiteral("first.png"), dropped ? Qt::red : Qt::green, {100, 100}),
                                image(QStringLiteral("badge.png"), dropped ? Qt::darkCyan : Qt::magenta, {200, 100})};
        if (dropped)
            uploadThroughDropZone(panel.placementPanel(), files);
        else
            uploadThroughButton(panel, files);
        const QString id = *LibraryStorage::fileSha256Hex(files.last());
        EXPECT_EQ(scene->selectedCustomWatermarkId(), id);
        InlineWatermarkPanel& placement = panel.placementPanel();
        ASSERT_TRUE(placement.watermark() && placement.watermark()->id == id);
        const WatermarkPlacementGeometry geometry = placement.placementGeometry();
        EXPECT_EQ(placement.selectedCorner(), WatermarkCorner::BottomRight);
        EXPECT_EQ(placement.dragOffset(), geometry.cornerOffset(WatermarkCorner::BottomRight, 1.0));
        const CustomWatermark stored = *watermarks->watermark(id);
        ASSERT_TRUE(stored.customPosition);
        EXPECT_EQ(stored.position, WatermarkPosition::Custom);
        EXPECT_EQ(*stored.customPosition, geometry.normalizedCentre(placement.dragOffset()));
        ASSERT_TRUE(scene->customWatermarkNode());
        const QVector3D corner = scene->customWatermarkNode()->position;
        EXPECT_GT(corner.x(), 0);
        EXPECT_LT(corner.y(), 0);

        placement.setOpacityValue(0.5);
        ASSERT_TRUE(waitUntil([&] { return watermarks->watermark(id)->opacity == 0.5; }));
        EXPECT_EQ(watermarks->watermark(id)->customPosition, stored.customPosition);
        EXPECT_NEAR(scene->customWatermarkNode()->position.x(), corner.x(), 1e-6);
        EXPECT_NEAR(scene->customWatermarkNode()->position.y(), corner.y(), 1e-6);
    }
}

// The placement panel's box is the watermark the video shows, whatever the recording's shape:
// the same share of the frame's height and width, at the same place, as the real renderer draws
// it. A portrait recording at scale 2 and a square one at scale 0.5, where the least height
// holds.
TEST_F(WatermarkPanelsTest, ThePlacementBoxIsWhereTheVideoDrawsTheWatermark) {
    struct Case {
        const char* name;
        QSize recording;
        QSize rendered;
        QSize image;
        double scale;
        QPointF move; // points from the preview's centre
    };
    const Case cases[] = {
        {"portrait 9:16", {180, 320}, {360, 640}, {200, 100}, 2.0, {-12, 30}},
        {"square", {240, 240}, {600, 600}, {160, 160}, 0.5, {25, -20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Scene3D> recorded =
            Scene3D::forNewRecording(makeFixtureProject(folder.path(), {.screenSize = c.recording}), nullptr,
                                     librarySceneEnvironment(*backgrounds, *watermarks));
        ASSERT_TRUE(recorded);
        model->setScene(recorded);
        recorded->setMemberWatermarkEnabled(true);
        recorded->setBackgroundType(BackgroundType::Color);
        recorded->setSolidColorName(QStringLiteral("#000000"));
        CustomWatermarksPanel panel(*model, *watermarks, *presets);
        show(panel);
        uploadThroughButton(panel, {image(QStringLiteral("mark.png"), QColor(255, 0, 255), c.image)});
        InlineWatermarkPanel& placement = panel.placementPanel();
        ASSERT_TRUE(placement.watermark());
        placement.setScaleValue(c.scale);
        placement.moveBox(c.move);
        ASSERT_TRUE(recorded->customWatermarkNode());
        EXPECT_EQ(watermarks->watermark(placement.watermark()->id)->scale, c.scale);

        WatermarkPlacementPreview& preview = placement.preview();
        settle(preview);
        const QRectF frame = preview.frameRect();
        const QRectF box = preview.boxRect().translated(-frame.topLeft());
        const QRectF shown(box.x() / frame.width(), box.y() / frame.height(), box.width() / frame.width(),
                           box.height() / frame.height());

        recorded->update(1.0);
        const QImage picture =
            offscreenRenderer(c.rendered).renderImage(recorded->nodeTree(), FrameInputs{}).convertToFormat(QImage::Format_RGB32);
        QRect drawn;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const QRgb pixel = picture.pixel(x, y); qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) > 200)
                    drawn |= QRect(x, y, 1, 1);
        ASSERT_FALSE(drawn.isEmpty());
        const QSizeF size(picture.size());
        // Within a pixel and a half of the rendered frame.
        const double toleranceX = 1.5 / size.width(), toleranceY = 1.5 / size.height();
        EXPECT_NEAR(drawn.x() / size.width(), shown.x(), toleranceX);
        EXPECT_NEAR(drawn.y() / size.height(), shown.y(), toleranceY);
        EXPECT_NEAR(drawn.width() / size.width(), shown.width(), 2 * toleranceX);
        EXPECT_NEAR(drawn.height() / size.height(), shown.height(), 2 * toleranceY);
        saveScreenshot(*window, QStringLiteral("library_watermark_placement_%1x%2")
                                    .arg(c.recording.width()).arg(c.recording.height()));
        saveScreenshot(picture, QStringLiteral("library_watermark_rendered_%1x%2")
                                    .arg(c.recording.width()).arg(c.recording.height()));
    }
}
