#include "project/localization_tables.h"
#include "project/localized_text.h"
#include "recording/audio_manager.h"
#include "recording/camera_manager.h"
#include "recording/record_engine.h"
#include "recording/recording_pause_state.h"
#include "support/screenshots.h"
#include "ui/recorder/area_control_bar.h"
#include "ui/recorder/bar_button.h"
#include "ui/recorder/mic_record_button_view.h"
#include "ui/recorder/recording_control_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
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

TEST(RecordingControlBar, FollowsThePauseState) {
    RecordingControlBar bar("00:00:00", RecordEngine::shared());
    RecordingPauseState::shared().setPaused(true);
    QSignalSpy changed(&RecordingPauseState::shared(), &RecordingPauseState::isPausedChanged);
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_EQ(bar.pauseButton()->symbolName(), "play.circle.fill");
    EXPECT_EQ(bar.pauseButton()->text(), localizedText("continue"));
    RecordingPauseState::shared().setPaused(false);
    ASSERT_TRUE(changed.wait(2000));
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

TEST(MicRecordButtonView, Screenshot) {
    QWidget row;
    row.setStyleSheet("background: #3A3A3C;");
    row.resize(4 * 38 + 8, 46);
    using S = MicRecordButtonState;
    const std::pair<S, double> states[] = {{S::listening, 0.6}, {S::silent, 0}, {S::disabled, 0}, {S::recording, 0.3}};
    int x = 8;
    for (const auto& [state, level] : states) {
        auto* tile = new MicRecordButtonView(&row);
        MicRecordButtonInputs inputs;
        inputs.state = state;
        inputs.level = level;
        inputs.symbolName = state == S::disabled ? "mic.slash.fill" : "mic.fill";
        inputs.tint = state == S::silent ? QColor() : QColor(0x63, 0x66, 0xF1);
        tile->setInputs(inputs);
        tile->move(x, 8);
        x += 38;
    }
    row.show();
    QTest::qWait(200);
    test::saveScreenshot(row, "audio_tiles");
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
