#include "library_panels_fixture.h"

#include "library/built_in_backgrounds.h"
#include "project/localization_tables.h"
#include "scene/scene_fixture.h"
#include "support/readable_texts.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/library/built_in_background_pickers.h"
#include "ui/library/custom_background_selector.h"
#include "ui/library/custom_watermarks_panel.h"
#include "ui/library/inline_watermark_panel.h"
#include "ui/library/library_views.h"
#include "ui/library/scene_library_adapters.h"
#include "ui/library/swatch_grid.h"
#include "ui/library/watermark_placement_preview.h"
#include "ui/sidebar/background_panel.h"
#include "ui/sidebar/edit_sidebar.h"
#include "ui/sidebar/layout_config_panel.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/sidebar.h"
#include "ui/sidebar/zoom_config_panel.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include <functional>

using namespace qv;
using namespace qv::test;

// The library's views in the editor's sidebar.
using LibraryInSidebarTest = LibraryPanelsTest;

namespace {

// The one visible widget of the class under `root`, null when none or several are.
template <class T>
T* visibleOne(QWidget& root) {
    T* found = nullptr;
    for (T* widget : root.findChildren<T*>()) {
        if (!widget->isVisible())
            continue;
        if (found)
            return nullptr;
        found = widget;
    }
    return found;
}

} // namespace

// Each background kind chosen in the sidebar shows its own picker, marked at the scene's value
// and drawing that kind's swatches: the solid colours in their colours, the wallpapers as their
// eight different pictures, the gradients as gradients; the custom kind shows the user's
// images. The watermarks tab shows the watermark page.
TEST_F(LibraryInSidebarTest, EachBackgroundKindAndTheWatermarksPageShowInTheSidebar) {
    LocalizationTables english;
    QApplication::installTranslator(&english);
    EditSidebar sidebar(*model);
    show(sidebar, 320);
    window->resize(320, 760);
    struct Kind {
        BackgroundType type;
        const char* name;
        std::function<bool(BuiltInBackgroundPicker*)> isItsPicker;
        std::function<QString()> sceneValue;
        // What a swatch of the value, wholly in view at `cell` of the picture, must show.
        std::function<void(const QImage&, const QRect& cell, const QString& value)> swatch;
    };
    const auto uniform = [](const QImage& shown, const QRect& cell) {
        return isNear(shown.pixelColor(cell.left() + 8, cell.top() + 8), shown.pixelColor(cell.right() - 8, cell.bottom() - 8), 6);
    };
    QList<QColor> wallpaperMiddles;
    const Kind kinds[] = {
        {BackgroundType::Wallpaper, "wallpaper", [](BuiltInBackgroundPicker* p) { return qobject_cast<WallpaperSelector*>(p); },
         [&] { return scene->wallpaperName(); },
         [&](const QImage& shown, const QRect& cell, const QString&) {
             const QColor middle = shown.pixelColor(cell.center());
             EXPECT_FALSE(middle.saturation() < 20 && uniform(shown, cell)) << "a grey square, not a picture";
             for (const QColor& other : wallpaperMiddles)
                 EXPECT_FALSE(isNear(middle, other, 4)) << "the same picture twice";
             wallpaperMiddles << middle;
         }},
        {BackgroundType::Gradient, "gradient", [](BuiltInBackgroundPicker* p) { return qobject_cast<GradientSelector*>(p); },
         [&] { return scene->gradientStyleName(); },
         [&](const QImage& shown, const QRect& cell, const QString&) { EXPECT_FALSE(uniform(shown, cell)) << "not a gradient"; }},
        {BackgroundType::Color, "color", [](BuiltInBackgroundPicker* p) { return qobject_cast<SolidColorSelector*>(p); },
         [&] { return scene->solidColorName(); },
         [&](const QImage& shown, const QRect& cell, const QString& value) {
             EXPECT_TRUE(isNear(shown.pixelColor(cell.center()), colorFromColorString(value), 3))
                 << shown.pixelColor(cell.center()).name().toStdString() << " for " << value.toStdString();
         }},
        {BackgroundType::Custom, "custom", {}, {}, {}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        scene->setBackgroundType(kind.type);
        const QImage shown = grabbed(*window);
        saveScreenshot(shown, QStringLiteral("library_in_sidebar_background_") + QString::fromLatin1(kind.name));
        const QStringList unreadable = unreadableTexts(*window, LocalizationTables::english);
        EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
        auto* panel = sidebar.findChild<BackgroundPanel*>();
        ASSERT_TRUE(panel);
        for (BackgroundType other : {BackgroundType::Wallpaper, BackgroundType::Gradient, BackgroundType::Color, BackgroundType::Custom})
            EXPECT_EQ(panel->kindButton(other)->isSelected(), other == kind.type);
        auto* picker = visibleOne<BuiltInBackgroundPicker>(*window);
        auto* custom = visibleOne<CustomBackgroundSelector>(*window);
        if (kind.type == BackgroundType::Custom) {
            EXPECT_FALSE(picker) << "a built-in picker beside the user's images";
            EXPECT_TRUE(custom);
            continue;
        }
        EXPECT_FALSE(custom);
        ASSERT_TRUE(picker) << "no picker, or more than one";
        ASSERT_TRUE(kind.isItsPicker(picker)) << "another kind's picker: " << picker->metaObject()->className();
        const SwatchGrid& grid = picker->grid();
        int marked = -1;
        for (int index = 0; index < grid.cells().size(); ++index)
            if (grid.cells()[index].selected)
                marked = index;
        ASSERT_GE(marked, 0);
        EXPECT_EQ(picker->values()[marked], kind.sceneValue());
        // The swatches wholly in view.
        const QRect view(picker->viewport()->mapTo(window.get(), QPoint()), picker->viewport()->size());
        int checked = 0;
        for (int index = 0; index < grid.cells().size(); ++index) {
            const QRect cell = SwatchGrid::cellRect(index).translated(grid.mapTo(window.get(), QPoint())).adjusted(3, 3, -3, -3);
            if (!view.contains(cell))
                continue;
            kind.swatch(shown, cell, picker->values()[index]);
            ++checked;
        }
        EXPECT_GE(checked, 8) << "too few swatches in view";
    }
    sidebar.selectTab(SidebarTab::Watermarks);
    const QImage shown = grabbed(*window);
    saveScreenshot(shown, QStringLiteral("library_in_sidebar_watermarks"));
    EXPECT_TRUE(visibleOne<CustomWatermarksPanel>(*window));
    EXPECT_FALSE(visibleOne<BuiltInBackgroundPicker>(*window));
    const QStringList unreadable = unreadableTexts(*window, LocalizationTables::english);
    EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
    QApplication::removeTranslator(&english);
}

// A built-in background, then the custom kind (which keeps showing it), then an image of the
// user's: undoing the image shows the built-in picture again, in the preview's scene, in a
// scene built from its settings for export, and in the sidebar, which stays on the custom kind
// with no image marked.
TEST_F(LibraryInSidebarTest, UndoingTheFirstCustomImageShowsTheBackgroundFromBefore) {
    EditSidebar sidebar(*model);
    show(sidebar, 320);
    window->resize(320, 760);
    auto* panel = sidebar.findChild<BackgroundPanel*>();
    ASSERT_TRUE(panel);
    // A new kind's picker shows once the events queued by its layout have run.
    const auto choose = [&](BackgroundType kind) {
        panel->chooseKind(kind);
        QApplication::processEvents();
    };
    const auto undo = [&] {
        history.undo();
        QApplication::processEvents();
    };
    const auto shown = [](const Scene3D& s) { return s.backgroundNode()->material->image; };
    const auto exported = [&] {
        const std::shared_ptr<Scene3D> copy =
            Scene3D::forExport(scene->projectDirectory(), scene->makeSceneConfig(), scene->videoConfig(),
                               librarySceneEnvironment(*backgrounds, *watermarks));
        return copy ? shown(*copy) : QImage();
    };
    const QString picture = image(QStringLiteral("mine.png"), QColor(0x16, 0xA3, 0x4A));
    const struct {
        BackgroundType kind;
        const char* name;
    } cases[] = {{BackgroundType::Color, "colour"}, {BackgroundType::Wallpaper, "wallpaper"},
                 {BackgroundType::Gradient, "gradient"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.kind);
        auto* builtIn = visibleOne<BuiltInBackgroundPicker>(*window);
        ASSERT_TRUE(builtIn);
        builtIn->selectValue(builtIn->values()[3]);
        const QImage before = shown(*scene);
        ASSERT_FALSE(before.isNull());

        choose(BackgroundType::Custom);
        EXPECT_EQ(shown(*scene), before) << "the custom kind without an image keeps the picture";
        EXPECT_EQ(exported(), before);
        auto* custom = visibleOne<CustomBackgroundSelector>(*window);
        ASSERT_TRUE(custom);
        // The upload goes through a picker over the scene's own library (the sidebar's is the
        // process-wide one).
        CustomBackgroundSelector uploader(*model, *backgrounds);
        bool finished = false;
        QObject::connect(&uploader, &CustomBackgroundSelector::uploadsFinished, [&] { finished = true; });
        const qsizetype steps = history.undoStack().size();
        uploader.uploadBackgrounds({picture});
        ASSERT_TRUE(waitUntil([&] { return finished; }));
        ASSERT_EQ(history.undoStack().size(), steps + 1);
        const QImage mine = shown(*scene);
        // Off the white diagonal drawn across the test picture.
        EXPECT_TRUE(isNear(mine.pixelColor(mine.width() / 8, mine.height() / 8), QColor(0x16, 0xA3, 0x4A), 3));

        undo();
        EXPECT_EQ(shown(*scene), before);
        EXPECT_EQ(exported(), before);
        EXPECT_EQ(scene->backgroundType(), BackgroundType::Custom);
        EXPECT_TRUE(panel->kindButton(BackgroundType::Custom)->isSelected());
        ASSERT_EQ(visibleOne<CustomBackgroundSelector>(*window), custom);
        for (const CustomBackgroundSelector* grid : {custom, &uploader})
            for (const SwatchGrid::Cell& cell : grid->grid().cells())
                EXPECT_FALSE(cell.selected);

        // Redo shows the image again; undoing further goes back to the built-in kind.
        history.redo();
        EXPECT_EQ(shown(*scene), mine);
        EXPECT_EQ(exported(), mine);
        undo();
        undo();
        EXPECT_EQ(scene->backgroundType(), c.kind);
        EXPECT_EQ(shown(*scene), before);
        EXPECT_TRUE(panel->kindButton(c.kind)->isSelected());
    }
}

// The placement frame in the sidebar's own column, for every shape of recording from portrait to
// super-wide: the frame shows whole with its outline (drawn smaller where the column is too
// narrow for it), and a box pushed against any edge of it can still be taken and dragged with a
// press where it is seen.
TEST_F(LibraryInSidebarTest, ThePlacementFrameShowsWholeAndItsEdgesCanBeReached) {
    // The sidebar's page works on the process's own library.
    WatermarkManager& library = WatermarkManager::shared();
    std::optional<CustomWatermark> mark;
    bool uploaded = false;
    library.uploadWatermark(image(QStringLiteral("mark.png"), QColor(255, 0, 255), {100, 100}),
                            [&](const Expected<CustomWatermark>& result) {
                                if (result)
                                    mark = *result;
                                uploaded = true;
                            });
    ASSERT_TRUE(waitUntil([&] { return uploaded; }));
    ASSERT_TRUE(mark);
    const struct {
        const char* name;
        QSize recording;
    } cases[] = {{"9x16", {90, 160}}, {"16x9", {320, 180}}, {"21x9", {420, 180}}, {"32x9", {640, 180}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Scene3D> recorded = Scene3D::forNewRecording(
            makeFixtureProject(folder.path(), {.screenSize = c.recording}), nullptr, librarySceneEnvironment());
        ASSERT_TRUE(recorded);
        model->setScene(recorded);
        recorded->setMemberWatermarkEnabled(true);
        recorded->setSelectedCustomWatermarkId(mark->id);
        EditSidebar sidebar(*model);
        show(sidebar);
        window->resize(EditSidebar::totalWidth + 24, 900);
        sidebar.selectTab(SidebarTab::Watermarks);
        QApplication::processEvents();
        auto* panel = visibleOne<CustomWatermarksPanel>(*window);
        ASSERT_TRUE(panel);
        InlineWatermarkPanel& placement = panel->placementPanel();
        ASSERT_TRUE(placement.watermark());
        placement.setScaleValue(2.0);
        WatermarkPlacementPreview& preview = placement.preview();
        sidebar.column()->ensureWidgetVisible(&preview, 0, 0);
        QApplication::processEvents();
        ASSERT_TRUE(preview.isVisible());

        // The whole frame, its outline included, lies in what the column shows of the page.
        const QRegion visible = preview.visibleRegion();
        const QRectF frame = preview.frameRect();
        EXPECT_TRUE((QRegion(frame.toAlignedRect()) - visible).isEmpty())
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << " in a preview " << preview.width() << " wide";
        const QRect onPage(preview.mapTo(sidebar.page(), frame.toAlignedRect().topLeft()), frame.toAlignedRect().size());
        EXPECT_TRUE(sidebar.page()->rect().contains(onPage));
        const double aspect = double(c.recording.width()) / c.recording.height();
        EXPECT_NEAR(frame.width() / frame.height(), aspect, 0.01 * aspect);
        // As large as it is meant to be, or as the column allows.
        EXPECT_NEAR(frame.width(), std::min(150 * aspect, double(preview.width() - 2)), 1.0);

        struct Edge {
            const char* name;
            QPointF far;
            QPoint inward;
        };
        const Edge edges[] = {{"left", {-1e6, 0}, {24, 0}},
                              {"right", {1e6, 0}, {-24, 0}},
                              {"top", {0, -1e6}, {0, 20}},
                              {"bottom left", {-1e6, 1e6}, {20, -20}}};
        for (const Edge& edge : edges) {
            SCOPED_TRACE(edge.name);
            placement.moveBox(edge.far);
            ASSERT_TRUE(waitUntil([&] { return preview.glide().state() != QAbstractAnimation::Running; }));
            const QRectF box = preview.boxRect();
            EXPECT_TRUE(frame.adjusted(-0.01, -0.01, 0.01, 0.01).contains(box));
            EXPECT_TRUE((QRegion(box.toAlignedRect()) - visible).isEmpty());
            if (QString::fromLatin1(edge.name) == QLatin1String("right"))
                saveScreenshot(*window, QStringLiteral("library_watermark_sidebar_") + QString::fromLatin1(c.name));
            // A press where the box is seen goes, as the window system sends it, to whatever
            // widget lies there.
            const QPointF before = placement.dragOffset();
            QWindow* handle = window->windowHandle();
            const QPoint from = preview.mapTo(window.get(), box.center().toPoint());
            QTest::mousePress(handle, Qt::LeftButton, {}, from);
            for (int step = 1; step <= 6; ++step)
                QTest::mouseMove(handle, from + edge.inward * step / 6);
            QTest::mouseRelease(handle, Qt::LeftButton, {}, from + edge.inward);
            // In the preview's own points: frame points as the frame is drawn.
            const QPointF moved =
                (placement.dragOffset() - before) * frame.width() / placement.placementGeometry().previewSize().width();
            EXPECT_NEAR(moved.x(), edge.inward.x(), 1.0);
            EXPECT_NEAR(moved.y(), edge.inward.y(), 1.0);
            EXPECT_EQ(library.watermark(mark->id)->customPosition,
                      placement.placementGeometry().normalizedCentre(placement.dragOffset()));
        }
    }
}

// Tab reads each page of the sidebar from top to bottom, each row from left to right, and each
// background kind's picker in its place under the kinds; no page lends a stop to the rest of
// the window or borrows one.
TEST_F(LibraryInSidebarTest, TabFollowsEachPageFromTopToBottom) {
    LocalizationTables english;
    QApplication::installTranslator(&english);
    scene->setMemberWatermarkEnabled(true);
    EditSidebar sidebar(*model);
    show(sidebar, 320);
    QPushButton after(QStringLiteral("After the sidebar"));
    window->layout()->addWidget(&after);
    for (SidebarTab tab : sidebarTabs) {
        sidebar.selectTab(tab);
        QApplication::processEvents();
        EXPECT_EQ(tabOrderFaults(*sidebar.page()), "") << rawName(tab);
    }
    sidebar.selectTab(SidebarTab::Background);
    auto* background = qobject_cast<BackgroundPanel*>(sidebar.page());
    ASSERT_TRUE(background);
    for (BackgroundType kind : BackgroundPanel::kinds) {
        background->chooseKind(kind);
        QApplication::processEvents();
        EXPECT_EQ(tabOrderFaults(*background), "") << titleKey(kind).toStdString();
    }
    QApplication::removeTranslator(&english);
}

// A page switched away from goes with the sidebar at the latest: never a window of its own that
// outlives the project it shows (a language change would reach it there).
TEST_F(LibraryInSidebarTest, APageSwitchedAwayFromGoesWithTheSidebar) {
    {
        EditSidebar sidebar(*model);
        show(sidebar, 320);
        for (SidebarTab tab : sidebarTabs)
            sidebar.selectTab(tab);
        for (QWidget* top : QApplication::topLevelWidgets())
            EXPECT_TRUE(top == window.get() || top->findChildren<BackgroundPanel*>().isEmpty()) << top->metaObject()->className();
    }
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_TRUE(top->findChildren<BackgroundPanel*>().isEmpty()) << top->metaObject()->className();
}

// So do a zoom block's panel, its focus point shown, and a layout block's, on each of its tabs.
TEST_F(LibraryInSidebarTest, TabFollowsEachBlockPanelFromTopToBottom) {
    TimelineZoomGroup zoom;
    zoom.startTime = 0.2;
    zoom.endTime = 1.0;
    zoom.zoom = 2.0f;
    zoom.id = QStringLiteral("Z");
    scene->setScenes({zoom});
    scene->updateSceneIsManual(0, true);
    LayoutGroup layout;
    layout.startTime = 1.0;
    layout.endTime = 1.8;
    layout.layoutType = LayoutGroupType::Normal;
    layout.id = QStringLiteral("L");
    scene->setLayoutGroups({layout});
    Sidebar sidebar(*model);
    show(sidebar, 320);
    QPushButton after(QStringLiteral("After the sidebar"));
    window->layout()->addWidget(&after);
    model->select(0, TrackType::Zoom);
    ASSERT_TRUE(waitUntil([&] { return sidebar.zoomPanel() != nullptr; }));
    QApplication::processEvents();
    EXPECT_EQ(tabOrderFaults(*sidebar.zoomPanel()), "") << "zoom block";
    model->select(0, TrackType::Layout);
    ASSERT_TRUE(waitUntil([&] { return sidebar.layoutPanel() != nullptr; }));
    for (LayoutGroupType type : {LayoutGroupType::Normal, LayoutGroupType::Closed}) {
        sidebar.layoutPanel()->chooseTab(type);
        QApplication::processEvents();
        EXPECT_EQ(tabOrderFaults(*sidebar.layoutPanel()), "") << "layout block " << int(type);
    }
}
