#include "project/localization_tables.h"
#include "project/input_event_files.h"
#include "project/localized_text.h"
#include "project/project_assets.h"
#include "project/video_config.h"
#include "recording/audio_manager.h"
#include "recording/camera_manager.h"
#include "recording/record_engine.h"
#include "recording/recording_pause_state.h"
#include "support/accessibility_walk.h"
#include "support/screenshots.h"
#include "support/test_support.h"
#include "ui/recorder/area_control_bar.h"
#include "ui/common/busy_indicator.h"
#include "ui/recorder/bar_button.h"
#include "ui/recorder/elapsed_time_view.h"
#include "ui/recorder/launcher_window.h"
#include "ui/recorder/mic_record_button_view.h"
#include "ui/recorder/recording_control_bar.h"
#include "ui/recorder/recording_failure_alerts.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qv {
namespace {

// The English texts, for the screenshots.
void installEnglish() {
    static LocalizationTables english;
    QCoreApplication::installTranslator(&english);
}

// The stop's alert says what of the input its stop could not keep, read from the project folder.
TEST(RecordingFailureAlerts, SaysWhatOfTheInputIsNotKept) {
    struct Case {
        const char* name;
        QStringList files;
        QStringList said;
    };
    const QString savedLater = localizedText("recording_input_saved_later");
    const QString cursorsLost = localizedText("recording_cursors_not_kept");
    const Case cases[] = {
        {"all written", {RecordedFileName::mouseData, ProjectAssetName::cursorsFile}, {}},
        {"no input recorded", {}, {}},
        {"nothing written", {InputEventJournal::mouseFileName}, {savedLater, cursorsLost}},
        {"the cursors written", {InputEventJournal::mouseFileName, ProjectAssetName::cursorsFile}, {savedLater}},
        {"the cursors lost", {RecordedFileName::mouseData}, {cursorsLost}},
    };
    for (const Case& c : cases) {
        QTemporaryDir project;
        for (const QString& name : c.files) {
            QFile file(QDir(project.path()).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("[]");
        }
        EXPECT_EQ(RecordingFailureAlerts::inputNotKept(project.path()), c.said) << c.name;
    }
}

TEST(RecordingControlBar, SplitsTheElapsedTimeIntoThreeFieldsOrShowsItAsItIs) {
    struct Case { const char* text; QStringList pieces; };
    const Case cases[] = {
        {"00:00:00", {"00", "00", "00"}},
        {"100:02:03", {"100", "02", "03"}},
        {"01:02:03:04", {"01", "02", "03", "04"}},
        {"Unknown", {"Unknown"}},
        {"12::34", {"12", "34"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordingControlBar::timePieces(QString::fromLatin1(c.text)), c.pieces) << c.text;
    EXPECT_EQ(RecordingControlBar::unitLetter(localizedText("hour")), "h");
    EXPECT_EQ(RecordingControlBar::unitLetter(localizedText("minute")), "m");
    EXPECT_EQ(RecordingControlBar::unitLetter(localizedText("second")), "s");
    EXPECT_EQ(RecordingControlBar::unitLetter("Tag"), "T");
}

// The pixels of a letter's ink in the picture's part `area` (in points).
int inkIn(const QImage& picture, const QRect& area) {
    const double ratio = picture.devicePixelRatio();
    const QRect pixels(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                       QPoint(int((area.right() + 1) * ratio) - 1, int((area.bottom() + 1) * ratio) - 1));
    int ink = 0;
    for (int y = std::max(0, pixels.top()); y <= std::min(picture.height() - 1, pixels.bottom()); ++y)
        for (int x = std::max(0, pixels.left()); x <= std::min(picture.width() - 1, pixels.right()); ++x)
            ink += qAlpha(picture.pixel(x, y)) > 40 ? 1 : 0;
    return ink;
}

// The time's unit letters stand whole in the bar as a recording opens it, at the application's
// scale (the test's variants: 1, 1.25, 1.5 and 2), also in a font whose lines are taller than the
// bar was drawn for, as desktops' own fonts are: each letter's box lies within its line and the
// view, and the view shows all of its ink.
TEST(RecordingControlBar, TheTimesUnitLettersStandWhole) {
    installEnglish();
    const QFont saved = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(saved); });
    for (const char* family : {"DejaVu Sans", "Nimbus Sans"}) {
        SCOPED_TRACE(family);
        QFont font = saved;
        font.setFamily(QString::fromLatin1(family));
        QApplication::setFont(font);
        RecordingControlBar bar("01:02:03", RecordEngine::shared());
        bar.resize(50, 340);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        QApplication::processEvents();
        auto* view = bar.findChild<ElapsedTimeView*>();
        ASSERT_NE(view, nullptr);
        const QImage shown = view->grab().toImage();
        const QFontMetricsF metrics(ElapsedTimeView::unitFont());
        const QString letters[3] = {QStringLiteral("h"), QStringLiteral("m"), QStringLiteral("s")};
        for (int field = 0; field < 3; ++field) {
            SCOPED_TRACE(letters[field].toStdString());
            const QRect line = view->unitRect(field);
            EXPECT_TRUE(view->rect().contains(line)) << "the line of " << line.top() << "-" << line.bottom()
                                                     << " in a view " << view->height() << " high";
            const QRectF glyph = metrics.boundingRect(QRectF(line), Qt::AlignHCenter | Qt::AlignTop, letters[field]);
            EXPECT_TRUE(QRectF(line).contains(glyph)) << "a glyph box " << glyph.height() << " high in a line "
                                                      << line.height() << " high";
            // The same letter drawn alone, with room around it.
            QImage alone((QSizeF(line.width(), line.height() * 3) * shown.devicePixelRatio()).toSize(),
                         QImage::Format_ARGB32_Premultiplied);
            alone.setDevicePixelRatio(shown.devicePixelRatio());
            alone.fill(Qt::transparent);
            {
                QPainter painter(&alone);
                painter.setFont(ElapsedTimeView::unitFont());
                painter.setPen(QColor::fromRgbF(1, 1, 1, 0.6f));
                painter.drawText(QRect(0, 0, line.width(), line.height() * 3), Qt::AlignHCenter | Qt::AlignTop, letters[field]);
            }
            const int whole = inkIn(alone, QRect(0, 0, line.width(), line.height() * 3));
            ASSERT_GT(whole, 0);
            EXPECT_GE(inkIn(shown, line), whole * 85 / 100) << "of " << whole << " pixels of ink";
        }
        test::saveScreenshot(bar, QStringLiteral("recording_control_bar_time_") + QString::fromLatin1(family).replace(' ', '_'));
    }
}

// A screen reader hears the time beside "Time" in the interface's language as it ticks: the view's
// accessible name is the time in words, said anew for each new time and each language.
TEST(RecordingControlBar, TheTimeIsReadAloudAsItTicks) {
    struct Case {
        const char* language;
        const char* time;
        QString spoken;
    };
    const Case cases[] = {
        {"en", "01:02:03", QStringLiteral("1 hour, 2 minutes, 3 seconds")},
        {"en", "00:01:01", QStringLiteral("0 hours, 1 minute, 1 second")},
        {"en", "00:10:59", QStringLiteral("0 hours, 10 minutes, 59 seconds")},
        {"zh-Hans", "01:02:04", QStringLiteral("1小时2分钟4秒")},
        {"zh-Hans", "--", QStringLiteral("--")},
    };
    RecordingControlBar bar("00:00:00", RecordEngine::shared());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    auto* view = bar.findChild<ElapsedTimeView*>();
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.time);
        test::InterfaceLanguage language(c.language);
        view->setTimeText(QString::fromLatin1(c.time));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.spoken);
    }
    // The language changing under a standing time says it anew.
    test::InterfaceLanguage english("en");
    RecordingControlBar standing("02:00:01", RecordEngine::shared());
    auto* standingView = standing.findChild<ElapsedTimeView*>();
    ASSERT_NE(standingView, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(standingView)->text(QAccessible::Name),
              QStringLiteral("2 hours, 0 minutes, 1 second"));
    test::InterfaceLanguage chinese("zh-Hans");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(standingView)->text(QAccessible::Name), QStringLiteral("2小时0分钟1秒"));
}

// Without a running recording a stop or delete does nothing; the button must not spin for ever.
TEST(RecordingControlBar, AStopOrCancelThatDoesNotBeginCanBeTriedAgain) {
    installEnglish();
    RecordingControlBar bar("00:00:00", RecordEngine::shared());
    bar.show();
    ASSERT_FALSE(RecordEngine::shared().isRecording());
    bar.stop();
    EXPECT_FALSE(bar.stopButton()->isLoading());
    EXPECT_TRUE(bar.stopButton()->isEnabled());
    bar.cancel();
    EXPECT_FALSE(bar.deleteButton()->isLoading());
    bar.togglePause();
    EXPECT_FALSE(bar.pauseButton()->isLoading());
    EXPECT_EQ(bar.pauseButton()->symbolName(), "pause.circle.fill");
    EXPECT_EQ(bar.pauseButton()->text(), localizedText("pause"));
    test::saveScreenshot(bar, "recording_control_bar");
}

// A running command and a launcher busy with a check show the shared turning indicator in place
// of their symbol, and rest it when done.
TEST(RecorderButtons, ShowTheTurningIndicatorOverTheSymbolWhileBusy) {
    QWidget window;
    auto* command = new BarButton(32, &window);
    command->setGeometry(0, 0, 50, 60);
    auto* main = new MainButton(&window);
    main->setGeometry(0, 70, 300, 50);
    window.show();

    BusyIndicator& arc = command->loadingIndicator();
    EXPECT_FALSE(arc.isVisible());
    command->setLoading(true);
    EXPECT_TRUE(arc.isVisible() && arc.isTurning());
    EXPECT_EQ(arc.look(), BusyIndicator::Look::OpenArc);
    EXPECT_EQ(arc.color(), QColor(Qt::white));
    EXPECT_EQ(arc.size(), QSize(24, 24));
    EXPECT_EQ(arc.geometry().center(), QRect(9, 5, 32, 32).center());   // the 32-point symbol's middle
    command->setLoading(false);
    EXPECT_FALSE(arc.isVisible() || arc.isTurning());

    BusyIndicator& ring = main->progressIndicator();
    LauncherViewModel::MainButton checking;
    checking.progress = true;
    checking.textKey = QStringLiteral("checking_for_updates");
    main->setContent(checking);
    EXPECT_TRUE(ring.isVisible() && ring.isTurning());
    EXPECT_EQ(ring.look(), BusyIndicator::Look::Ring);
    EXPECT_EQ(ring.color(), QColor(Qt::white));
    EXPECT_LT(ring.geometry().right(), main->width() / 2);   // left of its text, the pair centred
    main->setContent({});
    EXPECT_FALSE(ring.isVisible() || ring.isTurning());
}

TEST(RecordingControlBar, FollowsThePauseState) {
    RecordingControlBar bar("00:00:00", RecordEngine::shared());
    RecordingPauseState::shared().setPaused(true);
    QSignalSpy changed(&RecordingPauseState::shared(), &RecordingPauseState::isPausedChanged);
    ASSERT_TRUE(changed.wait(test::milliseconds(test::busyMachineTimeout)));
    EXPECT_EQ(bar.pauseButton()->symbolName(), "play.circle.fill");
    EXPECT_EQ(bar.pauseButton()->text(), localizedText("continue"));
    RecordingPauseState::shared().setPaused(false);
    ASSERT_TRUE(changed.wait(test::milliseconds(test::busyMachineTimeout)));
    EXPECT_EQ(bar.pauseButton()->symbolName(), "pause.circle.fill");
}

TEST(MicRecordButtonView, TileGeometryFollowsStateAndLevel) {
    using S = MicRecordButtonState;
    struct Case { S state; double level; double fill; bool warning; QString symbol; };
    const Case cases[] = {
        {S::listening, 1.4, 1.0, false, "mic.fill"},
        {S::recording, -0.2, 0.0, false, "mic.fill"},
        {S::listening, 0.5, 0.5, false, "mic.fill"},
        {S::idle, 0.8, 0.0, false, "mic.fill"},
        {S::silent, 0.8, 0.0, true, "mic.fill"},
        {S::muted, 0.8, 0.0, false, "mic.slash.fill"},
        {S::disabled, 0.8, 0.0, false, "mic.slash.fill"},
        {S::permissionDenied, 0.8, 0.0, false, "mic.fill"},
    };
    for (const Case& c : cases) {
        MicRecordButtonInputs inputs;
        inputs.state = c.state;
        inputs.level = c.level;
        const MicRecordButtonView::Geometry g = MicRecordButtonView::geometry(inputs);
        EXPECT_DOUBLE_EQ(g.fill, c.fill) << int(c.state);
        EXPECT_EQ(g.warning, c.warning) << int(c.state);
        EXPECT_EQ(g.symbolName, c.symbol) << int(c.state);
    }
    MicRecordButtonInputs inputs;
    inputs.state = S::listening;
    inputs.level = 2.0 / 30.0;
    MicRecordButtonView::Geometry g = MicRecordButtonView::geometry(inputs);
    EXPECT_DOUBLE_EQ(g.surfaceHeight, 1.8);
    EXPECT_FALSE(g.surfaceVisible); // water of exactly 2 points hides the surface line
    EXPECT_NEAR(g.badgeDiameter, 10.2, 1e-9);
    EXPECT_NEAR(g.badgeFontSize, 8.4, 1e-9);
    EXPECT_EQ(g.symbolColor, QColor(Qt::white));
    inputs.size = 40;
    EXPECT_DOUBLE_EQ(MicRecordButtonView::geometry(inputs, true).cornerRadius, 20);

    const MicRecordButtonInputs off = systemAudioButtonInputs(false, RecordingUIState::idle, 0.9);
    EXPECT_EQ(off.symbolName, "speaker.slash.fill");
    EXPECT_EQ(MicRecordButtonView::geometry(off).fill, 0);
    const MicRecordButtonInputs on = systemAudioButtonInputs(true, RecordingUIState::recording, 1.5);
    EXPECT_EQ(on.state, S::recording);
    EXPECT_EQ(MicRecordButtonView::geometry(on).fill, 1.0);
    EXPECT_FALSE(MicRecordButtonView::geometry(on).warning);
}

// The water's surface line lies on the water: the two rows just above the surface are lit, the
// water under it is the water's colour.
TEST(MicRecordButtonView, TheSurfaceLineLiesOnTheWater) {
    MicRecordButtonView tile;
    MicRecordButtonInputs inputs;
    inputs.size = 60;
    inputs.state = MicRecordButtonState::listening;
    inputs.level = 0.5; // the surface 30 points up, at row 30
    tile.setInputs(inputs);
    tile.fillAnimation().setCurrentTime(MicRecordButtonView::changeMilliseconds);
    ASSERT_DOUBLE_EQ(tile.shownFill(), 0.5);
    QImage drawn(tile.size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(QColor(0x3A, 0x3A, 0x3C));
    tile.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    test::saveScreenshot(drawn, "audio_tile_surface_line");
    // Column 5: inside the tile, left of the symbol.
    const auto light = [&](int row) {
        const QColor c = drawn.pixelColor(5, row);
        return c.red() + c.green() + c.blue();
    };
    for (const int row : {28, 29})
        EXPECT_GT(light(row), light(25) + 30) << "row " << row << " is not lit";
    EXPECT_LT(std::abs(light(27) - light(25)), 10) << "the line is 2 points high";
    EXPECT_LT(std::abs(light(30) - light(34)), 10) << "the line lies in the water";
}

// The tiles as the launcher shows them: the water as high as the level while listening or
// recording, the orange frame with its "!" badge only on a silent microphone, and the crossed-out
// symbol on a disabled one.
TEST(MicRecordButtonView, TilesShowTheLevelTheSilenceWarningAndTheCrossedOutMicrophone) {
    QWidget row;
    row.setStyleSheet("background: #3A3A3C;");
    row.resize(4 * 38 + 8, 46);
    using S = MicRecordButtonState;
    struct Tile {
        S state;
        double level;
        int waterTop;  // the first row under water, in the tile's pixels
        bool warning;
        bool slashed;
        MicRecordButtonView* view = nullptr;
    };
    Tile tiles[] = {
        {S::listening, 0.6, 12, false, false},
        {S::silent, 0, 29, true, false},
        {S::disabled, 0, 29, false, true},
        {S::recording, 0.3, 21, false, false},
    };
    const QColor accent(0x63, 0x66, 0xF1);
    int x = 8;
    for (Tile& tile : tiles) {
        tile.view = new MicRecordButtonView(&row);
        MicRecordButtonInputs inputs;
        inputs.state = tile.state;
        inputs.level = tile.level;
        inputs.symbolName = tile.state == S::disabled ? "mic.slash.fill" : "mic.fill";
        inputs.tint = tile.state == S::silent ? QColor() : accent;
        tile.view->setInputs(inputs);
        tile.view->move(x, 8);
        x += 38;
    }
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));

    using Test = std::function<bool(const QColor&)>;
    const Test orange = [](const QColor& c) { return c.red() > 180 && c.green() > 90 && c.green() < 190 && c.blue() < 90; };
    const Test symbol = [&](const QColor& c) { return test::isNear(c, accent, 40); };
    // Water: the accent at a third of its strength over the grey tile, bluer than the tile.
    const auto water = [](const QColor& c) { return c.blue() - c.red() > 20; };
    // Under water from this row of the tile's column 4 (left of the symbol) down to the outline.
    const auto waterTop = [&](const QImage& shown, const Tile& tile) {
        const QPoint origin = tile.view->pos();
        int top = 29;
        while (top > 0 && water(shown.pixelColor(origin.x() + 4, origin.y() + top - 1)))
            --top;
        return top;
    };
    // The water rises over 0.12 s. (Dry, the first row under water is the outline's.)
    QImage shown;
    test::waitUntil([&] {
        shown = test::grabbed(row);
        return std::all_of(std::begin(tiles), std::end(tiles), [&](const Tile& t) { return std::abs(waterTop(shown, t) - t.waterTop) <= 1; });
    });
    test::saveScreenshot(shown, "audio_tiles");
    for (const Tile& tile : tiles) {
        SCOPED_TRACE(int(tile.state));
        const QRect area(tile.view->pos(), QSize(30, 30));
        EXPECT_NEAR(waterTop(shown, tile), tile.waterTop, 1) << "water as high as the level";
        // The frame along the top edge and the badge in the top-right corner.
        const int frame = test::countPixels(shown, QRect(area.left() + 8, area.top(), 14, 3), orange);
        const int badge = test::countPixels(shown, QRect(area.left() + 16, area.top() + 4, 11, 11), orange);
        const int exclamation = test::countPixels(shown, QRect(area.left() + 16, area.top() + 4, 11, 11),
                                                  [](const QColor& c) { return c.red() > 240 && c.green() > 180 && c.blue() > 110; });
        EXPECT_EQ(frame > 20, tile.warning) << frame << " orange pixels on the top edge";
        EXPECT_EQ(badge > 40, tile.warning) << badge << " orange pixels in the badge's place";
        EXPECT_EQ(exclamation > 5, tile.warning) << exclamation << " white pixels in the badge";
        // The symbol in its tint (orange, the warning's colour, on a silent tile).
        EXPECT_GT(test::countPixels(shown, area.adjusted(6, 6, -6, -6), tile.warning ? orange : symbol), 60) << "no symbol";
        // The slash runs from the symbol's top left to its bottom right, left of the microphone.
        EXPECT_EQ(test::countPixels(shown, QRect(area.left() + 9, area.top() + 9, 3, 3), symbol) > 3, tile.slashed);
    }
}

// The ease-out curve sampled at quarters of its time.
struct Eased {
    int time;
    double value;
};
const Eased easeOutQuarters[] = {{0, 0.0}, {30, 0.3781}, {60, 0.6846}, {90, 0.9065}, {120, 1.0}};

// A change of state and of the water eases out over 0.12 s each: the water sinks as the orange
// frame and its badge come in, and the frame fades out the same way when the sound is back.
TEST(MicRecordButtonView, ChangesOfStateAndWaterEaseOut) {
    using S = MicRecordButtonState;
    MicRecordButtonView tile;
    MicRecordButtonInputs inputs;
    inputs.state = S::recording;
    inputs.level = 0.8;
    tile.setInputs(inputs);
    tile.fillAnimation().setCurrentTime(MicRecordButtonView::changeMilliseconds);
    ASSERT_DOUBLE_EQ(tile.shownFill(), 0.8);
    ASSERT_EQ(tile.warningOpacity(), 0.0);

    struct Change {
        S state;
        double level;
        double fillFrom, fillTo;
        double warningFrom, warningTo;
    };
    const Change changes[] = {{S::silent, 0.8, 0.8, 0.0, 0.0, 1.0}, {S::recording, 0.5, 0.0, 0.5, 1.0, 0.0}};
    for (const Change& change : changes) {
        SCOPED_TRACE(int(change.state));
        inputs.state = change.state;
        inputs.level = change.level;
        tile.setInputs(inputs);
        tile.fillAnimation().pause();
        tile.stateAnimation().pause();
        for (const Eased& sample : easeOutQuarters) {
            SCOPED_TRACE(sample.time);
            tile.fillAnimation().setCurrentTime(sample.time);
            tile.stateAnimation().setCurrentTime(sample.time);
            EXPECT_NEAR(tile.shownFill(), change.fillFrom + (change.fillTo - change.fillFrom) * sample.value, 0.003);
            EXPECT_NEAR(tile.warningOpacity(), change.warningFrom + (change.warningTo - change.warningFrom) * sample.value,
                        0.003);
        }
    }
    // A change of level alone moves the water and leaves the state as it is.
    inputs.level = 0.2;
    tile.setInputs(inputs);
    EXPECT_EQ(tile.stateAnimation().state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(tile.fillAnimation().state(), QAbstractAnimation::Running);
}

// The orange frame breathes for as long as it shows: out over 0.9 s and back over 0.9 s, eased in
// and out each way, from the start each time the warning comes.
TEST(MicRecordButtonView, TheWarningFrameBreathesEasedInAndOutEachWay) {
    using S = MicRecordButtonState;
    MicRecordButtonView tile;
    MicRecordButtonInputs inputs;
    inputs.state = S::silent;
    tile.setInputs(inputs);
    QVariantAnimation& breath = tile.breathAnimation();
    ASSERT_EQ(breath.state(), QAbstractAnimation::Running);
    breath.pause();
    const Eased samples[] = {{0, 0.0},      {225, 0.1292},  {450, 0.5},     {675, 0.8708},  {900, 1.0},
                             {1125, 0.8708}, {1350, 0.5},    {1575, 0.1292}, {1800, 0.0},    {2025, 0.1292},
                             {3600 + 450, 0.5}};
    for (const Eased& sample : samples) {
        breath.setCurrentTime(sample.time);
        EXPECT_NEAR(tile.breath(), sample.value, 0.003) << sample.time << " ms";
    }

    // Gone with the warning once the frame has faded out; back from the start with it.
    breath.resume();
    inputs.state = S::recording;
    tile.setInputs(inputs);
    EXPECT_EQ(breath.state(), QAbstractAnimation::Running);
    tile.stateAnimation().setCurrentTime(MicRecordButtonView::changeMilliseconds);
    EXPECT_EQ(breath.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(tile.breath(), 0.0);
    inputs.state = S::silent;
    tile.setInputs(inputs);
    EXPECT_EQ(breath.state(), QAbstractAnimation::Running);
    EXPECT_LT(breath.currentTime(), 100);
}

// The tile as drawn on the launcher's white: a soft shadow falls just below it, and the warning's
// frame and badge glow orange, the frame's glow widening as it breathes.
TEST(MicRecordButtonView, TheTileCastsItsShadowAndTheWarningGlows) {
    using S = MicRecordButtonState;
    const auto drawn = [](MicRecordButtonView& tile) {
        QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        tile.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    // How far a patch is from white, summed over its pixels and channels.
    const auto shade = [](const QImage& image, const QRect& patch) {
        int sum = 0;
        for (int y = patch.top(); y <= patch.bottom(); ++y)
            for (int x = patch.left(); x <= patch.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                sum += 3 * 255 - c.red() - c.green() - c.blue();
            }
        return sum;
    };
    MicRecordButtonView tile;
    MicRecordButtonInputs inputs;
    inputs.size = 60;
    inputs.cornerRadius = 20;
    inputs.state = S::disabled;
    tile.setInputs(inputs);
    const QImage quiet = drawn(tile);
    test::saveScreenshot(quiet, "audio_tile_shadow");
    // The corners outside the rounded tile: the shadow falls 1 point down.
    EXPECT_GT(shade(quiet, QRect(0, 54, 6, 6)), shade(quiet, QRect(0, 0, 6, 6)) + 20);
    EXPECT_GT(shade(quiet, QRect(54, 54, 6, 6)), shade(quiet, QRect(54, 0, 6, 6)) + 20);

    inputs.state = S::silent;
    tile.setInputs(inputs);
    tile.stateAnimation().setCurrentTime(MicRecordButtonView::changeMilliseconds);
    tile.breathAnimation().pause();
    tile.breathAnimation().setCurrentTime(0);
    const QImage inhaled = drawn(tile);
    tile.breathAnimation().setCurrentTime(MicRecordButtonView::breathMilliseconds);
    const QImage exhaled = drawn(tile);
    test::saveScreenshot(exhaled, "audio_tile_warning_glow");
    // Three points left of the badge, clear of the frame and the symbol, the tile turns orange;
    // further left it is the plain tile.
    const QColor glow = inhaled.pixelColor(37, 12), tileColour = inhaled.pixelColor(24, 12);
    EXPECT_LT(glow.blue(), tileColour.blue() - 20);
    EXPECT_GE(glow.red(), tileColour.red());
    // Inside the frame along the left edge: the wide glow of the full breath reaches further in.
    const QRect inside(8, 26, 3, 8);
    EXPECT_GT(shade(exhaled, inside), shade(inhaled, inside) + 60);
}

struct Resize { int width; int height; std::optional<double> ratio; };

TEST(AreaControlBar, ReturnAppliesATypedSizeAndAnyOtherEndOfEditingRestoresIt) {
    AreaControlBar bar(600, 450);
    std::vector<Resize> asked;
    bar.onResize = [&](int w, int h, std::optional<double> r) { asked.push_back({w, h, r}); };
    bar.show();
    bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bar));
    struct Case { bool width; const char* typed; int ratioIndex; QSize shown; bool applied; };
    const Case cases[] = {
        {true, "1280", 2, {1280, 720}, true},  // 16:9
        {false, "300", 4, {400, 300}, true},   // 4:3
        {true, "abc", 0, {400, 300}, false},
        {true, "0", 0, {400, 300}, false},
        {false, "-8", 0, {400, 300}, false},
        {true, "", 0, {400, 300}, false},
        {true, "+640", 0, {640, 300}, true},
    };
    for (const Case& c : cases) {
        bar.ratioChanged(c.ratioIndex);
        asked.clear();
        QLineEdit* field = c.width ? bar.widthField() : bar.heightField();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(QSize(bar.widthField()->text().toInt(), bar.heightField()->text().toInt()), c.shown) << c.typed;
        EXPECT_EQ(!asked.empty(), c.applied) << c.typed;
    }
    // Typed, then left with Tab: discarded.
    bar.ratioChanged(0);
    bar.widthField()->setFocus();
    bar.widthField()->selectAll();
    QTest::keyClicks(bar.widthField(), "999");
    asked.clear();
    QTest::keyClick(bar.widthField(), Qt::Key_Tab);
    EXPECT_EQ(bar.widthField()->text(), "640");
    EXPECT_TRUE(asked.empty());
}

TEST(AreaControlBar, RatiosKeepTheWidthAndFreeChangesNothing) {
    AreaControlBar bar(1280, 1000);
    std::vector<Resize> asked;
    bar.onResize = [&](int w, int h, std::optional<double> r) { asked.push_back({w, h, r}); };
    struct Case { int index; QSize shown; bool asks; };
    const Case cases[] = {{2, {1280, 720}, true}, {3, {1280, 2275}, true}, {0, {1280, 2275}, false}, {6, {1280, 1280}, true}};
    for (const Case& c : cases) {
        asked.clear();
        bar.ratioChanged(c.index);
        EXPECT_EQ(QSize(bar.areaWidth(), bar.areaHeight()), c.shown);
        EXPECT_EQ(asked.size(), c.asks ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(asked[0].width, c.shown.width());
            EXPECT_EQ(asked[0].height, c.shown.height());
            ASSERT_TRUE(asked[0].ratio.has_value());
        }
    }
    EXPECT_EQ(bar.ratioMenu()->itemText(0), localizedText("自定义"));
}

// Given room (a translucent window under a compositing manager), the bar casts a soft black
// shadow of 0.3 moved 1 point down: darker under the bar than over it, nothing in the corners.
TEST(AreaControlBar, CastsItsShadowOneDown) {
    AreaControlBar bar(600, 450);
    bar.castShadow();
    const int m = bar.shadowMargin();
    ASSERT_GT(m, 0);
    EXPECT_EQ(bar.size(), QSize(AreaControlBar::barWidth + 2 * m, AreaControlBar::barHeight + 2 * m));
    const QImage picture = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = picture.devicePixelRatio();
    const auto alphaAt = [&](int x, int y) { return qAlpha(picture.pixel(QPoint(x, y) * ratio)); };
    const int middle = m + AreaControlBar::barWidth / 2;
    const int below = alphaAt(middle, m + AreaControlBar::barHeight);
    const int above = alphaAt(middle, m - 1);
    EXPECT_EQ(alphaAt(middle, m + AreaControlBar::barHeight / 2), 255); // the bar itself
    // A gaussian of 2 points whose edge lies 1 point inside this row: about 0.69 of 0.3.
    EXPECT_NEAR(below, 0.3 * 0.69 * 255, 12);
    EXPECT_LT(above, below / 2);
    EXPECT_LT(alphaAt(0, 0), 3);
    EXPECT_LT(alphaAt(middle, m + AreaControlBar::barHeight + m - 1), 3);
}

// The free ratio is a word and follows the language; the numeric ratios read the same.
TEST(AreaControlBar, RatioNamesFollowTheLanguage) {
    AreaControlBar bar(600, 450);
    installEnglish();
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&bar, &change);
    EXPECT_EQ(bar.ratioMenu()->itemText(0), QStringLiteral("Custom"));
    EXPECT_EQ(bar.ratioMenu()->itemText(2), QStringLiteral("16:9"));
    EXPECT_EQ(bar.ratioMenu()->count(), allAspectRatios().size());
}

// Each device button opens a menu: "none" first, checked while no device is chosen, then
// every device.
TEST(AreaControlBar, DeviceButtonsListNoneAndEveryDevice) {
    AreaControlBar bar(600, 450);
    bar.show();
    struct Case {
        QToolButton* button;
        const char* none;
        bool noneChosen;
        qsizetype devices;
    };
    const Case cases[] = {
        {bar.cameraButton(), "camera_disabled", !CameraManager::shared().selectedCamera(),
         CameraManager::shared().availableCameras().size()},
        {bar.microphoneButton(), "mic_disabled", !AudioManager::shared().selectedMicrophone(),
         AudioManager::shared().availableMicrophones().size()}};
    for (const Case& c : cases) {
        QStringList texts;
        bool noneChecked = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    texts << action->text();
            noneChecked = menu->actions().first()->isChecked();
            menu->close();
        });
        c.button->click();
        ASSERT_EQ(texts.size(), c.devices + 1) << c.none;
        EXPECT_EQ(texts[0], localizedText(c.none));
        EXPECT_EQ(noneChecked, c.noneChosen);
    }
}

} // namespace
} // namespace qv
