#include "timeline_fixture.h"

#include "support/test_support.h"
#include "ui/timeline/timeline_layout.h"
#include "ui/timeline/timeline_painter.h"

#include <QImage>
#include <QPainter>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

using TimelineLayoutTest = TimelineTest;

TEST_F(TimelineLayoutTest, RowsStackUnderTheRuler) {
    // Blocks on both group tracks: both collapsed until one is hovered.
    TimelineLayout layout = TimelineLayout::of(*viewModel);
    ASSERT_EQ(layout.rows.size(), 3);
    const struct {
        TrackType track;
        double y, height, contentHeight;
        bool expanded;
    } collapsed[] = {
        {TrackType::Video, 32, 48, 48, true},
        {TrackType::Zoom, 84, 24, 18, false},
        {TrackType::Layout, 112, 24, 18, false},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout.rows[i].track, collapsed[i].track);
        EXPECT_EQ(layout.rows[i].y, collapsed[i].y);
        EXPECT_EQ(layout.rows[i].height, collapsed[i].height);
        EXPECT_EQ(layout.rows[i].contentHeight, collapsed[i].contentHeight);
        EXPECT_EQ(layout.rows[i].expanded, collapsed[i].expanded);
    }
    EXPECT_EQ(layout.height, 136);
    EXPECT_EQ(layout.playheadHeight, 108);
    // Bars of a collapsed track take no gestures.
    EXPECT_EQ(layout.blockAt({300, 96}), nullptr);

    viewModel->setHoveredTrack(TrackType::Zoom, true);
    ASSERT_TRUE(waitUntil([&] { return viewModel->currentExpandedTrack() == TrackType::Zoom; }));
    layout = TimelineLayout::of(*viewModel);
    EXPECT_EQ(layout.rows[1].height, 48);
    EXPECT_EQ(layout.rows[2].y, 136);
    EXPECT_EQ(layout.playheadHeight, 132);
    ASSERT_NE(layout.blockAt({300, 100}), nullptr);
    EXPECT_EQ(layout.blockAt({300, 100})->id, QStringLiteral("Z2"));

    // Half way from collapsed to expanded, the rows and their blocks are half way too.
    const TimelineLayout collapsedLayout = [&] {
        TimelineLayout copy = layout;
        copy.rows[1].height = 24;
        copy.rows[1].contentHeight = 18;
        copy.rows[2].y = 112;
        copy.height = 136;
        copy.playheadHeight = 108;
        return copy;
    }();
    EXPECT_TRUE(layout.rowsDifferFrom(collapsedLayout));
    EXPECT_FALSE(layout.rowsDifferFrom(layout));
    const TimelineLayout half = TimelineLayout::between(collapsedLayout, layout, 0.5);
    EXPECT_EQ(half.rows[1].height, 36);
    EXPECT_EQ(half.rows[1].contentHeight, 33);
    EXPECT_EQ(half.rows[2].y, 124);
    EXPECT_EQ(half.height, 148);
    EXPECT_EQ(half.playheadHeight, 120);
    EXPECT_EQ(half.block(TrackType::Zoom, 1)->rect, QRectF(200 * viewModel->scale(), 85.5, 200 * viewModel->scale(), 33));
    EXPECT_EQ(TimelineLayout::between(collapsedLayout, layout, 1.0).rows[2].y, 136);
}

TEST_F(TimelineLayoutTest, BlocksSitAtTheirTimesWithTheirLimits) {
    scene->setLayoutGroups({}); // the zoom track alone is expanded
    viewModel->setScale(1.0);
    viewModel->select(1, TrackType::Zoom);
    const TimelineLayout layout = TimelineLayout::of(*viewModel);
    EXPECT_EQ(layout.width, 600);
    const TimelineLayout::Block* v2 = layout.block(TrackType::Video, 1);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->rect, QRectF(200, 32, 400, 48));
    const struct {
        qsizetype index;
        QRectF rect;
        double previousEnd, nextStart;
        bool handles, selected;
    } zooms[] = {
        {0, {50, 84, 100, 48}, 0, 2, true, false},
        {1, {200, 84, 200, 48}, 1.5, 5, true, true},
        {2, {500, 84, 80, 48}, 4, 6, true, false},
    };
    for (const auto& c : zooms) {
        SCOPED_TRACE(c.index);
        const TimelineLayout::Block* block = layout.block(TrackType::Zoom, c.index);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->rect, c.rect);
        EXPECT_EQ(block->previousEndTime, c.previousEnd);
        EXPECT_EQ(block->nextStartTime, c.nextStart);
        EXPECT_EQ(block->hasHandles, c.handles);
        EXPECT_EQ(block->selected, c.selected);
    }
    // Handles: 12 points wide, centred 6 points inside each edge.
    const auto left = layout.handleAt({206, 100});
    ASSERT_TRUE(left);
    EXPECT_EQ(left->first->id, QStringLiteral("Z2"));
    EXPECT_TRUE(left->second);
    const auto right = layout.handleAt({394, 100});
    ASSERT_TRUE(right);
    EXPECT_FALSE(right->second);
    EXPECT_FALSE(layout.handleAt({300, 100}));

    // At half the scale the 0.8 s block is 40 points: no handles.
    viewModel->setScale(0.5);
    EXPECT_FALSE(TimelineLayout::of(*viewModel).block(TrackType::Zoom, 2)->hasHandles);
}

TEST_F(TimelineLayoutTest, GapsAndCreationPerTrack) {
    scene->setScenes({zoomBlock(1, 3, 2, QStringLiteral("A")), zoomBlock(5, 5.5, 2, QStringLiteral("B"))});
    TimelineLayout layout = TimelineLayout::of(*viewModel);
    viewModel->setHoveredTrack(TrackType::Layout, true);
    ASSERT_TRUE(waitUntil([&] { return viewModel->currentExpandedTrack() == TrackType::Layout; }));
    layout = TimelineLayout::of(*viewModel);
    const TimelineLayout::Row* zoom = layout.row(TrackType::Zoom);
    ASSERT_NE(zoom, nullptr);
    ASSERT_EQ(zoom->gaps.size(), 1);
    EXPECT_EQ(zoom->gaps[0], (timeline::TimelineGap{3, 4.8}));
    EXPECT_TRUE(zoom->canCreate);
    // The fixture has a camera recording: layout blocks can be made.
    EXPECT_TRUE(layout.row(TrackType::Layout)->canCreate);
    EXPECT_FALSE(layout.row(TrackType::Video)->canCreate);
}

TEST_F(TimelineLayoutTest, AnEmptyTrackThatCannotMakeBlocksIsDrawnDimmed) {
    scene->setLayoutGroups({});
    viewModel->setIsLayoutTrackEnabled(true);
    TimelineLayout layout = TimelineLayout::of(*viewModel);
    const TimelineLayout::Row* row = layout.row(TrackType::Layout);
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->expanded);
    ASSERT_TRUE(row->canCreate) << "the fixture recorded a camera";
    // The darkest pixel of the leading box and of the hint's, drawn on white.
    const auto darkest = [&](const TimelineLayout& drawn) {
        QImage image(int(drawn.width), int(drawn.height), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        TimelinePaintState state;
        state.visibleWidth = drawn.width;
        paintTimeline(painter, drawn, *viewModel, state, QRectF(0, 0, drawn.width, drawn.height));
        painter.end();
        const TimelineLayout::Row* shown = drawn.row(TrackType::Layout);
        std::pair<int, int> result{255, 255};
        for (int y = int(shown->y); y < int(shown->y + shown->height); ++y) {
            for (int x = 4; x < 52; ++x)
                result.first = std::min(result.first, qGray(image.pixel(x, y)));
            for (int x = int(drawn.width / 2 - 100); x < int(drawn.width / 2 + 100); ++x)
                result.second = std::min(result.second, qGray(image.pixel(x, y)));
        }
        return result;
    };
    // The expanded look has the hint alone: the track's title belongs to the collapsed look.
    const auto [title, hint] = darkest(layout);
    EXPECT_GT(title, 200) << "a title beside the hint";
    EXPECT_LT(hint, 170) << "the hint is grey";
    for (TimelineLayout::Row& each : layout.rows)
        if (each.track == TrackType::Layout)
            each.canCreate = false; // as without a camera
    const auto [dimTitle, dimHint] = darkest(layout);
    EXPECT_GT(dimTitle, 200) << "a title beside the hint";
    EXPECT_GT(dimHint, hint + 30);
}

// A track that is shown fades in while it moves down from its own height above its place, and
// the rows below make room; one that is hidden fades out while it moves up by its height.
TEST_F(TimelineLayoutTest, AShownOrHiddenTrackFadesAndMovesInFromTheTopEdge) {
    scene->setScenes({}); // the layout blocks alone: the zoom track is hidden
    // Nothing else drawn where the zoom track's hint goes.
    scene->setTimeline({segment(4, 6, 4, 6, QStringLiteral("V"))});
    viewModel->setScale(1.0);
    const TimelineLayout hidden = TimelineLayout::of(*viewModel);
    ASSERT_EQ(hidden.row(TrackType::Zoom), nullptr);
    viewModel->setIsZoomTrackEnabled(true);
    const TimelineLayout shown = TimelineLayout::of(*viewModel);
    ASSERT_NE(shown.row(TrackType::Zoom), nullptr);
    EXPECT_EQ(shown.row(TrackType::Zoom)->y, 84);
    EXPECT_EQ(shown.row(TrackType::Zoom)->height, 48); // empty: expanded
    EXPECT_TRUE(shown.rowsDifferFrom(hidden));

    const struct {
        const char* name;
        const TimelineLayout& from;
        const TimelineLayout& to;
        double progress;
        double zoomY, zoomOpacity, layoutY;
    } cases[] = {
        {"shown, start", hidden, shown, 0, 36, 0, 84},
        {"shown, middle", hidden, shown, 0.5, 60, 0.5, 110},
        {"shown, end", hidden, shown, 1, 84, 1, 136},
        {"hidden, start", shown, hidden, 0, 84, 1, 136},
        {"hidden, middle", shown, hidden, 0.5, 60, 0.5, 110},
        {"hidden, end", shown, hidden, 1, 36, 0, 84},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineLayout between = TimelineLayout::between(c.from, c.to, c.progress);
        const TimelineLayout::Row* zoom = between.row(TrackType::Zoom);
        ASSERT_NE(zoom, nullptr);
        EXPECT_DOUBLE_EQ(zoom->y, c.zoomY);
        EXPECT_EQ(zoom->height, 48);
        EXPECT_DOUBLE_EQ(zoom->opacity, c.zoomOpacity);
        EXPECT_DOUBLE_EQ(between.row(TrackType::Layout)->y, c.layoutY);
        EXPECT_EQ(between.row(TrackType::Layout)->opacity, 1);
        EXPECT_EQ(between.row(TrackType::Video)->opacity, 1);
        // Rows stay in their order.
        EXPECT_EQ(between.rows[1].track, TrackType::Zoom);
    }

    // Drawn: the empty track's hint shows as far as the row has faded in, where it stands.
    const auto hintInk = [&](const TimelineLayout& drawn, double top) {
        QImage image(int(shown.width), int(shown.height), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        TimelinePaintState state;
        state.visibleWidth = shown.width;
        paintTimeline(painter, drawn, *viewModel, state, QRectF(0, 0, shown.width, shown.height));
        painter.end();
        int darkest = 255;
        // The hint's grey, told from the coloured blocks of the track below.
        const auto grey = [](QRgb c) { return std::abs(qRed(c) - qGreen(c)) < 12 && std::abs(qGreen(c) - qBlue(c)) < 12; };
        for (int y = int(top); y < int(top + 48); ++y)
            for (int x = int(shown.width / 2 - 100); x < int(shown.width / 2 + 100); ++x)
                if (grey(image.pixel(x, y)))
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    EXPECT_GT(hintInk(TimelineLayout::between(hidden, shown, 0), 84), 200) << "nothing at its place yet";
    const int half = hintInk(TimelineLayout::between(hidden, shown, 0.5), 60);
    const int whole = hintInk(TimelineLayout::between(hidden, shown, 1), 84);
    EXPECT_LT(whole, 170);
    EXPECT_GT(half, whole + 25);
    EXPECT_LT(half, 230);
}
