#include "timeline_fixture.h"

#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "project/localization_tables.h"
#include "support/readable_texts.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/common/shortcut_hover_popover.h"
#include "ui/common/spring_value_animation.h"
#include "ui/timeline/playback_controls.h"
#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_view.h"
#include "ui/timeline/track_visibility_button.h"

#include <QApplication>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QWidgetAction>
#include <QAbstractAnimation>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace qv;
using namespace qv::test;
using namespace std::chrono_literals;

namespace {

// Where a spring m·x'' + c·x' + k·(x − to) = 0 let go at rest at `from` stands after `ms`
// milliseconds (each of the timeline's springs is damped below critical).
double springAt(const SpringParameters& s, double from, double to, int ms) {
    const double sigma = s.damping / (2 * s.mass);
    const double omega = std::sqrt(s.stiffness / s.mass - sigma * sigma);
    const double t = ms / 1000.0;
    return to + (from - to) * std::exp(-sigma * t) * (std::cos(omega * t) + sigma / omega * std::sin(omega * t));
}

class TimelinePanelTest : public TimelineTest {
public:
    void SetUp() override {
        TimelineTest::SetUp();
        // A richer edit: a 2× segment, quiet volumes, a manual zoom, a disabled layout block.
        TimelineGroup fast = segment(2, 3, 2, 4, QStringLiteral("V2"), 2.0f);
        TimelineGroup quiet = segment(3, 5, 4, 6, QStringLiteral("V3"));
        quiet.systemVolume = 0.5f;
        quiet.microphoneVolume = 0.0f;
        scene->setTimeline({segment(0, 2, 0, 2, QStringLiteral("V1")), fast, quiet});
        QList<TimelineZoomGroup> zooms = scene->scenes();
        zooms[1].isManual = true;
        scene->setScenes(zooms);
        QList<LayoutGroup> layouts = scene->layoutGroups();
        layouts[1] = layoutBlock(3.5, 5, LayoutGroupType::Fullscreen, QStringLiteral("L2"));
        layouts[1].isDisabled = true;
        scene->setLayoutGroups(layouts);
        viewModel->setDuration(5);
        panel = std::make_unique<TimelinePanel>(*viewModel);
        panel->resize(1000, int(viewModel->totalTimelineHeight()) + 24);
        panel->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        panel.reset();
        TimelineTest::TearDown();
    }

    TimelineView& view() { return *panel->timelineView(); }
    QPoint at(double time, TrackType track) {
        const TimelineLayout::Row* row = view().layout().row(track);
        return view().viewportPoint(QPointF(timeline::xForTime(time, viewModel->scale()), row->y + row->height / 2))
            .toPoint();
    }
    template <class T>
    T* child(const char* name) {
        return panel->findChild<T*>(QString::fromLatin1(name));
    }
    // The timeline as it is drawn now.
    QImage shownTimeline() { return grabbed(*view().viewport()); }
    // Waits until the tracks have moved or switched into place and the ghost block has faded, on
    // a busy machine as long as that takes.
    bool waitForMotionsToRest() {
        return waitUntil([&] {
            const QList<QAbstractAnimation*> motions = view().findChildren<QAbstractAnimation*>();
            return std::all_of(motions.begin(), motions.end(), [](const QAbstractAnimation* motion) {
                return motion->state() == QAbstractAnimation::Stopped;
            });
        }, 10s);
    }
    // The timeline once its picture has stayed the same for a tenth of a second (the tracks
    // have moved into place, a block has faded in).
    // The timeline once its motions have ended and nothing more changes: on a busy machine a
    // spring may show no new frame for longer than a still moment lasts.
    QImage settledTimeline() {
        QImage last = shownTimeline();
        QElapsedTimer still;
        still.start();
        const QList<QAbstractAnimation*> motions = view().findChildren<QAbstractAnimation*>();
        waitUntil([&] {
            const QImage now = shownTimeline();
            if (now != last) {
                last = now;
                still.restart();
            }
            const bool moving = std::any_of(motions.cbegin(), motions.cend(), [](const QAbstractAnimation* motion) {
                return motion->state() == QAbstractAnimation::Running;
            });
            return !moving && still.elapsed() >= 100;
        });
        return last;
    }
    // Whether the picture's ruler reads `label` at the tick of `time`, drawn as the timeline
    // draws its labels.
    bool rulerReads(const QImage& shown, double time, const QString& label) {
        QFont font;
        font.setPixelSize(10);
        const QFontMetricsF metrics(font);
        const QRectF box = timeline::rulerLabelRect(timeline::xForTime(time, viewModel->scale()),
                                                    QSizeF(metrics.horizontalAdvance(label), metrics.height()),
                                                    view().layout().width);
        return showsText(shown, box.translated(-view().visibleLeft(), 0), label, font, NamedColor::primaryText(),
                         Qt::AlignCenter);
    }
    // The x of a time in the picture of the timeline.
    double shownX(double time) { return timeline::xForTime(time, viewModel->scale()) - view().visibleLeft(); }

    std::unique_ptr<TimelinePanel> panel;
};

} // namespace

TEST_F(TimelinePanelTest, FitsTheWidthAndStoresTheScaleLimits) {
    const double width = view().viewport()->width();
    EXPECT_EQ(viewModel->containerWidth(), width);
    EXPECT_NEAR(viewModel->scale(), std::min((width - 20) / 500, std::min(width / 200, 5.0)), 1e-9);
    EXPECT_NEAR(panel->minimumScale(), width / 500, 1e-9);
    EXPECT_NEAR(viewModel->minScale(), width / 500, 1e-9);
    EXPECT_NEAR(panel->maximumScale(), 10.0, 1e-9);
    EXPECT_NEAR(viewModel->maxScale(), 10.0, 1e-9);
    EXPECT_EQ(child<QLabel>("scaleReadout")->text(), QString::asprintf("%.2f", viewModel->scale()));

    // Zoom steps of 0.1, stopped at the limits.
    viewModel->setScale(panel->minimumScale() + 0.05);
    panel->zoomOut();
    EXPECT_DOUBLE_EQ(viewModel->scale(), panel->minimumScale());
    panel->zoomOut();
    EXPECT_DOUBLE_EQ(viewModel->scale(), panel->minimumScale());
    viewModel->setScale(9.95);
    panel->zoomIn();
    EXPECT_DOUBLE_EQ(viewModel->scale(), 10.0);
    // The content is as wide as the timeline at its scale.
    EXPECT_EQ(view().horizontalScrollBar()->maximum(), int(std::ceil(5 * 100 * 10 - width)));
}

// The magnifiers beside the slider are drawn as big as the transport's symbols in the same
// toolbar, on buttons of the same size.
TEST_F(TimelinePanelTest, TheZoomButtonsDrawTheirSymbolsAsTheTransportButtonsDo) {
    const QToolButton* transport = child<QToolButton>("jumpToStart");
    ASSERT_NE(transport, nullptr);
    for (const char* name : {"zoomOut", "zoomIn"}) {
        SCOPED_TRACE(name);
        const QToolButton* zoom = child<QToolButton>(name);
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(zoom->size(), transport->size());
        EXPECT_EQ(zoom->iconSize(), transport->iconSize());
        EXPECT_EQ(zoom->icon().availableSizes(), transport->icon().availableSizes());
        for (const char* other : {"playPause", "jumpToEnd"})
            EXPECT_EQ(child<QToolButton>(other)->icon().availableSizes(), zoom->icon().availableSizes()) << other;
    }
}

TEST_F(TimelinePanelTest, ZoomKeepsThePlayheadInPlace) {
    viewModel->setScale(4);
    viewModel->setCurrentTime(3);
    viewModel->setLastTime(3);
    view().horizontalScrollBar()->setValue(1000);
    const double before = view().viewportPoint({timeline::xForTime(3, 4), 0}).x();
    panel->zoomIn();
    QCoreApplication::processEvents();
    EXPECT_NEAR(view().viewportPoint({timeline::xForTime(3, viewModel->scale()), 0}).x(), before, 1.0);
    // A pinch from 4.1 by 1.4: 1.3 times, around the same place.
    view().pinchChanged(1.4);
    QCoreApplication::processEvents();
    view().pinchEnded();
    EXPECT_NEAR(viewModel->scale(), 4.1 * 1.3, 1e-9);
    EXPECT_NEAR(view().viewportPoint({timeline::xForTime(3, viewModel->scale()), 0}).x(), before, 1.0);
}

TEST_F(TimelinePanelTest, WheelScrollsSidewaysAndZoomsWithControl) {
    viewModel->setScale(5);
    QScrollBar* bar = view().horizontalScrollBar();
    bar->setValue(0);
    const QPointF inside(200, 60);
    // A plain vertical wheel scrolls the timeline along.
    QWheelEvent down(inside, view().viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view().viewport(), &down);
    EXPECT_GT(bar->value(), 0);

    // Ctrl+wheel: three notches up are a pinch of 1.3, then the gesture ends by itself.
    const double before = viewModel->scale();
    for (int notch = 0; notch < 3; ++notch) {
        QWheelEvent up(inside, view().viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                       Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view().viewport(), &up);
    }
    QCoreApplication::processEvents();
    EXPECT_NEAR(viewModel->scale(), before * 1.225, 1e-9);
    QTest::qWait(400);
    // A new gesture starts from the scale the last one left.
    QWheelEvent up(inside, view().viewport()->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view().viewport(), &up);
    QCoreApplication::processEvents();
    EXPECT_NEAR(viewModel->scale(), before * 1.225 * 1.095, 1e-9);
}

TEST_F(TimelinePanelTest, TrackpadPinchZooms) {
    viewModel->setScale(2);
    const QPointF inside(200, 60);
    const auto gesture = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, inside, inside,
                                  view().viewport()->mapToGlobal(inside), value, QPointF());
        QCoreApplication::sendEvent(view().viewport(), &event);
        QCoreApplication::processEvents();
    };
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 0.2);
    gesture(Qt::ZoomNativeGesture, 0.2); // 1.4 in all
    EXPECT_NEAR(viewModel->scale(), 2 * 1.3, 1e-9);
    gesture(Qt::EndNativeGesture, 0);
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, -0.1);
    EXPECT_NEAR(viewModel->scale(), 2 * 1.3 * 0.905, 1e-9);
    gesture(Qt::ZoomNativeGesture, -0.5); // below the lower limit: the whole timeline in view
    EXPECT_NEAR(viewModel->scale(), viewModel->minScale(), 1e-9);
    gesture(Qt::EndNativeGesture, 0);
}

TEST_F(TimelinePanelTest, ClicksSeekAndHoverScrubs) {
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at(2.5, TrackType::Video) + QPoint(0, -60));
    EXPECT_NEAR(viewModel->currentTime(), 2.5, 0.02);
    EXPECT_EQ(viewModel->lastTime(), viewModel->currentTime());
    EXPECT_EQ(view().activePlayHead(), PlayHeadType::Main);

    // Hovering moves the preview playhead and the preview; leaving restores the playhead.
    SettingsKeys::throttleInterval.write(0);
    QTest::mouseMove(view().viewport(), at(4, TrackType::Video));
    EXPECT_EQ(view().activePlayHead(), PlayHeadType::Preview);
    EXPECT_NEAR(viewModel->currentTime(), 4, 0.02);
    EXPECT_NEAR(viewModel->lastTime(), 2.5, 0.02);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view(), &leave);
    EXPECT_EQ(view().activePlayHead(), PlayHeadType::Main);
    EXPECT_NEAR(viewModel->currentTime(), 2.5, 0.02);
}

// The scroll bar sits right under the tracks: the pointer going onto it leaves the content, so
// the scrub ends there as it does when the pointer leaves the timeline.
TEST_F(TimelinePanelTest, GoingOntoTheScrollBarEndsTheScrub) {
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at(1.5, TrackType::Video));
    SettingsKeys::throttleInterval.write(0);
    QTest::mouseMove(view().viewport(), at(4, TrackType::Layout));
    ASSERT_EQ(view().activePlayHead(), PlayHeadType::Preview);
    ASSERT_NEAR(viewModel->currentTime(), 4, 0.02);
    ASSERT_EQ(viewModel->hoveredTrackType(), TrackType::Layout);

    QScrollBar* bar = view().horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    QTest::mouseMove(bar, QPoint(bar->width() / 2, bar->height() / 2));
    EXPECT_EQ(view().activePlayHead(), PlayHeadType::Main);
    EXPECT_NEAR(viewModel->currentTime(), 1.5, 0.02);
    EXPECT_EQ(viewModel->hoveredTrackType(), TrackType::None);
}

TEST_F(TimelinePanelTest, ThrottledHoverEndsUnderThePointer) {
    // A long interval, so every move after the first falls inside it.
    SettingsKeys::throttleInterval.write(300);
    QTest::qWait(320);
    QElapsedTimer interval;
    interval.start();
    QTest::mouseMove(view().viewport(), at(1, TrackType::Video));
    EXPECT_NEAR(viewModel->currentTime(), 1, 0.02);

    // The last move of a burst is shown once the interval is over, not dropped. Read on the
    // clock: a busy machine may hold the test up past the interval, and then nothing is held back.
    QTest::mouseMove(view().viewport(), at(2, TrackType::Video));
    QTest::mouseMove(view().viewport(), at(3, TrackType::Video));
    if (interval.elapsed() < 300)
        EXPECT_NEAR(viewModel->currentTime(), 1, 0.02);
    EXPECT_TRUE(waitUntil([&] { return std::abs(viewModel->currentTime() - 3) < 0.02; }));

    // A press right after a held-back move acts where the pointer is.
    QTest::mouseMove(view().viewport(), at(4, TrackType::Video));
    QTest::mousePress(view().viewport(), Qt::LeftButton, {}, at(4, TrackType::Video));
    EXPECT_NEAR(viewModel->currentTime(), 4, 0.02);
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, at(4, TrackType::Video));

    // Leaving drops a held-back move: the playhead goes back and stays.
    QTest::qWait(320);
    QTest::mouseMove(view().viewport(), at(1.5, TrackType::Video));
    QTest::mouseMove(view().viewport(), at(2.5, TrackType::Video));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view(), &leave);
    QTest::qWait(400);
    EXPECT_EQ(view().activePlayHead(), PlayHeadType::Main);
    EXPECT_NEAR(viewModel->currentTime(), viewModel->lastTime(), 1e-9);
}

TEST_F(TimelinePanelTest, ClicksOnBlocksSeekThenSelectOrCut) {
    // A click on a block moves the playhead there, as a click anywhere does, then selects.
    struct Case {
        double time;
        TrackType track;
        const char* selected;
    };
    const Case cases[] = {{1, TrackType::Video, "V1"}, {3, TrackType::Zoom, "Z2"}, {1.5, TrackType::Layout, "L1"}};
    for (const Case& c : cases) {
        if (c.track != TrackType::Video) {
            // A group track shows its blocks whole while the pointer is over it.
            viewModel->setHoveredTrack(c.track, true);
            ASSERT_TRUE(waitUntil([&] { return viewModel->currentExpandedTrack() == c.track; }));
            QCoreApplication::processEvents();
        }
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at(c.time, c.track));
        EXPECT_NEAR(viewModel->currentTime(), c.time, 0.02) << c.selected;
        EXPECT_EQ(viewModel->lastTime(), viewModel->currentTime()) << c.selected;
        const QString selected = c.track == TrackType::Video  ? viewModel->selectedVideoGroupId()
                                 : c.track == TrackType::Zoom ? viewModel->selectedZoomGroupId()
                                                              : viewModel->selectedLayoutGroupId();
        EXPECT_EQ(selected, QString::fromLatin1(c.selected));
    }

    // Cut mode: the click moves the playhead to where it lands, then cuts there.
    viewModel->setCurrentTime(4);
    viewModel->setLastTime(4);
    panel->toggleCuttingMode();
    EXPECT_TRUE(child<QToolButton>("cutMode")->isChecked());
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at(1, TrackType::Video));
    EXPECT_NEAR(viewModel->currentTime(), 1, 0.02);
    EXPECT_EQ(lastCommand(), QStringLiteral("Cut timeline at time 1.0"));
    EXPECT_EQ(scene->timeline().size(), 4);
    // Over a video block the pointer is the scissors, one picture however often it moves.
    QTest::mouseMove(view().viewport(), at(1, TrackType::Video));
    const QCursor first = view().viewport()->cursor();
    EXPECT_EQ(first.shape(), Qt::BitmapCursor);
    QTest::mouseMove(view().viewport(), at(1.2, TrackType::Video));
    EXPECT_EQ(view().viewport()->cursor().pixmap().cacheKey(), first.pixmap().cacheKey());
}

TEST_F(TimelinePanelTest, ClockTicksPlayAndHidingPauses) {
    auto* controls = panel->playbackControls();
    auto* time = controls->findChild<QLabel*>(QStringLiteral("currentTime"));
    EXPECT_EQ(controls->findChild<QLabel*>(QStringLiteral("duration"))->text(), QStringLiteral("0:05.00"));
    controls->togglePlayback();
    EXPECT_TRUE(viewModel->isPlaying());
    waitUntil([] { return false; }, 60ms);
    NotificationCenter::defaultCenter().post(NotificationName::timeUpdate);
    EXPECT_GT(viewModel->currentTime(), 0.05);
    EXPECT_EQ(time->text(), timeline::formatPlaybackTime(viewModel->currentTime()));
    panel->hide();
    EXPECT_FALSE(viewModel->isPlaying());
    const double stopped = viewModel->currentTime();
    NotificationCenter::defaultCenter().post(NotificationName::timeUpdate);
    EXPECT_EQ(viewModel->currentTime(), stopped);
}

// Playing to the end stops at the start; Space then plays again from there, as the button does.
TEST_F(TimelinePanelTest, AfterTheEndSpaceAndPlayPlayFromTheStart) {
    QApplication::setActiveWindow(panel.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    auto* controls = panel->playbackControls();
    auto* time = controls->findChild<QLabel*>(QStringLiteral("currentTime"));
    const auto tickAfter = [](std::chrono::milliseconds wait) {
        waitUntil([] { return false; }, wait);
        NotificationCenter::defaultCenter().post(NotificationName::timeUpdate);
    };
    const std::function<void()> starts[] = {
        [&] { QTest::keyClick(panel.get(), Qt::Key_Space); },
        [&] { controls->findChild<QToolButton*>(QStringLiteral("playPause"))->click(); },
    };
    for (const auto& start : starts) {
        QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at(4.95, TrackType::Video));
        ASSERT_NEAR(viewModel->lastTime(), 4.95, 0.01);
        start();
        ASSERT_TRUE(viewModel->isPlaying());
        tickAfter(80ms);
        EXPECT_FALSE(viewModel->isPlaying());
        EXPECT_EQ(viewModel->currentTime(), 0);
        EXPECT_EQ(time->text(), QStringLiteral("0:00.00"));

        start();
        EXPECT_TRUE(viewModel->isPlaying());
        tickAfter(60ms);
        EXPECT_TRUE(viewModel->isPlaying());
        EXPECT_GT(viewModel->currentTime(), 0.05);
        EXPECT_LT(viewModel->currentTime(), 4.0);
        EXPECT_EQ(time->text(), timeline::formatPlaybackTime(viewModel->currentTime()));
        viewModel->pause();
    }
}

TEST_F(TimelinePanelTest, TrackVisibilityMenu) {
    auto* button = child<TrackVisibilityButton>("trackVisibility");
    ASSERT_NE(button, nullptr);
    const auto item = [&](const char* name) {
        button->rebuildMenu();
        return findEntry(*button->trackMenu(), QString::fromLatin1(name));
    };
    // Blocks on both tracks: neither can be hidden.
    EXPECT_FALSE(item("zoomTrack")->isEnabled());
    EXPECT_FALSE(item("layoutTrack")->isEnabled());
    // Layout blocks only: the empty zoom track can be shown and hidden again.
    scene->setScenes({});
    EXPECT_FALSE(viewModel->isZoomTrackVisible());
    ASSERT_TRUE(item("zoomTrack")->isEnabled());
    item("zoomTrack")->trigger();
    EXPECT_TRUE(viewModel->isZoomTrackVisible());
    item("zoomTrack")->trigger();
    EXPECT_FALSE(viewModel->isZoomTrackVisible());
    // No blocks at all: the zoom track shows anyway; a camera recording allows a layout track.
    scene->setLayoutGroups({});
    EXPECT_FALSE(item("zoomTrack")->isEnabled());
    ASSERT_TRUE(item("layoutTrack")->isEnabled());
    item("layoutTrack")->trigger();
    EXPECT_TRUE(viewModel->isLayoutTrackVisible());
}

// The button ends in the small chevron in the secondary colour, not the style's dark arrow.
TEST_F(TimelinePanelTest, TheTrackButtonEndsInAGreyChevron) {
    auto* button = child<TrackVisibilityButton>("trackVisibility");
    ASSERT_NE(button, nullptr);
    const QImage shot = button->grab().toImage();
    const int size = TrackVisibilityButton::chevronSize;
    const QRect box(button->width() - TrackVisibilityButton::chevronInset - size, (button->height() - size) / 2, size,
                    size);
    const QColor secondary = NamedColor::secondaryText();
    const QColor fill = shot.pixelColor(box.left() - 2, button->height() / 2);
    // The darkest the chevron can be: its colour laid over the button's fill.
    const double alpha = secondary.alphaF();
    const int darkest = qRound(alpha * qGray(secondary.rgb()) + (1 - alpha) * qGray(fill.rgb()));
    int drawn = 0;
    int darkestSeen = 255;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const int grey = qGray(shot.pixel(x, y));
            drawn += std::abs(grey - qGray(fill.rgb())) > 16 ? 1 : 0;
            darkestSeen = std::min(darkestSeen, grey);
        }
    test::saveScreenshot(*button, QStringLiteral("timeline_track_button"));
    EXPECT_GE(drawn, 6);
    EXPECT_GE(darkestSeen, darkest - 12);
}

// Each entry of the track menu shows whether its track is shown: the filled check in the track's
// colour, or the empty square in the secondary colour. A track with blocks carries the note, in
// the caption style and the secondary colour. The keys and the pointer choose an entry.
TEST_F(TimelinePanelTest, TrackMenuEntriesShowTheirCheckAndNote) {
    auto* button = child<TrackVisibilityButton>("trackVisibility");
    ASSERT_NE(button, nullptr);
    QMenu& menu = *button->trackMenu();
    const QColor blue = NamedColor::blue();
    const QColor purple(175, 82, 222);
    const QColor secondary = NamedColor::secondaryText();
    const auto row = [&](const char* name) -> QWidget* {
        emit menu.aboutToShow();
        auto* action = qobject_cast<QWidgetAction*>(findEntry(menu, QString::fromLatin1(name)));
        return action ? action->defaultWidget() : nullptr;
    };
    struct Check {
        bool filled;
        QColor colour;
    };
    // Read off the drawn symbol: a filled square is opaque inside (clear of its white tick), the
    // empty one is an outline whose colour shows at its left edge.
    const auto checkOf = [](QWidget& entry) {
        const QImage symbol = entry.findChild<QLabel*>(QStringLiteral("checkSymbol"))->pixmap().toImage();
        const QPoint inside(symbol.width() / 4, symbol.height() / 4);
        if (symbol.pixelColor(inside).alpha() > 200)
            return Check{true, symbol.pixelColor(inside)};
        QColor edge(0, 0, 0, 0);
        for (int x = 0; x < inside.x(); ++x)
            if (symbol.pixelColor(x, inside.y()).alpha() > edge.alpha())
                edge = symbol.pixelColor(x, inside.y());
        return Check{false, edge};
    };
    const auto sameHue = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
               std::abs(a.blue() - b.blue()) <= 8;
    };

    struct Case {
        const char* state;
        std::function<void()> change;
        const char* entry;
        bool filled;
        QColor colour;
        bool note;
        bool enabled;
    };
    const Case cases[] = {
        {"both tracks hold blocks", [] {}, "zoomTrack", true, blue, true, false},
        {"both tracks hold blocks", [] {}, "layoutTrack", true, purple, true, false},
        {"an empty zoom track", [&] { scene->setScenes({}); }, "zoomTrack", false, secondary, false, true},
        {"the empty zoom track switched on", [&] { viewModel->setIsZoomTrackEnabled(true); }, "zoomTrack", true, blue,
         false, true},
        {"no blocks at all", [&] {
             viewModel->setIsZoomTrackEnabled(false);
             scene->setLayoutGroups({});
         },
         "zoomTrack", true, blue, false, false},
        {"no blocks at all", [] {}, "layoutTrack", false, secondary, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + ", " + c.entry);
        c.change();
        QWidget* entry = row(c.entry);
        ASSERT_NE(entry, nullptr);
        const Check check = checkOf(*entry);
        EXPECT_EQ(check.filled, c.filled);
        EXPECT_TRUE(sameHue(check.colour, c.colour)) << check.colour.name().toStdString();
        EXPECT_EQ(entry->isEnabled(), c.enabled);
        auto* title = entry->findChild<QLabel*>(QStringLiteral("trackTitle"));
        auto* note = entry->findChild<QLabel*>(QStringLiteral("trackNote"));
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(note != nullptr, c.note);
        if (note) {
            EXPECT_EQ(note->text(), QStringLiteral("(有数据)"));
            EXPECT_EQ(note->font(), textStyleFont(TextStyle::Caption));
            EXPECT_EQ(note->palette().color(QPalette::WindowText), secondary);
        }
    }

    // The keys: down to the one entry that can be chosen (highlighted), Return chooses it.
    const auto open = [&] {
        menu.popup(button->mapToGlobal(QPoint(0, button->height())));
        return QTest::qWaitForWindowExposed(&menu);
    };
    ASSERT_TRUE(open());
    QAction* layout = findEntry(menu, QStringLiteral("layoutTrack"));
    QWidget* entry = qobject_cast<QWidgetAction*>(layout)->defaultWidget();
    ASSERT_NE(menu.activeAction(), layout);
    const QPoint margin(6, entry->height() / 2);
    const QColor plain = entry->grab().toImage().pixelColor(margin);
    QTest::keyClick(&menu, Qt::Key_Down);
    ASSERT_EQ(menu.activeAction(), layout);
    EXPECT_NE(entry->grab().toImage().pixelColor(margin), plain) << "the chosen entry is highlighted";
    saveScreenshot(menu, QStringLiteral("timeline_track_menu"));
    QTest::keyClick(&menu, Qt::Key_Return);
    EXPECT_TRUE(viewModel->isLayoutTrackVisible());
    EXPECT_FALSE(menu.isVisible());

    // The pointer: a click on the entry switches the track off again.
    ASSERT_TRUE(open());
    layout = findEntry(menu, QStringLiteral("layoutTrack"));
    entry = qobject_cast<QWidgetAction*>(layout)->defaultWidget();
    QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    EXPECT_FALSE(viewModel->isLayoutTrackVisible());
}

// The button is named for what its menu does, and a greyed-out entry says why in its tooltip,
// in each language.
TEST_F(TimelinePanelTest, TheTrackMenuSaysWhatItDoesAndWhyAnEntryIsOff) {
    const struct {
        const char* table;
        const char* button;
        const char* hasBlocks;
        const char* shownAnyway;
        const char* needsCamera;
    } cases[] = {
        {"en", "Show Tracks", "A track with blocks is always shown",
         "Shown while the project has no zoom or layout blocks", "Only for recordings with a camera"},
        {"zh-Hans", "显示轨道", "含有块的轨道始终显示", "项目中没有缩放块和布局块时始终显示",
         "仅适用于录制了摄像头的项目"},
        {"zh-Hant", "顯示軌道", "含有區塊的軌道一律顯示", "專案中沒有縮放區塊和版面區塊時一律顯示",
         "僅適用於錄製了攝影機的專案"},
    };
    auto* button = child<TrackVisibilityButton>("trackVisibility");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->trackMenu()->toolTipsVisible());
    const auto item = [&](const char* name) {
        button->rebuildMenu();
        return findEntry(*button->trackMenu(), QString::fromLatin1(name));
    };
    const auto tip = [](const char* text) { return QString::fromUtf8(text); };
    const std::shared_ptr<Scene3D> withCamera = scene;
    projectDirectory = makeFixtureProject(folder.path(), {.withCamera = false});
    const auto withoutCamera = Scene3D::forNewRecording(projectDirectory, nullptr, fixtureEnvironment());
    ASSERT_TRUE(withoutCamera);
    withoutCamera->setScenes({zoomBlock(1, 2, 2, QStringLiteral("Z"))});
    withoutCamera->setLayoutGroups({});

    LocalizationTables texts;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        texts.setTableName(QString::fromLatin1(c.table));
        QCoreApplication::removeTranslator(&texts);
        QCoreApplication::installTranslator(&texts);
        QCoreApplication::processEvents();
        EXPECT_EQ(button->text(), tip(c.button));

        // Blocks on both tracks: neither can be hidden.
        viewModel->setScene(withCamera);
        EXPECT_EQ(item("zoomTrack")->toolTip(), tip(c.hasBlocks));
        EXPECT_EQ(item("layoutTrack")->toolTip(), tip(c.hasBlocks));
        // An entry that can be chosen needs no reason.
        QList<LayoutGroup> layouts = scene->layoutGroups();
        scene->setLayoutGroups({});
        EXPECT_EQ(item("layoutTrack")->toolTip(), item("layoutTrack")->text());
        // No blocks at all: the zoom track shows anyway.
        const QList<TimelineZoomGroup> zooms = scene->scenes();
        scene->setScenes({});
        EXPECT_FALSE(item("zoomTrack")->isEnabled());
        EXPECT_EQ(item("zoomTrack")->toolTip(), tip(c.shownAnyway));
        scene->setScenes(zooms);
        scene->setLayoutGroups(layouts);

        // A recording without a camera: no layout track can be added.
        viewModel->setScene(withoutCamera);
        EXPECT_FALSE(item("layoutTrack")->isEnabled());
        EXPECT_EQ(item("layoutTrack")->toolTip(), tip(c.needsCamera));
    }
    QCoreApplication::removeTranslator(&texts);
    viewModel->setScene(withCamera);
}

TEST_F(TimelinePanelTest, ClickingAFreeGapMakesABlock) {
    scene->setLayoutGroups({}); // the zoom track alone, expanded
    QCoreApplication::processEvents();
    // Z2 [2,4] and Z3 [5,5.8]: room after 5.8 is too short; between 0 and 0.5 too. Clear Z3 for room.
    scene->setScenes({zoomBlock(0.5, 1.5, 1.5f, QStringLiteral("Z1"))});
    QCoreApplication::processEvents();
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at(4.5, TrackType::Zoom));
    EXPECT_EQ(lastCommand(), QStringLiteral("Add scene at time 3.0")); // pushed left: 2 s end at 5
    EXPECT_EQ(blocksText(scene->scenes()), QStringLiteral("[0.5,1.5]x1.5 | [3.0,5.0]x2.0"));
}

TEST_F(TimelinePanelTest, ClickingTheEmptyLayoutTrackMakesAFullScreenBlock) {
    scene->setLayoutGroups({});
    viewModel->setIsLayoutTrackEnabled(true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(view().layout().row(TrackType::Layout));
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at(1, TrackType::Layout));
    EXPECT_EQ(layoutsText(scene->layoutGroups()), QStringLiteral("[1.0,3.0]fullscreen"));
    history.undo();
    EXPECT_TRUE(scene->layoutGroups().isEmpty());

    // A recording without a camera: the layout track lists its block, a click beside it makes
    // nothing; the zoom track still does.
    projectDirectory = makeFixtureProject(folder.path(), {.withCamera = false});
    const auto withoutCamera = Scene3D::forNewRecording(projectDirectory, nullptr, fixtureEnvironment());
    ASSERT_TRUE(withoutCamera);
    withoutCamera->setScenes({});
    withoutCamera->setLayoutGroups({layoutBlock(3.5, 5, LayoutGroupType::Normal, QStringLiteral("L"))});
    viewModel->setScene(withoutCamera);
    scene = withoutCamera;
    viewModel->setDuration(5);
    viewModel->setIsZoomTrackEnabled(true);
    viewModel->setHoveredTrack(TrackType::Layout, true); // expanded, as under the pointer
    ASSERT_TRUE(waitUntil([&] { return viewModel->currentExpandedTrack() == TrackType::Layout; }));
    ASSERT_TRUE(waitForMotionsToRest());
    ASSERT_TRUE(view().layout().row(TrackType::Layout));
    EXPECT_TRUE(view().layout().row(TrackType::Layout)->expanded);
    EXPECT_FALSE(view().layout().row(TrackType::Layout)->canCreate);
    const qsizetype steps = history.undoStack().size();
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at(1, TrackType::Layout));
    EXPECT_EQ(layoutsText(scene->layoutGroups()), QStringLiteral("[3.5,5.0]normal"));
    EXPECT_EQ(history.undoStack().size(), steps);
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at(1, TrackType::Zoom));
    EXPECT_EQ(blocksText(scene->scenes()), QStringLiteral("[1.0,3.0]x2.0"));
}

TEST_F(TimelinePanelTest, PlayheadsStandAtTheirTimes) {
    // The first column of the playhead's colour across the video row, in content points.
    const auto columnOf = [&](QColor colour) -> std::optional<int> {
        const QImage shown = view().viewport()->grab().toImage();
        const TimelineLayout::Row* row = view().layout().row(TrackType::Video);
        const int y = int(row->y + 3);
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixelColor(x, y) == colour)
                return x + int(view().visibleLeft());
        return std::nullopt;
    };
    const QColor red = NamedColor::red();
    const QColor orange(255, 149, 0);
    SettingsKeys::throttleInterval.write(0);
    struct Case {
        double scale;
        double currentTime;
        std::optional<double> hoverAt; // the pointer scrubs there
        int redX;
        std::optional<int> orangeX;
    };
    const Case cases[] = {
        {2.0, 1.5, std::nullopt, 300, std::nullopt}, // 1.5 s at scale 2
        {1.0, 7.0, std::nullopt, 500, std::nullopt}, // past the end: at the end
        {2.0, 1.5, 4.0, 300, 800},                   // scrubbing: red stays at lastTime
        {1.0, 2.5, 4.5, 250, 450},
    };
    for (const Case& c : cases) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&view(), &leave);
        viewModel->setScale(c.scale);
        view().horizontalScrollBar()->setValue(0);
        viewModel->setCurrentTime(c.currentTime);
        viewModel->setLastTime(c.currentTime);
        if (c.hoverAt)
            QTest::mouseMove(view().viewport(), at(*c.hoverAt, TrackType::Video));
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitForMotionsToRest()); // the ghost block and the preview playhead fade in
        ASSERT_EQ(view().activePlayHead(), c.hoverAt ? PlayHeadType::Preview : PlayHeadType::Main);
        EXPECT_EQ(columnOf(red), c.redX) << c.scale << " " << c.currentTime;
        if (c.orangeX)
            EXPECT_NEAR(*columnOf(orange), *c.orangeX, 1) << c.scale << " " << *c.hoverAt;
        else
            EXPECT_FALSE(columnOf(orange)) << c.scale << " " << c.currentTime;
    }
}

// An empty track is shown expanded, with nothing but the hint of a group track: no title.
TEST_F(TimelinePanelTest, EmptyTracksShowTheirHintsAlone) {
    scene->setTimeline({});
    scene->setScenes({});
    scene->setLayoutGroups({});
    viewModel->setIsLayoutTrackEnabled(true);
    ASSERT_TRUE(waitForMotionsToRest());
    const QString path = saveScreenshot(*panel, QStringLiteral("timeline_panel_all_tracks_empty"));
    ASSERT_FALSE(path.isEmpty());
    const QImage shown = view().viewport()->grab().toImage();
    // Dark pixels (text) in a box of the viewport.
    const auto ink = [&](QRectF box) {
        int count = 0;
        for (int y = int(box.top()); y < int(box.bottom()); ++y)
            for (int x = int(box.left()); x < int(box.right()); ++x)
                count += qGray(shown.pixel(x, y)) < 160 ? 1 : 0;
        return count;
    };
    for (TrackType track : {TrackType::Video, TrackType::Zoom, TrackType::Layout}) {
        const TimelineLayout::Row* row = view().layout().row(track);
        ASSERT_TRUE(row);
        EXPECT_EQ(ink(QRectF(4, row->y, 48, row->height)), 0) << "a title on track " << int(track);
        // The hint in the middle of the visible part of a group track; none on the video track.
        const QRectF middle(shown.width() / 2.0 - 120, row->y, 240, row->height);
        if (track == TrackType::Video)
            EXPECT_EQ(ink(middle), 0);
        else
            EXPECT_GT(ink(middle), 40) << "no hint on track " << int(track);
    }
}

// The panel as a user sees it, in English: fitted, the whole timeline in view with every
// second on the ruler; zoomed in, with the cutting mode shown on and the layout track opened;
// an empty zoom track with its hint; and the block a click there would make.
TEST_F(TimelinePanelTest, ShowsTheWholeTimelineTheCuttingModeAndWhereAClickMakesABlock) {
    LocalizationTables english;
    QCoreApplication::installTranslator(&english);
    const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&english); });
    const auto readable = [&] {
        const QStringList unreadable = unreadableTexts(*panel, LocalizationTables::english);
        return unreadable.join(QLatin1Char('\n'));
    };
    viewModel->setCurrentTime(2.4);
    viewModel->setLastTime(2.4);
    viewModel->select(1, TrackType::Zoom);
    QImage shown = shownTimeline();
    saveScreenshot(*panel, QStringLiteral("timeline_panel_fitted"));
    EXPECT_EQ(readable(), QString());
    for (int second = 0; second <= 5; ++second)
        EXPECT_TRUE(rulerReads(shown, second, QStringLiteral("0:0%1").arg(second))) << "no label at " << second << " s";
    // The end of the last segment is in view.
    EXPECT_TRUE(isNear(shown.pixelColor(int(shownX(5)) - 4, int(view().layout().row(TrackType::Video)->y + 24)),
                       view().layout().row(TrackType::Video)->color, 40));

    viewModel->setHoveredTrack(TrackType::Layout, true);
    ASSERT_TRUE(waitUntil([&] { return viewModel->currentExpandedTrack() == TrackType::Layout; }));
    viewModel->setScale(3.0);
    panel->toggleCuttingMode();
    panel->resize(1000, int(viewModel->totalTimelineHeight()) + 24);
    view().horizontalScrollBar()->setValue(300);
    ASSERT_TRUE(view().layout().row(TrackType::Layout));
    shown = settledTimeline();
    saveScreenshot(*panel, QStringLiteral("timeline_panel_zoomed"));
    EXPECT_EQ(readable(), QString());
    EXPECT_EQ(child<QLabel>("scaleReadout")->text(), QStringLiteral("3.00"));
    // The label of 1 s is cut by the view's left edge, by as much as the font is wide.
    for (int second = 2; second <= 4; ++second)
        EXPECT_TRUE(rulerReads(shown, second, QStringLiteral("0:0%1").arg(second))) << "no label at " << second << " s";
    auto* cut = child<QToolButton>("cutMode");
    ASSERT_TRUE(cut->isChecked());
    const QImage button = grabbed(*cut);
    EXPECT_GT(countPixels(button, button.rect(), [](const QColor& c) { return c.blue() - c.red() > 60; }), button.width() * button.height() / 3)
        << "the cutting mode does not show as on";
    // The opened layout track draws its first block the whole height of the row.
    const TimelineLayout::Block* first = view().layout().block(TrackType::Layout, 0);
    ASSERT_TRUE(first);
    const QColor layoutColour = view().layout().row(TrackType::Layout)->color;
    for (double dy : {-18.0, 18.0})
        EXPECT_TRUE(isNear(shown.pixelColor(int(shownX(first->startTime) + 6), int(first->rect.center().y() + dy)), layoutColour, 40))
            << dy;

    scene->setScenes({});
    scene->setLayoutGroups({});
    viewModel->setScale(1.5);
    ASSERT_TRUE(view().layout().row(TrackType::Zoom));
    shown = settledTimeline();
    saveScreenshot(*panel, QStringLiteral("timeline_panel_empty_tracks"));
    const TimelineLayout::Row zoomRow = *view().layout().row(TrackType::Zoom);
    QFont title;
    title.setPixelSize(10);
    title.setWeight(QFont::Medium);
    EXPECT_FALSE(showsText(shown, QRectF(4, zoomRow.y, 48, zoomRow.height), QStringLiteral("Zoom"), title, Qt::black))
        << "a title beside the empty track's hint";
    QFont hint = title;
    hint.setPixelSize(14);
    const double middle = view().viewport()->width() / 2.0;
    EXPECT_TRUE(showsText(shown, QRectF(middle - 300, zoomRow.y, 600, zoomRow.height),
                          QStringLiteral("Click to create a new zoom block"), hint, NamedColor::gray(), Qt::AlignCenter))
        << "the empty track's hint";

    // Hovering the empty zoom track at 3 s shows the block a click would make there: 3 to 5 s.
    QTest::mouseMove(view().viewport(), at(3, TrackType::Zoom));
    ASSERT_EQ(viewModel->hoveredTrackType(), TrackType::Zoom);
    EXPECT_EQ(view().activePlayHead(), PlayHeadType::Preview);
    const int y = int(zoomRow.y + zoomRow.height / 2);
    const auto ghostAt = [&](const QImage& picture, double time) { return isNear(picture.pixelColor(int(shownX(time)), y), zoomRow.color, 30); };
    shown = settledTimeline();
    EXPECT_TRUE(ghostAt(shown, 3.1) && ghostAt(shown, 4.9)) << "no block from 3 to 5 s";
    saveScreenshot(*panel, QStringLiteral("timeline_panel_ghost_block"));
    EXPECT_FALSE(ghostAt(shown, 2.9));
    const timeline::PreviewBlockMetrics ghost = timeline::previewBlockMetrics(timeline::newBlockLength, viewModel->scale());
    const QRectF ghostBox(shownX(3), zoomRow.y + (zoomRow.height - zoomRow.contentHeight) / 2, ghost.width,
                          zoomRow.contentHeight);
    EXPECT_TRUE(showsText(shown, ghostBox, QStringLiteral("+"), fixedSizeFont(ghost.fontSize, QFont::Medium), Qt::white,
                          Qt::AlignCenter))
        << "no + on the block";
}

TEST_F(TimelinePanelTest, ATimelineWaitsForItsScene) {
    // The editor builds the scene off the main thread and hands it over later.
    TimelineViewModel waiting(0, nullptr, QStringLiteral("later"), projectDirectory, std::nullopt);
    TimelinePanel early(waiting);
    early.resize(800, 200);
    early.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(early.timelineView()->layout().blocks.isEmpty());
    EXPECT_FALSE(saveScreenshot(early, QStringLiteral("timeline_panel_without_scene")).isEmpty());
    waiting.setScene(scene);
    waiting.setDuration(scene->timelineDuration(), true);
    ASSERT_TRUE(waitUntil([&] { return waiting.scale() < 5.0 && !early.timelineView()->layout().blocks.isEmpty(); }));
    EXPECT_EQ(early.timelineView()->layout().block(TrackType::Video, 0)->id, QStringLiteral("V1"));
}

TEST_F(TimelinePanelTest, AnHourLongTimelineReadsHoursOnItsRuler) {
    QList<TimelineGroup> segments;
    for (int i = 0; i < 37; ++i)
        segments.append(segment(i * 100, (i + 1) * 100, i * 100, (i + 1) * 100, QStringLiteral("S%1").arg(i),
                                i % 4 == 1 ? 2.0f : 1.0f));
    scene->setTimeline(segments);
    QList<TimelineZoomGroup> zooms;
    for (int i = 0; i < 60; ++i)
        zooms.append(zoomBlock(i * 60 + 10, i * 60 + 40, 2, QStringLiteral("Z%1").arg(i)));
    scene->setScenes(zooms);
    viewModel->setDuration(3700);
    viewModel->fitToWidth();
    QCoreApplication::processEvents();
    EXPECT_EQ(timeline::rulerInterval(viewModel->scale(), 3700).style, timeline::RulerLabelStyle::Minutes);
    const QImage shown = shownTimeline();
    saveScreenshot(*panel, QStringLiteral("timeline_panel_hour"));
    // Ten-minute labels; the one at the hour reads hours, where the minutes alone would read
    // "60:00".
    EXPECT_TRUE(rulerReads(shown, 600, QStringLiteral("10:00")));
    EXPECT_TRUE(rulerReads(shown, 3000, QStringLiteral("50:00")));
    EXPECT_TRUE(rulerReads(shown, 3600, QStringLiteral("1:00:00")));
    EXPECT_FALSE(rulerReads(shown, 3600, QStringLiteral("60:00")));
}

namespace {

// Every text in a made-up language: the key with a mark in front.
class MarkingTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override {
        return QStringLiteral("» ") + QString::fromUtf8(source);
    }
};

} // namespace

TEST_F(TimelinePanelTest, TextsFollowTheLanguage) {
    auto* cut = child<QToolButton>("cutMode");
    auto* visibility = child<TrackVisibilityButton>("trackVisibility");
    EXPECT_EQ(cut->toolTip(), QStringLiteral("cut"));
    MarkingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    QCoreApplication::processEvents();
    EXPECT_EQ(cut->toolTip(), QStringLiteral("» cut"));
    EXPECT_EQ(visibility->text(), QStringLiteral("» add_timeline"));
    EXPECT_EQ(panel->findChild<PlaybackControls*>()->playPauseHover().descriptionLabel()->text(),
              QStringLiteral("» play_pause"));
    EXPECT_EQ(findEntry(*visibility->trackMenu(), QStringLiteral("zoomTrack"))->text(),
              QStringLiteral("» 缩放轨道  » (有数据)"));
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    EXPECT_EQ(cut->toolTip(), QStringLiteral("cut"));
}

TEST_F(TimelinePanelTest, ATrackOpensAndClosesOnItsSpring) {
    auto* rows = view().findChild<SpringValueAnimation*>(QStringLiteral("trackRowMotion"));
    ASSERT_TRUE(rows);
    const SpringParameters spring{1, 400, 35};
    // Both group tracks hold blocks: both are closed until one has been hovered for a while.
    ASSERT_FALSE(view().layout().row(TrackType::Zoom)->expanded);
    ASSERT_FALSE(view().layout().row(TrackType::Layout)->expanded);
    // The motion's clock is held the moment the rows start to move, and then driven by hand.
    QObject::connect(viewModel.get(), &TimelineViewModel::currentExpandedTrackChanged, rows, [rows] { rows->pause(); });

    struct Step {
        TrackType hovered;
        TrackType opens;
        TrackType closes;
    };
    for (const Step& step : {Step{TrackType::Layout, TrackType::Layout, TrackType::None},
                             Step{TrackType::Zoom, TrackType::Zoom, TrackType::Layout}}) {
        SCOPED_TRACE(int(step.hovered));
        const TimelineLayout before = view().layout();
        viewModel->setHoveredTrack(step.hovered, true);
        ASSERT_TRUE(waitUntil([&] { return rows->state() == QAbstractAnimation::Paused; }));
        const TimelineLayout after = view().layout();
        ASSERT_TRUE(after.row(step.opens)->expanded);
        for (int ms : {0, 16, 40, 90, 160, 300, 450}) {
            rows->setCurrentTime(ms);
            const TimelineLayout shown = view().shownLayout();
            const double x = springAt(spring, 0, 1, ms);
            for (TrackType track : {step.opens, step.closes}) {
                if (track == TrackType::None)
                    continue;
                const double from = before.row(track)->height;
                const double to = after.row(track)->height;
                ASSERT_NE(from, to);
                EXPECT_NEAR(shown.row(track)->height, from + (to - from) * x, 1e-9) << ms << " ms";
                EXPECT_NEAR(shown.row(track)->y, before.row(track)->y + (after.row(track)->y - before.row(track)->y) * x,
                            1e-9)
                    << ms << " ms";
            }
        }
        // It comes to rest where the layout stands.
        rows->setCurrentTime(rows->duration());
        EXPECT_EQ(rows->state(), QAbstractAnimation::Stopped);
        EXPECT_EQ(view().shownLayout().row(step.opens)->height, after.row(step.opens)->height);
        viewModel->setHoveredTrack(step.hovered, false);
    }
}

TEST_F(TimelinePanelTest, ATrackSwitchedInTheMenuComesAndGoesEaseInOutOverAThirdOfASecond) {
    auto* spring = view().findChild<SpringValueAnimation*>(QStringLiteral("trackRowMotion"));
    ASSERT_TRUE(spring);
    // The desktop's ease-in-out at 0, a fifth, half, four fifths and all of 300 ms.
    const std::pair<int, double> eased[] = {{0, 0.0}, {60, 0.0817}, {150, 0.5}, {240, 0.9183}, {300, 1.0}};
    struct Case {
        TrackType track;
        const char* motion;
        const char* entry;
        void (TimelineViewModel::*switched)();
    };
    for (const Case& c : {Case{TrackType::Zoom, "zoomTrackSwitchMotion", "zoomTrack",
                               &TimelineViewModel::isZoomTrackEnabledChanged},
                          Case{TrackType::Layout, "layoutTrackSwitchMotion", "layoutTrack",
                               &TimelineViewModel::isLayoutTrackEnabledChanged}}) {
        SCOPED_TRACE(c.motion);
        auto* motion = view().findChild<QVariantAnimation*>(QString::fromLatin1(c.motion));
        ASSERT_TRUE(motion);
        // The track loses its blocks (and goes, on the spring); the other one keeps its own.
        if (c.track == TrackType::Zoom) {
            scene->setScenes({});
        } else {
            scene->setScenes({zoomBlock(0.5, 1.5, 2.0, QStringLiteral("Z1"))});
            scene->setLayoutGroups({});
        }
        spring->setCurrentTime(spring->duration());
        ASSERT_FALSE(view().layout().row(c.track));
        // The switch's motion is held the moment it starts, and then driven by hand.
        const auto hold = QObject::connect(viewModel.get(), c.switched, motion, [motion] { motion->pause(); });
        auto* menu = child<TrackVisibilityButton>("trackVisibility")->trackMenu();
        for (const bool on : {true, false}) {
            SCOPED_TRACE(on ? "on" : "off");
            const TimelineLayout before = view().shownLayout();
            emit menu->aboutToShow();
            findEntry(*menu, QString::fromLatin1(c.entry))->trigger();
            ASSERT_EQ(motion->state(), QAbstractAnimation::Paused);
            EXPECT_EQ(spring->state(), QAbstractAnimation::Stopped);
            const TimelineLayout after = view().layout();
            ASSERT_EQ(bool(after.row(c.track)), on);
            const TimelineLayout::Row& placed = on ? *after.row(c.track) : *before.row(c.track);
            for (const auto& [ms, progress] : eased) {
                motion->setCurrentTime(ms);
                const TimelineLayout shown = view().shownLayout();
                const TimelineLayout::Row* row = shown.row(c.track);
                const double x = on ? progress : 1 - progress;
                if (!row) {
                    EXPECT_EQ(ms, 300);
                    continue;
                }
                EXPECT_NEAR(row->opacity, x, 1e-3) << ms << " ms";
                EXPECT_NEAR(row->y, placed.y - placed.height * (1 - x), 0.05) << ms << " ms";
                // The video track above stays where it is.
                EXPECT_EQ(shown.row(TrackType::Video)->y, before.row(TrackType::Video)->y);
            }
            EXPECT_EQ(motion->duration(), 300);
            EXPECT_EQ(motion->state(), QAbstractAnimation::Stopped);
        }
        QObject::disconnect(hold);
    }
}

TEST_F(TimelinePanelTest, TheGhostBlockFollowsThePointerOnASpringAndFadesInOnEachTrack) {
    // Two empty group tracks, both open, where a click anywhere makes a block.
    scene->setScenes({});
    scene->setLayoutGroups({});
    viewModel->setIsZoomTrackEnabled(true);
    viewModel->setIsLayoutTrackEnabled(true);
    ASSERT_TRUE(view().layout().row(TrackType::Zoom) && view().layout().row(TrackType::Layout));
    SettingsKeys::throttleInterval.write(0);
    auto* fade = view().findChild<SpringValueAnimation*>(QStringLiteral("ghostVisibilityMotion"));
    auto* zoomStart = view().findChild<SpringValueAnimation*>(QStringLiteral("zoomGhostStartMotion"));
    auto* layoutStart = view().findChild<SpringValueAnimation*>(QStringLiteral("layoutGhostStartMotion"));
    ASSERT_TRUE(fade && zoomStart && layoutStart);
    const SpringParameters fadeSpring{1, 250, 28};
    const SpringParameters followSpring{1, 200, 25};
    const auto settle = [](SpringValueAnimation* motion) { motion->setCurrentTime(motion->duration()); };

    // The pointer comes onto the zoom track: the block there fades and grows in.
    QTest::mouseMove(view().viewport(), at(1.0, TrackType::Zoom));
    ASSERT_TRUE(view().ghostBlock());
    EXPECT_EQ(view().ghostBlock()->track, TrackType::Zoom);
    fade->pause();
    for (int ms : {0, 20, 60, 120, 250}) {
        fade->setCurrentTime(ms);
        EXPECT_NEAR(view().ghostBlock()->visibility, springAt(fadeSpring, 0, 1, ms), 1e-9) << ms << " ms";
    }
    settle(fade);
    settle(zoomStart);
    settle(layoutStart);
    EXPECT_EQ(view().ghostBlock()->visibility, 1);
    EXPECT_NEAR(view().ghostBlock()->startTime, view().previewTime(), 1e-9);

    // Along the track its start follows the pointer on its spring; it stays shown.
    const double from = view().ghostBlock()->startTime;
    QTest::mouseMove(view().viewport(), at(2.5, TrackType::Zoom));
    const double to = view().previewTime();
    ASSERT_GT(to - from, 1);
    zoomStart->pause();
    for (int ms : {0, 30, 80, 150, 300}) {
        zoomStart->setCurrentTime(ms);
        EXPECT_NEAR(view().ghostBlock()->startTime, springAt(followSpring, from, to, ms), 1e-9) << ms << " ms";
        EXPECT_EQ(view().ghostBlock()->visibility, 1);
    }
    settle(zoomStart);
    settle(layoutStart);

    // Onto the layout track: the block there comes in from transparent again, where that
    // track's own start has followed the pointer.
    QTest::mouseMove(view().viewport(), at(2.5, TrackType::Layout));
    ASSERT_TRUE(view().ghostBlock());
    EXPECT_EQ(view().ghostBlock()->track, TrackType::Layout);
    EXPECT_NEAR(view().ghostBlock()->startTime, to, 1e-9);
    fade->pause();
    for (int ms : {0, 40, 100}) {
        fade->setCurrentTime(ms);
        EXPECT_NEAR(view().ghostBlock()->visibility, springAt(fadeSpring, 0, 1, ms), 1e-9) << ms << " ms";
    }

    // The pointer leaves: the block goes at once.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&view(), &leave);
    EXPECT_FALSE(view().ghostBlock());
}

// The toolbar's controls stand apart at the editor's widths: the slider, the magnifiers and the
// readout at their own sizes, the box of the track menu 200 wide where there is room and
// narrower, down to the menu itself, on a small screen.
TEST_F(TimelinePanelTest, TheToolbarsControlsStandApartAtEveryWidth) {
    const char* names[] = {"trackVisibility", "currentTime", "jumpToStart", "playPause", "jumpToEnd",
                           "duration",        "cutMode",     "zoomOut",     "scaleSlider", "zoomIn", "scaleReadout"};
    auto* visibility = child<QWidget>("trackVisibility");
    ASSERT_NE(visibility, nullptr);
    for (int width : {1248, 1000, panel->minimumSizeHint().width()}) {
        SCOPED_TRACE(width);
        panel->resize(width, panel->height());
        QCoreApplication::processEvents();
        QList<QPair<const char*, QRect>> placed;
        for (const char* name : names) {
            auto* control = child<QWidget>(name);
            ASSERT_NE(control, nullptr) << name;
            const QRect rect(control->mapTo(panel.get(), QPoint(0, 0)), control->size());
            EXPECT_TRUE(panel->rect().contains(rect)) << name;
            for (const auto& [other, at] : placed)
                EXPECT_FALSE(rect.intersects(at)) << name << " overlaps " << other;
            placed.append({name, rect});
        }
        EXPECT_EQ(child<QSlider>("scaleSlider")->width(), 100);
        const int box = visibility->parentWidget()->width();
        if (width >= 1000) {
            EXPECT_EQ(box, 200);
        } else {
            EXPECT_GE(box, visibility->width());
        }
    }
    EXPECT_LE(panel->minimumSizeHint().width(), 800 - 2 * 16) << "fits an editor on a screen 800 wide";
}
