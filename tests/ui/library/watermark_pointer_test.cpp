#include "watermark_panels_fixture.h"

#include "support/screenshots.h"
#include "ui/library/watermark_grid.h"
#include "ui/library/watermark_placement_preview.h"
#include "support/xtest_input.h"

#include <QTest>

using namespace qv;
using namespace qv::test;

// Gestures made with the display's real pointer; the test holds the pointer alone.
TEST_F(WatermarkPanelsTest, RealPointerGesturesReorderAndPlace) {
    CustomWatermarksPanel panel(*model, *watermarks, *presets);
    show(panel, 360);
    uploadThroughButton(panel, {image(QStringLiteral("p.png"), Qt::red), image(QStringLiteral("q.png"), Qt::green),
                                image(QStringLiteral("r.png"), Qt::blue)});
    const QStringList ids = shownIds(panel);
    XTestInput pointer;
    ASSERT_TRUE(pointer.isOpen()) << "no XTest on this display";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    WatermarkGrid& grid = panel.grid();
    const int width = grid.width();
    pointer.drag(grid.mapToGlobal(WatermarkGrid::squareRect(0, width).center()),
                 grid.mapToGlobal(WatermarkGrid::squareRect(2, width).center()));
    EXPECT_EQ(shownIds(panel), (QStringList{ids[1], ids[2], ids[0]}));

    pointer.click(grid.mapToGlobal(WatermarkGrid::squareRect(1, width).center()));
    EXPECT_EQ(scene->selectedCustomWatermarkId(), ids[2]);

    InlineWatermarkPanel& placement = panel.placementPanel();
    placement.setScaleValue(4.0);
    WatermarkPlacementPreview& box = placement.preview();
    settle(box);
    const QPoint start = box.boxRect().center().toPoint();
    // Far past the right edge: the box stops inside the frame.
    pointer.drag(box.mapToGlobal(start), box.mapToGlobal(start + QPoint(400, 0)));
    const WatermarkPlacementGeometry geometry = placement.placementGeometry();
    const double rightmost = geometry.clampOffset({1e6, 0}, 4.0).x();
    EXPECT_NEAR(placement.dragOffset().x(), rightmost, 1e-6);
    EXPECT_NEAR(watermarks->watermark(ids[2])->customPosition->x(), geometry.normalizedCentre({rightmost, 0}).x(), 1e-6);
    EXPECT_TRUE(box.frameRect().contains(box.boxRect()));
    saveScreenshot(*window, QStringLiteral("library_watermark_dragged_to_edge"));
}
