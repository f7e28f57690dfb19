#include "library_panels_fixture.h"

#include "library/built_in_backgrounds.h"
#include "library/gradient_style.h"
#include "library/watermark_processor.h"
#include "project/localization_tables.h"
#include "project/localized_text.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/library/built_in_background_pickers.h"
#include "ui/library/custom_background_selector.h"
#include "ui/library/library_icons.h"
#include "ui/library/inline_watermark_panel.h"
#include "ui/library/library_file_intake.h"
#include "ui/library/library_views.h"
#include "ui/library/refused_files_notice.h"
#include "ui/library/swatch_grid.h"
#include "ui/library/watermark_drop_zone.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QHash>
#include <QUrl>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QScrollBar>
#include <QToolButton>

#include <functional>

using namespace qv;
using namespace qv::test;

namespace {

struct PickerCase {
    const char* name;
    std::function<BuiltInBackgroundPicker*(TimelineViewModel&)> make;
    std::function<QString(const Scene3D&)> value;
    int cells;
    int rows;
};

const QList<PickerCase>& pickerCases() {
    static const QList<PickerCase> cases{
        {"wallpapers", [](TimelineViewModel& m) { return new WallpaperSelector(m); },
         [](const Scene3D& s) { return s.wallpaperName(); }, 8, 2},
        {"solid_colors", [](TimelineViewModel& m) { return new SolidColorSelector(m); },
         [](const Scene3D& s) { return s.solidColorName(); }, 38, 10},
        {"gradients", [](TimelineViewModel& m) { return new GradientSelector(m); },
         [](const Scene3D& s) { return s.gradientStyleName(); }, 32, 8},
    };
    return cases;
}

int markedCell(const SwatchGrid& grid) {
    for (int i = 0; i < grid.cells().size(); ++i)
        if (grid.cells()[i].selected)
            return i;
    return -1;
}

} // namespace

class BuiltInPickersTest : public LibraryPanelsTest {};

TEST_F(BuiltInPickersTest, ATapOnAnotherSwatchIsOneUndoableCommand) {
    for (const PickerCase& c : pickerCases()) {
        SCOPED_TRACE(c.name);
        history.clearHistory();
        BuiltInBackgroundPicker* picker = c.make(*model);
        show(*picker);
        SwatchGrid& grid = picker->grid();
        ASSERT_EQ(grid.cells().size(), c.cells);
        EXPECT_EQ(SwatchGrid::rowCount(c.cells), c.rows);
        const QString before = c.value(*scene);
        const int marked = markedCell(grid);
        ASSERT_GE(marked, 0);
        EXPECT_EQ(picker->values()[marked], before);

        // The marked swatch: nothing happens.
        click(grid, SwatchGrid::cellRect(marked).center());
        EXPECT_TRUE(history.undoStack().isEmpty());

        const int other = marked == 1 ? 2 : 1;
        click(grid, SwatchGrid::cellRect(other).center());
        ASSERT_EQ(history.undoStack().size(), 1);
        EXPECT_EQ(c.value(*scene), picker->values()[other]);
        EXPECT_EQ(markedCell(grid), other);
        saveScreenshot(*window, QStringLiteral("library_picker_") + QString::fromLatin1(c.name));

        history.undo();
        EXPECT_EQ(c.value(*scene), before);
        EXPECT_EQ(markedCell(grid), marked);
        delete picker;
    }
}

TEST_F(BuiltInPickersTest, GridsKeepTheirShapeAndKeysChooseToo) {
    // The last colour row holds two swatches; the wallpapers fit their area without scrolling.
    EXPECT_EQ(SwatchGrid::cellRect(37).top(), SwatchGrid::cellRect(36).top());
    EXPECT_EQ(SwatchGrid::cellRect(36).left(), SwatchGrid::padding);
    EXPECT_EQ(SwatchGrid::gridSize(8).height(), 96);
    WallpaperSelector wallpapers(*model);
    show(wallpapers);
    EXPECT_EQ(wallpapers.verticalScrollBar()->maximum(), 0);

    wallpapers.grid().setFocus();
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&wallpapers.grid(), &right);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&wallpapers.grid(), &enter);
    EXPECT_EQ(scene->wallpaperName(), builtInWallpaperNames()[1]);
}

// Assistive tools see each picker as a list named by its kind and every swatch as an item of it,
// by a name of its own in the interface's language, marked while it is the scene's value;
// pressing an item picks it as a click does.
TEST_F(BuiltInPickersTest, AssistiveToolsReadAndPressEverySwatch) {
    LocalizationTables texts;
    QCoreApplication::installTranslator(&texts);
    const auto removeTexts = qScopeGuard([&] { QCoreApplication::removeTranslator(&texts); });
    struct Names {
        const char* table;
        const char* kind;
        QString second; // the second swatch's name, %1 its value
    };
    const QHash<QString, QList<Names>> names{
        {"wallpapers", {{"en", "Wallpaper", "Wallpaper 2"}, {"zh-Hans", "壁纸", "壁纸 2"}}},
        {"solid_colors", {{"en", "Color", "Color %1"}, {"zh-Hans", "纯色", "纯色 %1"}}},
        {"gradients", {{"en", "Gradient", "Gradient 2"}, {"zh-Hans", "渐变", "渐变 2"}}},
    };
    for (const PickerCase& c : pickerCases()) {
        SCOPED_TRACE(c.name);
        history.clearHistory();
        texts.setTableName(LocalizationTables::english);
        QCoreApplication::removeTranslator(&texts);
        QCoreApplication::installTranslator(&texts);
        std::unique_ptr<BuiltInBackgroundPicker> picker(c.make(*model));
        show(*picker);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&picker->grid());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->role(), QAccessible::List);
        ASSERT_EQ(list->childCount(), c.cells);
        QSet<QString> seen;
        for (int index = 0; index < c.cells; ++index) {
            QAccessibleInterface* item = list->child(index);
            ASSERT_TRUE(item && item->isValid()) << index;
            EXPECT_EQ(item->role(), QAccessible::ListItem);
            EXPECT_EQ(list->indexOfChild(item), index);
            EXPECT_EQ(item->parent(), list);
            seen.insert(item->text(QAccessible::Name));
            EXPECT_EQ(item->state().selected, picker->values()[index] == c.value(*scene)) << index;
            const QRect cell(picker->grid().mapToGlobal(SwatchGrid::cellRect(index).topLeft()), SwatchGrid::cellRect(index).size());
            EXPECT_EQ(item->rect(), cell) << index;
            EXPECT_EQ(list->childAt(cell.center().x(), cell.center().y()), item) << index;
        }
        EXPECT_EQ(seen.size(), c.cells) << "every swatch has a name of its own";
        EXPECT_FALSE(seen.contains(QString()));

        for (const Names& expected : names.value(QString::fromLatin1(c.name))) {
            SCOPED_TRACE(expected.table);
            texts.setTableName(QString::fromLatin1(expected.table));
            QCoreApplication::removeTranslator(&texts);
            QCoreApplication::installTranslator(&texts);
            QCoreApplication::processEvents();
            EXPECT_EQ(list->text(QAccessible::Name), QString::fromUtf8(expected.kind));
            EXPECT_EQ(list->child(1)->text(QAccessible::Name), expected.second.arg(picker->values()[1]));
        }

        const int marked = markedCell(picker->grid());
        const int other = marked == 1 ? 2 : 1;
        QAccessibleInterface* item = list->child(other);
        ASSERT_TRUE(item->actionInterface());
        EXPECT_EQ(item->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(c.value(*scene), picker->values()[other]);
        EXPECT_EQ(history.undoStack().size(), 1);
        EXPECT_TRUE(item->state().selected);
        EXPECT_FALSE(list->child(marked)->state().selected);
    }
}

// Each swatch is outlined: the accent colour on the scene's value, the plain grey on the others.
TEST_F(BuiltInPickersTest, SwatchesAreOutlinedInTheAccentOrThePlainGrey) {
    for (const PickerCase& c : pickerCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BuiltInBackgroundPicker> picker(c.make(*model));
        show(*picker);
        SwatchGrid& grid = picker->grid();
        const int marked = markedCell(grid);
        ASSERT_GE(marked, 0);
        const QImage shown = grid.grab().toImage();
        for (int index : {marked, marked == 0 ? 1 : 0}) {
            const QRect cell = SwatchGrid::cellRect(index);
            const QColor expected = index == marked ? AppColor::appAccent() : NamedColor::gray();
            // The middle of the left edge, inside the stroke.
            const QColor outline = shown.pixelColor(cell.left() + 1, cell.center().y());
            EXPECT_NEAR(outline.red(), expected.red(), 3) << index;
            EXPECT_NEAR(outline.green(), expected.green(), 3) << index;
            EXPECT_NEAR(outline.blue(), expected.blue(), 3) << index;
        }
    }
}

class CustomBackgroundSelectorTest : public LibraryPanelsTest {
protected:
    void upload(CustomBackgroundSelector& selector, const QStringList& files) {
        bool finished = false;
        QObject::connect(&selector, &CustomBackgroundSelector::uploadsFinished, [&] { finished = true; });
        selector.uploadBackgrounds(files);
        EXPECT_TRUE(selector.isUploading());
        ASSERT_TRUE(waitUntil([&] { return finished; }));
        EXPECT_FALSE(selector.isUploading());
    }
};

// The empty library's symbol is the 20-point "photo", centred on its 48-point disc.
// The empty grid's hint names every format the library takes, in each language.
TEST(CustomBackgroundHint, NamesEveryFormatTheLibraryTakes) {
    for (const QString& table : LocalizationTables::tableNames()) {
        LocalizationTables tables;
        tables.setTableName(table);
        const QString hint = tables.text(QStringLiteral("upload_background_hint"));
        for (QString extension : WatermarkProcessor::allowedExtensions()) {
            if (extension == QLatin1String("jpg"))
                extension = QStringLiteral("jpeg");
            EXPECT_TRUE(hint.contains(extension, Qt::CaseInsensitive)) << table.toStdString() << ": " << extension.toStdString();
        }
    }
}

TEST_F(CustomBackgroundSelectorTest, TheEmptyStatesPhotoIsTwentyPointsOnItsDisc) {
    CustomBackgroundSelector selector(*model, *backgrounds);
    QLabel* symbol = nullptr;
    for (QLabel* label : selector.findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            symbol = label;
    ASSERT_NE(symbol, nullptr);
    const QImage drawn = symbol->pixmap().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    ASSERT_EQ(drawn.size(), QSize(48, 48) * ratio);
    // The symbol's ink stands out of the faint disc.
    QRectF ink;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixelColor(x, y).alpha() > 80)
                ink |= QRectF(x, y, 1, 1);
    ink = QRectF(ink.topLeft() / ratio, ink.size() / ratio);
    // Its picture spans 19.8 × 15.8 of the symbol's 24-unit square.
    EXPECT_NEAR(ink.width(), 20 * 19.8 / 24, 1.2);
    EXPECT_NEAR(ink.height(), 20 * 15.8 / 24, 1.2);
    EXPECT_NEAR(ink.center().x(), 24, 0.75);
    EXPECT_NEAR(ink.center().y(), 24, 0.75);
}

TEST_F(CustomBackgroundSelectorTest, UploadsAreAddedAndUsedOneAfterAnother) {
    CustomBackgroundSelector selector(*model, *backgrounds);
    show(selector);
    saveScreenshot(*window, QStringLiteral("library_custom_backgrounds_empty"));
    const QString refused = QDir(sources).filePath(QStringLiteral("notes.txt"));
    QFile(refused).open(QIODevice::WriteOnly);
    upload(selector, {image(QStringLiteral("sunset.png"), QColor(0xF9, 0x73, 0x16)), refused,
                      image(QStringLiteral("forest.jpg"), QColor(0x16, 0xA3, 0x4A))});
    ASSERT_EQ(backgrounds->backgrounds().size(), 2);
    EXPECT_EQ(history.undoStack().size(), 2);
    EXPECT_EQ(scene->backgroundType(), BackgroundType::Custom);
    EXPECT_EQ(scene->customBackgroundId(), backgrounds->backgrounds()[1].id);
    ASSERT_EQ(selector.grid().cells().size(), 2);
    EXPECT_TRUE(selector.grid().cells()[1].selected);

    // The same picture again selects the existing entry.
    upload(selector, {backgrounds->backgrounds()[0].originalPath});
    EXPECT_EQ(backgrounds->backgrounds().size(), 2);
    EXPECT_EQ(scene->customBackgroundId(), backgrounds->backgrounds()[0].id);
    EXPECT_TRUE(selector.grid().cells()[0].selected);
    saveScreenshot(*window, QStringLiteral("library_custom_backgrounds"));

    // A tap on the image in use adds nothing.
    const qsizetype entries = history.undoStack().size();
    click(selector.grid(), SwatchGrid::cellRect(0).center());
    EXPECT_EQ(history.undoStack().size(), entries);
    // The picture in use while the scene shows a gradient: one command brings it back.
    scene->setBackgroundType(BackgroundType::Gradient);
    click(selector.grid(), SwatchGrid::cellRect(0).center());
    EXPECT_EQ(history.undoStack().size(), entries + 1);
    EXPECT_EQ(scene->backgroundType(), BackgroundType::Custom);
    history.undo();
    EXPECT_EQ(scene->backgroundType(), BackgroundType::Gradient);
    EXPECT_FALSE(selector.grid().cells()[0].selected);
}

// A thumbnail that cannot be read shows the "photo" symbol on grey, drawn for the pixels it is
// shown on: as sharp on a dense screen as on a plain one.
TEST_F(CustomBackgroundSelectorTest, AnUnreadableThumbnailShowsASharpPhotoSymbol) {
    CustomBackgroundSelector selector(*model, *backgrounds);
    upload(selector, {image(QStringLiteral("sunset.png"), Qt::red)});
    ASSERT_EQ(selector.grid().cells().size(), 1);
    ASSERT_TRUE(QFile::remove(backgrounds->backgrounds()[0].thumbnailPath));
    QPixmapCache::clear();
    const QRectF cell(0, 0, 40, 40);
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const auto canvas = [&] {
            QImage image((cell.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            return image;
        };
        QImage drawn = canvas();
        QPainter painter(&drawn);
        selector.grid().cells()[0].paint(painter, cell);
        painter.end();
        // The grey, then the symbol as drawn for that many pixels, 16 points in the middle.
        QImage expected = canvas();
        QPainter reference(&expected);
        reference.fillRect(cell, withAlpha(NamedColor::gray(), 0.2));
        reference.drawPixmap(QRect(12, 12, 16, 16),
                             librarySymbol(QStringLiteral("photo"), NamedColor::secondaryText(), 16, ratio));
        reference.end();
        EXPECT_EQ(drawn, expected);
    }
}

// Files the library turns away are named under the grid with the library's reason, and the
// message goes after 5 s.
// The upload button and the empty library's line read in the caption style, the hint under it
// in the smaller second caption; all smaller than the body text around the picker.
TEST_F(CustomBackgroundSelectorTest, TheEmptyStateAndTheUploadButtonAreCaptions) {
    CustomBackgroundSelector selector(*model, *backgrounds);
    const auto labelReading = [&](const char* key) {
        for (QLabel* label : selector.findChildren<QLabel*>())
            if (label->text() == localizedText(key))
                return label;
        return static_cast<QLabel*>(nullptr);
    };
    QLabel* empty = labelReading("custom_backgrounds_empty");
    QLabel* hint = labelReading("upload_background_hint");
    ASSERT_TRUE(empty && hint);
    const QFontInfo body(QApplication::font());
    const QFontInfo caption(empty->font());
    EXPECT_EQ(QFontInfo(selector.uploadButton().font()).pixelSize(), caption.pixelSize());
    // The symbol beside the button's text is as big as its letters, and drawn that big.
    const QSize symbol(caption.pixelSize(), caption.pixelSize());
    EXPECT_EQ(selector.uploadButton().iconSize(), symbol);
    EXPECT_TRUE(selector.uploadButton().icon().availableSizes().contains(symbol));
    EXPECT_LT(caption.pixelSize(), body.pixelSize());
    EXPECT_LT(QFontInfo(hint->font()).pixelSize(), caption.pixelSize());
}

TEST_F(CustomBackgroundSelectorTest, RefusedImagesAreNamedWithTheirReasons) {
    CustomBackgroundSelector selector(*model, *backgrounds);
    show(selector);
    // The upload button lies on the window's colour at 0.8 opacity, its corners rounded.
    QToolButton& button = selector.uploadButton();
    QImage face(button.size(), QImage::Format_ARGB32);
    face.fill(Qt::black);
    button.render(&face, {}, {}, QWidget::DrawChildren);
    const QColor windowColour = button.palette().color(QPalette::Window);
    const QColor edge = face.pixelColor(button.width() / 2, 1);
    EXPECT_NEAR(edge.red(), 0.8 * windowColour.red(), 3);
    EXPECT_NEAR(edge.blue(), 0.8 * windowColour.blue(), 3);
    EXPECT_EQ(face.pixelColor(0, 0), QColor(Qt::black));

    QStringList files;
    QStringList shown;
    for (const RefusedFile& refused : refusedFiles()) {
        files.append(refused.path);
        shown.append(refused.shown);
    }
    files.append(image(QStringLiteral("sunset.png"), QColor(0xF9, 0x73, 0x16)));
    upload(selector, files);
    EXPECT_EQ(backgrounds->backgrounds().size(), 1);
    QLabel& message = selector.refusalMessage();
    EXPECT_TRUE(message.isVisible());
    EXPECT_EQ(message.text(), QStringLiteral("Some images could not be uploaded: ") + shown.join(QStringLiteral(", ")));
    saveScreenshot(*window, QStringLiteral("library_custom_backgrounds_refused"));
    EXPECT_TRUE(waitUntil([&] { return !message.isVisible(); },
                          std::chrono::milliseconds(RefusedFilesNotice::shownMilliseconds + 5000)));
    EXPECT_TRUE(message.text().isEmpty());
}

TEST_F(CustomBackgroundSelectorTest, DroppedImageDataIsImportedAndItsTemporaryFileRemoved) {
    CustomBackgroundSelector selector(*model, *backgrounds);
    show(selector);
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::darkMagenta);
    QMimeData data;
    data.setImageData(picture);
    const QStringList before = QDir::temp().entryList({QStringLiteral("dropped-background-*")});
    bool finished = false;
    QObject::connect(&selector, &CustomBackgroundSelector::uploadsFinished, [&] { finished = true; });
    QDragEnterEvent enter(QPoint(50, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&selector, &enter);
    EXPECT_TRUE(selector.isDropTarget());
    saveScreenshot(*window, QStringLiteral("library_custom_backgrounds_drop_target"));
    QDropEvent drop(QPointF(50, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&selector, &drop);
    EXPECT_FALSE(selector.isDropTarget());
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    ASSERT_EQ(backgrounds->backgrounds().size(), 1);
    EXPECT_EQ(backgrounds->backgrounds()[0].dimensions, QSizeF(64, 48));
    EXPECT_EQ(scene->customBackgroundId(), backgrounds->backgrounds()[0].id);
    EXPECT_EQ(QDir::temp().entryList({QStringLiteral("dropped-background-*")}), before);

    // Items without files or images change nothing.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent refused(QPoint(50, 60), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&selector, &refused);
    EXPECT_FALSE(selector.isDropTarget());
}

// Image data dropped while the temporary folder takes no file: nothing is imported, and the
// message under the drop names the temporary file that could not be written; the backgrounds
// say why on screen, the watermark zone only on standard output.
TEST_F(CustomBackgroundSelectorTest, DroppedImageDataThatCannotBeWrittenIsNamed) {
    CustomBackgroundSelector selector(*model, *backgrounds);
    InlineWatermarkPanel placement(*model, *watermarks, *presets);
    const struct {
        const char* name;
        QWidget* panel;
        QWidget* target;
        std::function<QString()> message;
        std::function<qsizetype()> imported;
        bool saysWhy;
    } cases[] = {
        {"dropped-background-", &selector, &selector, [&] { return selector.refusalMessage().text(); },
         [&] { return backgrounds->backgrounds().size(); }, true},
        {"dropped-watermark-", &placement, &placement.dropZone(), [&] { return placement.uploadError(); },
         [&] { return watermarks->watermarks().size(); }, false},
    };
    QImage picture(64, 48, QImage::Format_ARGB32);
    picture.fill(Qt::darkMagenta);
    QMimeData data;
    data.setImageData(picture);
    // A temporary folder that is a file, and one that does not exist.
    const QString notAFolder = QDir(folder.path()).filePath(QStringLiteral("a-file"));
    QFile(notAFolder).open(QIODevice::WriteOnly);
    const QString missing = QDir(folder.path()).filePath(QStringLiteral("no-such-folder"));
    const bool temporaryFolderSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray temporaryFolder = qgetenv("TMPDIR");
    const auto restoreTemporaryFolder = [&] {
        if (temporaryFolderSet)
            qputenv("TMPDIR", temporaryFolder);
        else
            qunsetenv("TMPDIR");
    };
    const auto restore = qScopeGuard(restoreTemporaryFolder);
    for (const QString& temporary : {notAFolder, missing})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name + temporary.toStdString());
            qputenv("TMPDIR", temporary.toLocal8Bit());
            show(*c.panel);
            testing::internal::CaptureStdout();
            QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(c.target, &enter);
            QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(c.target, &drop);
            restoreTemporaryFolder();
            const bool told = waitUntil([&] { return !c.message().isEmpty(); });
            const std::string printed = testing::internal::GetCapturedStdout();
            ASSERT_TRUE(told) << "the failure is not told";
            const QString message = c.message();
            EXPECT_TRUE(message.startsWith(QStringLiteral("Some images could not be uploaded: ") + QString::fromLatin1(c.name)))
                << message.toStdString();
            EXPECT_EQ(message.contains(temporary), c.saysWhy) << message.toStdString();
            if (!c.saysWhy) {
                EXPECT_TRUE(message.endsWith(QStringLiteral(".png"))) << message.toStdString();
                EXPECT_NE(printed.find(std::string("Failed to upload watermark ") + c.name), std::string::npos) << printed;
                EXPECT_NE(printed.find(temporary.toStdString()), std::string::npos) << printed;
            }
            EXPECT_EQ(c.imported(), 0);
        }
}

TEST_F(CustomBackgroundSelectorTest, DeletingTheImageInUseFallsBackToTheWallpaper) {
    CustomBackgroundSelector selector(*model, *backgrounds);
    show(selector);
    upload(selector, {image(QStringLiteral("a.png"), Qt::red), image(QStringLiteral("b.png"), Qt::blue)});
    const CustomBackground inUse = backgrounds->backgrounds()[1];
    const CustomBackground other = backgrounds->backgrounds()[0];
    const qsizetype entries = history.undoStack().size();

    // Cancelling the confirmation deletes nothing.
    click(selector.grid(), SwatchGrid::badgeRect(1).center());
    ASSERT_TRUE(selector.deleteConfirmation());
    EXPECT_TRUE(selector.deleteConfirmation()->text().endsWith(inUse.filename));
    saveScreenshot(*selector.deleteConfirmation(), QStringLiteral("library_custom_background_delete_alert"));
    QMessageBox* alert = selector.deleteConfirmation();
    for (QAbstractButton* button : alert->buttons())
        if (alert->buttonRole(button) == QMessageBox::RejectRole)
            button->click();
    EXPECT_EQ(backgrounds->backgrounds().size(), 2);

    selector.confirmDelete(other);
    EXPECT_EQ(scene->customBackgroundId(), inUse.id);
    selector.confirmDelete(inUse);
    EXPECT_TRUE(backgrounds->backgrounds().isEmpty());
    EXPECT_FALSE(scene->customBackgroundId().has_value());
    EXPECT_EQ(scene->backgroundType(), BackgroundType::Wallpaper);
    EXPECT_EQ(history.undoStack().size(), entries);
    EXPECT_TRUE(selector.grid().cells().isEmpty());
}

TEST_F(BuiltInPickersTest, PickersMadeBeforeTheSceneFollowItOnceAssigned) {
    TimelineViewModel early(scene->timelineDuration(), nullptr, QStringLiteral("early"), QString(), std::nullopt);
    early.setEditHistoryManager(&history);
    SolidColorSelector colors(early);
    CustomBackgroundSelector custom(early, *backgrounds);
    EXPECT_EQ(markedCell(colors.grid()), -1);
    colors.selectValue(colors.values()[3]); // no scene: nothing
    EXPECT_TRUE(history.undoStack().isEmpty());

    early.setScene(scene);
    EXPECT_EQ(colors.values()[markedCell(colors.grid())], scene->solidColorName());
    scene->setSolidColorName(colors.values()[5]);
    EXPECT_EQ(markedCell(colors.grid()), 5);
}

TEST(LibraryFileIntake, DroppedImageDataBecomesAPrivateTemporaryFileUntilTheImportEnds) {
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::cyan);
    QMimeData data;
    data.setImageData(picture);
    QString path;
    {
        const std::shared_ptr<LibraryFileIntake> intake =
            LibraryFileIntake::fromDrop(data, QStringLiteral("dropped-watermark-"));
        ASSERT_EQ(intake->files().size(), 1);
        path = intake->files()[0];
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("dropped-watermark-")));
        EXPECT_TRUE(path.endsWith(QStringLiteral(".png")));
        EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                  QFile::Permissions());
        EXPECT_EQ(QImage(path).size(), QSize(10, 10));
    }
    EXPECT_FALSE(QFile::exists(path));

    // Local files come first and as they are; other URLs and plain text are not taken.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png")), QUrl(QStringLiteral("https://example.com/b.png"))});
    EXPECT_EQ(LibraryFileIntake::fromDrop(files, QStringLiteral("x-"))->files(), QStringList{QStringLiteral("/tmp/a.png")});
    QMimeData text;
    text.setText(QStringLiteral("logo.png"));
    EXPECT_FALSE(LibraryFileIntake::acceptsDrag(text));
    EXPECT_TRUE(LibraryFileIntake::fromDrop(text, QStringLiteral("x-"))->files().isEmpty());
}

TEST_F(BuiltInPickersTest, TheSidebarGetsThePickerOfEachKind) {
    struct Case {
        BackgroundType type;
        const char* className;
    };
    for (const Case& c : {Case{BackgroundType::Wallpaper, "qv::WallpaperSelector"},
                          Case{BackgroundType::Gradient, "qv::GradientSelector"},
                          Case{BackgroundType::Color, "qv::SolidColorSelector"},
                          Case{BackgroundType::Custom, "qv::CustomBackgroundSelector"}}) {
        std::unique_ptr<QWidget> picker(makeLibraryBackgroundPicker(*model, c.type, nullptr));
        EXPECT_STREQ(picker->metaObject()->className(), c.className);
    }
    std::unique_ptr<QWidget> page(makeLibraryWatermarksPage(*model, nullptr));
    EXPECT_STREQ(page->metaObject()->className(), "qv::CustomWatermarksPanel");
}
