#include "sidebar_fixture.h"

#include "project/localization_tables.h"
#include "ui/common/named_colors.h"
#include "ui/common/switch_button.h"
#include "ui/library/built_in_background_pickers.h"
#include "ui/library/custom_background_selector.h"
#include "ui/sidebar/audio_panel.h"
#include "ui/sidebar/background_panel.h"
#include "ui/sidebar/camera_panel.h"
#include "ui/sidebar/camera_position_grid.h"
#include "ui/sidebar/camera_shape_picker.h"
#include "ui/sidebar/cursor_panel.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/sidebar_slider_row.h"
#include "ui/sidebar/sidebar_switch_row.h"
#include "ui/sidebar/symbol_button.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

#include <functional>

using namespace qv;
using namespace qv::test;

TEST_F(SidebarTest, TheBackgroundKindFollowsTheSceneAndUndo) {
    auto* panel = new BackgroundPanel(*viewModel, &host);
    ASSERT_EQ(scene->backgroundType(), BackgroundType::Wallpaper);
    EXPECT_TRUE(panel->kindButton(BackgroundType::Wallpaper)->isSelected());
    EXPECT_TRUE(qobject_cast<WallpaperSelector*>(panel->picker()));

    click(*panel->kindButton(BackgroundType::Wallpaper));
    EXPECT_EQ(steps(), 0) << "the kind in force records nothing";

    QWidget* wallpaperPicker = panel->picker();
    click(*panel->kindButton(BackgroundType::Gradient));
    ASSERT_EQ(steps(), 1);
    EXPECT_EQ(lastDescription(), QStringLiteral("Change background type from Wallpaper to Gradient"));
    EXPECT_EQ(scene->backgroundType(), BackgroundType::Gradient);
    EXPECT_TRUE(panel->kindButton(BackgroundType::Gradient)->isSelected());
    EXPECT_FALSE(panel->kindButton(BackgroundType::Wallpaper)->isSelected());
    EXPECT_NE(panel->picker(), wallpaperPicker);
    EXPECT_TRUE(qobject_cast<GradientSelector*>(panel->picker())) << "the picker of the new kind";

    history.undo();
    EXPECT_EQ(scene->backgroundType(), BackgroundType::Wallpaper);
    EXPECT_TRUE(panel->kindButton(BackgroundType::Wallpaper)->isSelected());
    EXPECT_TRUE(qobject_cast<WallpaperSelector*>(panel->picker()));
    EXPECT_EQ(panel->kindButton(BackgroundType::Custom)->text(), QStringLiteral("background_type_custom"));
}

TEST_F(SidebarTest, EachKindShowsItsLibrarysPicker) {
    auto* panel = new BackgroundPanel(*viewModel, &host);
    const struct {
        BackgroundType type;
        std::function<bool(QWidget*)> isPicker;
    } cases[] = {
        {BackgroundType::Color, [](QWidget* w) { return qobject_cast<SolidColorSelector*>(w) != nullptr; }},
        {BackgroundType::Custom, [](QWidget* w) { return qobject_cast<CustomBackgroundSelector*>(w) != nullptr; }},
        {BackgroundType::Gradient, [](QWidget* w) { return qobject_cast<GradientSelector*>(w) != nullptr; }},
        {BackgroundType::Wallpaper, [](QWidget* w) { return qobject_cast<WallpaperSelector*>(w) != nullptr; }},
    };
    for (const auto& c : cases) {
        panel->chooseKind(c.type);
        EXPECT_TRUE(c.isPicker(panel->picker())) << int(c.type);
    }
    EXPECT_EQ(steps(), 4);
}

TEST_F(SidebarTest, CursorPageHidesShapesAndForcesACursor) {
    auto* panel = new CursorPanel(*viewModel, &host);
    host.show();
    ASSERT_EQ(panel->tiles().size(), 2);
    EXPECT_EQ(panel->tiles()[1]->text(), QStringLiteral("touch"));

    click(*panel->tiles()[0]);
    EXPECT_EQ(steps(), 0) << "none while nothing is forced records nothing";
    click(*panel->tiles()[1]);
    EXPECT_EQ(lastDescription(), QStringLiteral("Change forced cursor type from none to touch"));
    ASSERT_TRUE(scene->forcedCursorType());
    EXPECT_EQ(scene->forcedCursorType()->rawValue(), QStringLiteral("touch"));
    click(*panel->tiles()[1]);
    EXPECT_EQ(steps(), 1) << "the highlighted tile again records nothing";
    click(*panel->tiles()[0]);
    EXPECT_EQ(lastDescription(), QStringLiteral("Change forced cursor type from touch to none"));

    SwitchButton* hide = panel->hideRow()->switchButton();
    click(*hide);
    EXPECT_EQ(lastDescription(), QStringLiteral("Hide cursor"));
    EXPECT_TRUE(hide->isChecked());
    EXPECT_FALSE(panel->settingsSection()->isVisible());
    history.undo();
    EXPECT_FALSE(hide->isChecked());
    EXPECT_TRUE(panel->settingsSection()->isVisible());
}

// The "none" tile is named in the chosen language and follows a change of language while the
// page is open; the built-in cursor's tile reads its type's raw value in every language.
TEST_F(SidebarTest, CursorTilesReadInTheLanguageButTheBuiltInCursorAsItIs) {
    auto* panel = new CursorPanel(*viewModel, &host);
    host.show();
    LocalizationTables texts;
    const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
        {"zh-Hans", {"无", "touch"}}, {"zh-Hant", {"無", "touch"}}, {"en", {"None", "touch"}}};
    for (const auto& [table, names] : cases) {
        SCOPED_TRACE(table);
        texts.setTableName(QString::fromLatin1(table));
        // Installed again, the tables announce the change of language.
        QCoreApplication::installTranslator(&texts);
        QCoreApplication::processEvents();
        ASSERT_EQ(panel->tiles().size(), 2);
        EXPECT_EQ(panel->tiles()[0]->text(), QString::fromUtf8(names.first));
        EXPECT_EQ(panel->tiles()[1]->text(), QString::fromUtf8(names.second));
    }
    QCoreApplication::removeTranslator(&texts);
}

// Value texts, notes and captions are all in the one secondary colour of every window, the
// dividers in its separator colour.
TEST_F(SidebarTest, LesserTextsAndDividersTakeTheSharedNamedColours) {
    scene->setHasMicrophoneAudio(false);
    scene->setHasSystemAudio(false);
    auto* camera = new CameraPanel(*viewModel, &host);
    auto* cursor = new CursorPanel(*viewModel, &host);
    auto* audio = new AudioPanel(*viewModel, &host);
    host.show();
    ASSERT_EQ(camera->shadowRows().size(), 3);
    std::vector<std::pair<std::string, QLabel*>> texts{
        {"no_audio_recording", audio->noAudioNote()},
        {"cursor_preview", cursor->previewTitle()},
        {"cursor size value", cursor->sizeRow()->valueLabel()},
        {"camera size value", camera->sizeRow()->valueLabel()},
        {"camera corner value", camera->cornerRadiusRow()->valueLabel()}};
    for (SidebarSliderRow* row : camera->shadowRows())
        texts.emplace_back("camera shadow value " + row->valueText().toStdString(), row->valueLabel());
    for (const auto& [name, label] : texts) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->palette().color(QPalette::WindowText).rgba(), NamedColor::secondaryText().rgba());
    }

    int dividers = 0;
    for (const QFrame* line : camera->findChildren<QFrame*>()) {
        if (line->frameShape() != QFrame::HLine)
            continue;
        ++dividers;
        EXPECT_EQ(line->palette().color(QPalette::WindowText).rgba(), NamedColor::separator().rgba());
    }
    EXPECT_GT(dividers, 0);

    // A tile's caption, drawn over white: nowhere darker than the secondary colour laid on it.
    const int onWhite = 255 - NamedColor::secondaryText().alpha();
    for (QAbstractButton* tile : cursor->tiles()) {
        SCOPED_TRACE(tile->text().toStdString());
        QImage drawn(tile->size(), QImage::Format_ARGB32);
        drawn.fill(Qt::white);
        tile->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        int darkest = 255;
        for (int y = 36; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
        EXPECT_LT(darkest, 250) << "no caption drawn";
        EXPECT_GE(darkest, onWhite - 2);
    }

    for (QWidget* page : {static_cast<QWidget*>(camera), static_cast<QWidget*>(cursor), static_cast<QWidget*>(audio)})
        delete page;
    useProject({StreamType::Screen, false});
    auto* noCamera = new CameraPanel(*viewModel, &host);
    noCamera->show();
    EXPECT_EQ(noCamera->noCameraNote()->palette().color(QPalette::WindowText).rgba(), NamedColor::secondaryText().rgba());
}

TEST_F(SidebarTest, AProjectWithoutACameraShowsOnlyTheNote) {
    useProject({StreamType::Screen, false});
    auto* panel = new CameraPanel(*viewModel, &host);
    host.show();
    EXPECT_TRUE(panel->noCameraNote()->isVisible());
    EXPECT_EQ(panel->noCameraNote()->text(), QStringLiteral("no_camera_recording"));
    EXPECT_EQ(panel->hideRow(), nullptr);
}

TEST_F(SidebarTest, CameraSwitchesShapesAndAnchorsRecordTheirCommands) {
    auto* panel = new CameraPanel(*viewModel, &host);
    host.show();
    const UserCameraConfigPtr config = scene->currentUserCameraConfig();
    ASSERT_FALSE(panel->noCameraNote()->isVisible());
    ASSERT_TRUE(config->showCameraVideo());

    click(*panel->hideRow()->switchButton());
    EXPECT_EQ(lastDescription(), QStringLiteral("隐藏摄像头"));
    EXPECT_FALSE(config->showCameraVideo());
    EXPECT_FALSE(panel->cameraBlock()->isVisible()) << "a hidden camera leaves only the switch";
    history.undo();
    EXPECT_TRUE(panel->cameraBlock()->isVisible());

    // The shape in force still records (an empty step); another one changes it.
    const QString shape = config->shape();
    click(*panel->shapePicker()->button(*cameraShapeFromRawName(shape)));
    EXPECT_EQ(lastDescription(), QStringLiteral("更改摄像头形状从 %1 到 %1").arg(shape));
    click(*panel->shapePicker()->button(CameraShape::Square));
    EXPECT_EQ(config->shape(), QStringLiteral("square"));
    EXPECT_TRUE(panel->shapePicker()->button(CameraShape::Square)->isSelected());

    const qsizetype before = steps();
    emit panel->positionGrid()->positionClicked(config->position());
    EXPECT_EQ(steps(), before) << "the anchor in force records nothing";
    const CameraPosition::Position other = config->position() == CameraPosition::Position::BottomRight
                                               ? CameraPosition::Position::TopLeft
                                               : CameraPosition::Position::BottomRight;
    emit panel->positionGrid()->positionClicked(other);
    EXPECT_EQ(lastDescription(), QStringLiteral("更改摄像头位置"));
    EXPECT_EQ(config->position(), other);

    const bool follows = config->sizeResponsiveToZoom();
    click(*panel->followZoomRow()->switchButton());
    EXPECT_EQ(config->sizeResponsiveToZoom(), !follows);
    click(*panel->mirrorRow()->switchButton());
    EXPECT_TRUE(config->isMirroredHorizontally());
    EXPECT_EQ(lastDescription(), QStringLiteral("enable_camera_horizontal_mirror"));

    // Undo of each step moves the page back with it.
    history.undo();
    EXPECT_FALSE(panel->mirrorRow()->switchButton()->isChecked());
    history.undo();
    EXPECT_EQ(panel->followZoomRow()->switchButton()->isChecked(), follows);
}

TEST_F(SidebarTest, TheCameraGridTakesTheTappedCell) {
    auto* panel = new CameraPanel(*viewModel, &host);
    host.resize(239, 1200);
    host.show();
    CameraPositionGrid* grid = panel->positionGrid();
    scene->currentUserCameraConfig()->setPosition(CameraPosition::Position::TopLeft);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(8).center());
    EXPECT_EQ(scene->currentUserCameraConfig()->position(), CameraPosition::Position::BottomRight);
    // Between the dots nothing is picked.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(0).bottomRight() + QPoint(8, 8));
    EXPECT_EQ(steps(), 1);
}

// Assistive tools read the anchor grid by the title over it and its nine dots by name, the
// anchor in force marked; pressing a dot moves the camera there, as a tap does.
TEST_F(SidebarTest, AssistiveToolsReadAndPressTheCameraAnchors) {
    LocalizationTables texts;
    QCoreApplication::installTranslator(&texts);
    const auto removeTexts = qScopeGuard([&] { QCoreApplication::removeTranslator(&texts); });
    scene->currentUserCameraConfig()->setPosition(CameraPosition::Position::TopLeft);
    auto* panel = new CameraPanel(*viewModel, &host);
    host.resize(239, 1200);
    host.show();
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(panel->positionGrid());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->role(), QAccessible::List);
    EXPECT_EQ(grid->text(QAccessible::Name), QStringLiteral("Position"));
    ASSERT_EQ(grid->childCount(), 9);
    const struct {
        int index;
        const char* name;
    } dots[] = {{0, "Top Left"}, {1, "Top Center"}, {4, "Center"}, {6, "Bottom Left"}, {8, "Bottom Right"}};
    for (const auto& dot : dots)
        EXPECT_EQ(grid->child(dot.index)->text(QAccessible::Name), QString::fromLatin1(dot.name));
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(grid->child(index)->state().selected, index == 0) << index;

    grid->child(8)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(scene->currentUserCameraConfig()->position(), CameraPosition::Position::BottomRight);
    EXPECT_EQ(steps(), 1);
    EXPECT_TRUE(grid->child(8)->state().selected);
    EXPECT_FALSE(grid->child(0)->state().selected);
}

TEST_F(SidebarTest, AudioRowsFollowTheRecordedTracks) {
    const struct {
        bool microphone, system;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    host.show();
    for (const auto& c : cases) {
        scene->setHasMicrophoneAudio(c.microphone);
        scene->setHasSystemAudio(c.system);
        auto* panel = new AudioPanel(*viewModel, &host);
        panel->show();
        EXPECT_EQ(panel->microphoneRow()->isVisible(), c.microphone);
        EXPECT_EQ(panel->systemAudioRow()->isVisible(), c.system);
        EXPECT_EQ(panel->noAudioNote()->isVisible(), !c.microphone && !c.system);
        delete panel;
    }
}

// A track's name has no style of its own: it reads as the body text the note is in, not in the
// smaller subheadline of the other pages' switch rows.
TEST_F(SidebarTest, AudioTrackNamesAreBodyText) {
    scene->setHasMicrophoneAudio(true);
    scene->setHasSystemAudio(true);
    auto* panel = new AudioPanel(*viewModel, &host);
    const QFontInfo note(panel->noAudioNote()->font());
    for (SidebarSwitchRow* row : {panel->microphoneRow(), panel->systemAudioRow()}) {
        QLabel* name = nullptr;
        for (QLabel* label : row->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                name = label;
        ASSERT_TRUE(name);
        SCOPED_TRACE(name->text().toStdString());
        const QFontInfo shown(name->font());
        EXPECT_EQ(shown.pixelSize(), note.pixelSize());
        EXPECT_EQ(shown.weight(), note.weight());
    }
}

// Every switch row of the sidebar that shows a symbol shows it as big as its label's text: the
// audio tracks' at the body's 13 pixels; the other pages' rows have none.
TEST_F(SidebarTest, ASwitchRowsSymbolIsAsBigAsItsText) {
    scene->setHasMicrophoneAudio(true);
    scene->setHasSystemAudio(true);
    auto* audio = new AudioPanel(*viewModel, &host);
    auto* camera = new CameraPanel(*viewModel, &host);
    auto* cursor = new CursorPanel(*viewModel, &host);
    host.show();
    int symbols = 0;
    for (QWidget* page : {static_cast<QWidget*>(audio), static_cast<QWidget*>(camera), static_cast<QWidget*>(cursor)}) {
        for (SidebarSwitchRow* row : page->findChildren<SidebarSwitchRow*>()) {
            SCOPED_TRACE(row->label()->text().toStdString());
            if (!row->symbol())
                continue;
            ++symbols;
            const int text = QFontInfo(row->label()->font()).pixelSize();
            EXPECT_EQ(row->symbol()->pixmap().deviceIndependentSize().toSize(), QSize(text, text));
        }
    }
    EXPECT_EQ(symbols, 2);
    EXPECT_EQ(audio->microphoneRow()->symbol()->pixmap().deviceIndependentSize().toSize(),
              QSize(textStyleSize(TextStyle::Body), textStyleSize(TextStyle::Body)));
    for (QWidget* page : {static_cast<QWidget*>(audio), static_cast<QWidget*>(camera), static_cast<QWidget*>(cursor)})
        delete page;
}

// A track the recording made whose file is gone or cannot be read has no switch, and its page
// says what became of it instead of that nothing was recorded.
TEST_F(SidebarTest, ARecordedTrackWhoseFileIsLostIsNamedOnItsPage) {
    const struct {
        const char* name;
        QStringList removed;
        QStringList garbled;
        QString audio;  // the lost tracks' note; none shown when empty
        QString camera;
    } cases[] = {
        {"system sound missing", {RecordedFileName::systemAudio}, {},
         QStringLiteral("System audio was recorded, but its file is missing."), QStringLiteral("")},
        {"both sounds lost", {RecordedFileName::microphoneAudio}, {RecordedFileName::systemAudio},
         QStringLiteral("The microphone was recorded, but its file is missing.\n"
                        "System audio was recorded, but its file cannot be read."),
         QStringLiteral("")},
        {"camera missing", {RecordedFileName::cameraVideo}, {}, QString(),
         QStringLiteral("The camera was recorded, but its file is missing.")},
    };
    LocalizationTables texts;
    QCoreApplication::installTranslator(&texts);
    host.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QDir project(makeFixtureProject(folder.path(), {StreamType::Screen, true, true}));
        for (const QString& name : c.removed)
            ASSERT_TRUE(QFile::remove(project.filePath(name)));
        for (const QString& name : c.garbled) {
            QFile file(project.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("not a sound file");
        }
        scene = Scene3D::forOpenedProject(project.path(), nullptr, fixtureEnvironment());
        viewModel->setScene(scene);
        // As the editor's loading tells it: the tracks it can play.
        scene->setHasMicrophoneAudio(!scene->mediaProblem(MediaProblem::Source::MicrophoneAudio));
        scene->setHasSystemAudio(!scene->mediaProblem(MediaProblem::Source::SystemAudio));

        auto* audio = new AudioPanel(*viewModel, &host);
        audio->show();
        EXPECT_EQ(audio->microphoneRow()->isVisible(), scene->hasMicrophoneAudio());
        EXPECT_EQ(audio->systemAudioRow()->isVisible(), scene->hasSystemAudio());
        EXPECT_EQ(audio->lostAudioNote()->isVisible(), !c.audio.isEmpty());
        EXPECT_EQ(audio->lostAudioNote()->text(), c.audio);
        EXPECT_FALSE(audio->noAudioNote()->isVisible());
        delete audio;

        auto* camera = new CameraPanel(*viewModel, &host);
        camera->show();
        EXPECT_EQ(camera->noCameraNote()->isVisible(), !c.camera.isEmpty());
        if (!c.camera.isEmpty()) {
            EXPECT_EQ(camera->noCameraNote()->text(), c.camera);
        }
        delete camera;
    }
}

TEST_F(SidebarTest, MutingKeepsTheSegmentsVolumes) {
    scene->setHasMicrophoneAudio(true);
    scene->setHasSystemAudio(true);
    QList<TimelineGroup> segments = scene->timeline();
    ASSERT_FALSE(segments.isEmpty());
    segments[0].microphoneVolume = 0.5f;
    scene->setTimeline(segments);
    auto* panel = new AudioPanel(*viewModel, &host);

    SwitchButton* microphone = panel->microphoneRow()->switchButton();
    EXPECT_TRUE(microphone->isChecked());
    click(*microphone);
    EXPECT_EQ(lastDescription(), QStringLiteral("Mute microphone"));
    EXPECT_TRUE(scene->isMicrophoneMuted());
    EXPECT_FALSE(microphone->isChecked());
    EXPECT_EQ(scene->timeline()[0].microphoneVolume, 0.5f) << "the segment keeps its volume";
    click(*microphone);
    EXPECT_EQ(lastDescription(), QStringLiteral("Unmute microphone"));
    history.undo();
    EXPECT_FALSE(microphone->isChecked());
    history.undo();
    EXPECT_TRUE(microphone->isChecked());
    EXPECT_EQ(scene->timeline()[0].microphoneVolume, 0.5f);

    click(*panel->systemAudioRow()->switchButton());
    EXPECT_EQ(lastDescription(), QStringLiteral("Mute system audio"));
}
