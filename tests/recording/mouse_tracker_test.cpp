#include "recording/mouse_tracker.h"

#include "base/monotonic_clock.h"
#include "platform/x11/x11_cursor_source.h"
#include "platform/x11/x11_display_list.h"
#include "platform/x11/x11_input_tap.h"
#include "project/project_assets.h"
#include "project/video_config.h"
#include "recording/sc_context.h"
#include "support/test_support.h"
#include "x11/private_xorg_server.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

using namespace qv;

namespace {

// A tracker on a private Xorg, recording the region `sourceRect` of its display into a video of
// `encodedSize`. The test plays the screen's part of the start protocol.
class MouseTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.isRunning())
            GTEST_SKIP() << "no Xorg dummy server: " << server.failure().toStdString();
        RecordingStateManager::shared().reset();
        SCContext::resetPauses();
        server.moveTo({5, 5});
    }

    void TearDown() override {
        tracker.reset();
        RecordingStateManager::shared().reset();
        SCContext::resetPauses();
    }

    // A recording of the test display's first display; the whole of it when no area is given.
    RecordingSession makeSession(std::optional<QRect> sourceRect = {}, std::optional<QSize> encodedSize = {}) {
        auto displays = X11DisplayList::displays(server.displayName());
        EXPECT_TRUE(displays);
        RecordingSession session;
        session.projectDirectory = project.path();
        session.xDisplay = server.displayName();
        if (displays)
            session.capture.display = displays->first();
        session.capture.sourceRect = sourceRect.value_or(QRect(QPoint(), session.capture.display.geometry.size()));
        session.capture.encodedSize = encodedSize.value_or(session.capture.sourceRect.size());
        session.capture.outputSize = session.capture.encodedSize;
        return session;
    }

    void startRecording(QRect sourceRect, QSize encodedSize, FocusedTextSource* focusedText = nullptr) {
        auto cursors = X11CursorSource::open(server.displayName());
        ASSERT_TRUE(cursors);
        tracker = std::make_unique<MouseTracker>(makeSession(sourceRect, encodedSize),
                                                 std::make_unique<X11InputTap>(server.displayName()), std::move(*cursors),
                                                 focusedText);
        RecordingStateManager& states = RecordingStateManager::shared();
        states.setState(SourceState::preparing(), RecordingSource::screen);
        tracker->startTracking();
        ASSERT_TRUE(tracker->isTracking());
        // The synthetic event at the start makes the mouse ready at once.
        ASSERT_EQ(states.state(RecordingSource::mouse), SourceState::ready());
        start = monotonicNanoseconds();
        ASSERT_EQ(states.admit(RecordingSource::screen, start).action, SampleAdmission::Action::startSession);
    }

    // Input paced like a person's: the next action waits until the tracker has taken the last.
    void act(const std::function<void()>& action) {
        const size_t before = handled();
        action();
        test::waitUntil([&] { return handled() > before; }, std::chrono::seconds(2));
    }
    size_t handled() const { return tracker->mouseEvents().size() + tracker->keyboardEvents().size(); }

    QJsonArray readArray(const QString& name) const {
        QFile file(QDir(project.path()).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QJsonDocument::fromJson(file.readAll()).array();
    }

    test::PrivateXorgServer server;
    QTemporaryDir project{test::testHome() + QStringLiteral("/tracker-XXXXXX")};
    std::unique_ptr<MouseTracker> tracker;
    qint64 start = 0;
};

// An application that takes 200 ms over every question about its text, with the caret at
// `caret` when asked; each character is 10 pixels wide on a line at y = 300.
struct SlowText final : FocusedTextSource {
    std::atomic<int> caret{0};

    std::optional<TextRange> selectedTextRange() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return TextRange{caret.load(), 0};
    }
    std::optional<QRectF> boundsForRange(TextRange range) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return QRectF(range.location * 10.0, 300, 10.0 * range.length, 16);
    }
    std::optional<FocusedElementRole> role() override { return FocusedElementRole::other; }
    std::optional<QRectF> frame() override { return std::nullopt; }
};

QImage cursorPicture() {
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(qRgba(20, 160, 20, 255));
    return image;
}

} // namespace

TEST_F(MouseTrackerTest, AreaRecordingKeepsEventsTheirTimesPositionsAndCursorShapes) {
    server.showWindow(QRect(100, 100, 200, 200), "xterm");                 // a text field
    server.showWindow(QRect(400, 100, 200, 200), cursorPicture(), {2, 3}); // a drawing tool
    // The area from (100, 50) on the display, 640 x 400, recorded at twice its size.
    startRecording(QRect(100, 50, 640, 400), QSize(1280, 800));

    act([&] { server.moveTo({150, 150}); });
    act([&] { server.button(1, true); });
    act([&] { server.moveTo({160, 170}); });
    act([&] { server.button(1, false); });
    act([&] { server.moveTo({450, 150}); });
    act([&] { server.button(3, true); });
    act([&] { server.button(3, false); });
    // A drag with a side button (8) is another button's drag; its press and release are left out,
    // so nothing tells when the tracker has taken them.
    const auto settle = [] { test::waitUntil([] { return false; }, std::chrono::milliseconds(300)); };
    server.button(8, true);
    settle();
    act([&] { server.moveTo({460, 160}); });
    server.button(8, false);
    settle();
    act([&] { server.moveTo({900, 600}); }); // outside the area: the last place again
    act([&] { server.type(XK_h); });
    // Its release too, before the pause would leave it out.
    test::waitUntil([&] { return tracker->keyboardEvents().size() == 2; });
    const double beforePause = tracker->mouseEvents().back().timestamp;

    SCContext::pause(monotonicNanoseconds());
    server.moveTo({200, 200});
    server.type(XK_x);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    SCContext::resume(monotonicNanoseconds());
    act([&] { server.moveTo({250, 250}); });
    const double end = nanosecondsToSeconds(monotonicNanoseconds() - start);

    ASSERT_TRUE(tracker->stopTracking());
    EXPECT_EQ(RecordingStateManager::shared().state(RecordingSource::mouse), SourceState::notStarted());

    const QJsonArray mouse = readArray(RecordedFileName::mouseData);
    struct Expected {
        const char* type;
        QPointF position;
        const char* cursor; // "c_" stands for any custom cursor
    };
    const Expected expected[] = {
        {"mouseMoved", {100, 200}, "iBeam"},       {"leftMouseDown", {100, 200}, "iBeam"},
        {"leftMouseDragged", {120, 240}, "iBeam"}, {"leftMouseUp", {120, 240}, "iBeam"},
        {"mouseMoved", {700, 200}, "c_"},          {"rightMouseDown", {700, 200}, "c_"},
        {"rightMouseUp", {700, 200}, "c_"},        {"otherMouseDragged", {720, 220}, "c_"},
        {"mouseMoved", {720, 220}, "arrow"},       {"mouseMoved", {300, 400}, "iBeam"},
    };
    ASSERT_EQ(mouse.size(), qsizetype(std::size(expected))) << QJsonDocument(mouse).toJson().toStdString();
    double previous = 0;
    QString customName;
    for (qsizetype index = 0; index < mouse.size(); ++index) {
        SCOPED_TRACE(index);
        const QJsonObject record = mouse[index].toObject();
        EXPECT_EQ(record.keys(), (QStringList{"cursorType", "eventType", "position", "timestamp"}));
        EXPECT_EQ(record["eventType"].toString(), QString::fromLatin1(expected[index].type));
        EXPECT_EQ(record["position"]["x"].toDouble(), expected[index].position.x());
        EXPECT_EQ(record["position"]["y"].toDouble(), expected[index].position.y());
        const QString cursor = record["cursorType"].toString();
        if (QLatin1String(expected[index].cursor) == QLatin1String("c_")) {
            EXPECT_TRUE(cursor.startsWith(QLatin1String("c_"))) << cursor.toStdString();
            customName = cursor;
        } else {
            EXPECT_EQ(cursor, QString::fromLatin1(expected[index].cursor));
        }
        const double time = record["timestamp"].toDouble();
        EXPECT_GE(time, previous);
        EXPECT_LE(time, end);
        previous = time;
    }
    // The pause is cut out: the move after it follows the last event before it closely.
    const double afterPause = mouse.last().toObject()["timestamp"].toDouble();
    EXPECT_LT(afterPause - beforePause, 0.25);

    const QJsonArray keyboard = readArray(RecordedFileName::keyboardData);
    ASSERT_EQ(keyboard.size(), 2) << QJsonDocument(keyboard).toJson().toStdString();
    for (int index = 0; index < 2; ++index) {
        const QJsonObject key = keyboard[index].toObject();
        EXPECT_EQ(key["characters"].toString(), QStringLiteral("h"));
        EXPECT_EQ(key["isPressed"].toBool(), index == 0);
        EXPECT_GT(key["keyCode"].toInt(), 8);
        EXPECT_EQ(key["position"]["x"].toDouble(), 0); // no accessibility bus here
        EXPECT_GE(key["timestamp"].toDouble(), mouse[6].toObject()["timestamp"].toDouble());
        EXPECT_LE(key["timestamp"].toDouble(), beforePause + 0.5);
    }

    // The shapes shown, with their images.
    const auto infos = loadCursorInfo(project.path());
    ASSERT_TRUE(infos) << infos.error().message.toStdString();
    QStringList types;
    for (const CursorInfo& info : *infos)
        types.append(info.type.rawValue());
    EXPECT_TRUE(types.contains(QStringLiteral("iBeam")));
    EXPECT_TRUE(types.contains(QStringLiteral("arrow")));
    ASSERT_TRUE(types.contains(customName));
    for (const QString& type : {QStringLiteral("iBeam"), customName}) {
        const QImage image(*cursorImagePath(project.path(), CursorType::fromRawValue(type)));
        EXPECT_FALSE(image.isNull()) << type.toStdString();
    }
    const QImage custom(*cursorImagePath(project.path(), CursorType::fromRawValue(customName)));
    EXPECT_EQ(custom.pixel(5, 5), cursorPicture().pixel(5, 5));
    for (const CursorInfo& info : *infos)
        if (info.type.rawValue() == customName) {
            EXPECT_EQ(info.size, QSizeF(48, 48)); // 24 pixels recorded at twice the size
            EXPECT_EQ(info.hotSpot, QPointF(4, 6));
            EXPECT_EQ(info.identifier.hotSpot, QPointF(2, 3));
        }
}

// The application's own windows, which the capture leaves out: a press on one, with the drag and
// release that follow it, and keys typed into one are not recorded; moves over one are, with the
// arrow. A press elsewhere keeps its drag and release over one.
TEST_F(MouseTrackerTest, InputAtTheApplicationsOwnWindowsIsLeftOut) {
    server.showWindow(QRect(100, 100, 200, 200), "xterm"); // the user's text field
    const test::XWindowId bar = server.showWindow(QRect(600, 500, 200, 60), "hand2");
    startRecording(QRect(0, 0, 1280, 800), QSize(1280, 800));
    // The control bar is shown once the recording runs, and then a window manager frames it.
    tracker->setExcludedWindows({quint32(bar)});
    act([&] { server.moveTo({620, 510}); });
    const test::XWindowId frame = server.showWindow(QRect(590, 480, 220, 90), "left_ptr");
    server.reparent(bar, frame, {10, 20});

    // What is left out leaves nothing to wait for: the tracker's own move at the pointer's place
    // comes after the input before it.
    const auto handled = [&] { tracker->triggerSyntheticMouseEvent(); };

    act([&] { server.moveTo({650, 520}); });
    server.button(1, true); // a click on the bar
    server.button(1, false);
    handled();
    // Drags from the bar into the text field, with the left and the right button.
    server.button(1, true);
    handled();
    act([&] { server.moveTo({250, 250}); });
    server.button(1, false);
    handled();
    act([&] { server.moveTo({700, 530}); });
    server.button(3, true);
    handled();
    act([&] { server.moveTo({260, 260}); });
    server.button(3, false);
    handled();
    // A drag from the text field onto the bar.
    act([&] { server.button(1, true); });
    act([&] { server.moveTo({650, 520}); });
    act([&] { server.button(1, false); });
    // Keys typed into the bar, into its frame, and with the focus following the pointer into
    // the text field and onto the bar.
    server.focus(bar);
    server.type(XK_a);
    server.focus(frame);
    server.type(XK_c);
    handled();
    act([&] { server.moveTo({200, 200}); });
    server.focus(test::focusFollowsPointer);
    server.type(XK_b);
    test::waitUntil([&] { return tracker->keyboardEvents().size() == 2; });
    act([&] { server.moveTo({700, 530}); });
    server.type(XK_d);
    handled();
    ASSERT_TRUE(tracker->stopTracking());

    struct Expected {
        const char* type;
        QPoint position;
        const char* cursor;
    };
    const Expected expected[] = {
        {"mouseMoved", {620, 510}, "arrow"},       {"mouseMoved", {650, 520}, "arrow"},
        {"mouseMoved", {650, 520}, "arrow"},       {"mouseMoved", {650, 520}, "arrow"},
        {"mouseMoved", {250, 250}, "iBeam"},       {"mouseMoved", {250, 250}, "iBeam"},
        {"mouseMoved", {700, 530}, "arrow"},       {"mouseMoved", {700, 530}, "arrow"},
        {"mouseMoved", {260, 260}, "iBeam"},       {"mouseMoved", {260, 260}, "iBeam"},
        {"leftMouseDown", {260, 260}, "iBeam"},    {"leftMouseDragged", {650, 520}, "arrow"},
        {"leftMouseUp", {650, 520}, "arrow"},      {"mouseMoved", {650, 520}, "arrow"},
        {"mouseMoved", {200, 200}, "iBeam"},       {"mouseMoved", {700, 530}, "arrow"},
        {"mouseMoved", {700, 530}, "arrow"},
    };
    const std::vector<RecordedMouseEvent> mouse = tracker->mouseEvents();
    std::string recorded;
    for (const RecordedMouseEvent& event : mouse)
        recorded += QStringLiteral("%1 (%2, %3) %4\n")
                        .arg(event.eventType)
                        .arg(event.position.x())
                        .arg(event.position.y())
                        .arg(event.cursorType.rawValue())
                        .toStdString();
    ASSERT_EQ(mouse.size(), std::size(expected)) << recorded;
    for (size_t index = 0; index < mouse.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(mouse[index].eventType, QString::fromLatin1(expected[index].type)) << recorded;
        EXPECT_EQ(mouse[index].position, QPointF(expected[index].position));
        EXPECT_EQ(mouse[index].cursorType.rawValue(), QString::fromLatin1(expected[index].cursor));
    }
    const std::vector<RecordedKeyboardEvent> keys = tracker->keyboardEvents();
    ASSERT_EQ(keys.size(), 2u);
    for (const RecordedKeyboardEvent& key : keys)
        EXPECT_EQ(key.characters, QStringLiteral("b"));
}

// Typing into a slow application: the look-up of where the typing goes holds up no event, so a
// click right after a key keeps the time it happened (the automatic zoom follows it), and each
// key keeps the caret read after it.
TEST_F(MouseTrackerTest, ASlowApplicationsCaretHoldsUpNoEventAndEachKeyKeepsItsCaret) {
    SlowText text;
    startRecording(QRect(0, 0, 1280, 800), QSize(1280, 800), &text);
    act([&] { server.moveTo({200, 150}); });

    // When each input was sent, in recording seconds: from before the call to after the server
    // took it (its time counts whole milliseconds).
    std::vector<std::pair<double, double>> sent;
    const auto send = [&](const std::function<void()>& input) {
        const double before = nanosecondsToSeconds(monotonicNanoseconds() - start);
        input();
        sent.emplace_back(before, nanosecondsToSeconds(monotonicNanoseconds() - start) + 0.001);
    };
    text.caret = 5;
    send([&] { server.key(XK_a, true); });
    send([&] { server.button(1, true); });
    send([&] { server.button(1, false); });
    send([&] { server.key(XK_a, false); });
    ASSERT_TRUE(test::waitUntil([&] { return tracker->keyboardEvents().size() == 2; }, std::chrono::seconds(10)));
    text.caret = 6;
    send([&] { server.type(XK_b); });
    ASSERT_TRUE(test::waitUntil([&] { return tracker->keyboardEvents().size() == 4; }, std::chrono::seconds(10)));
    ASSERT_TRUE(tracker->stopTracking());

    const std::vector<RecordedMouseEvent> mouse = tracker->mouseEvents();
    ASSERT_EQ(mouse.size(), 3u);
    EXPECT_EQ(mouse[1].eventType, QStringLiteral("leftMouseDown"));
    EXPECT_EQ(mouse[2].eventType, QStringLiteral("leftMouseUp"));
    for (int index = 1; index <= 2; ++index) {
        SCOPED_TRACE(index);
        EXPECT_GE(mouse[size_t(index)].timestamp, sent[size_t(index)].first);
        EXPECT_LE(mouse[size_t(index)].timestamp, sent[size_t(index)].second);
        EXPECT_EQ(mouse[size_t(index)].position, QPointF(200, 150));
    }
    const std::vector<RecordedKeyboardEvent> keys = tracker->keyboardEvents();
    ASSERT_EQ(keys.size(), 4u);
    // The caret two characters back, one character long: the middle of its top edge.
    const QPointF afterA(3 * 10 + 5, 300);
    const QPointF afterB(4 * 10 + 5, 300);
    const struct {
        const char* characters;
        bool pressed;
        QPointF position;
        double sentFrom;
        double sentUntil;
    } expected[] = {
        {"a", true, afterA, sent[0].first, sent[0].second},
        {"a", false, afterA, sent[3].first, sent[3].second},
        {"b", true, afterB, sent[4].first, sent[4].second},
        {"b", false, afterB, sent[4].first, sent[4].second},
    };
    for (size_t index = 0; index < keys.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(keys[index].characters, QString::fromLatin1(expected[index].characters));
        EXPECT_EQ(keys[index].isPressed, expected[index].pressed);
        EXPECT_EQ(keys[index].position, expected[index].position);
        EXPECT_GE(keys[index].timestamp, expected[index].sentFrom);
        EXPECT_LE(keys[index].timestamp, expected[index].sentUntil);
    }
}

// Keys held while recording, with the server set to repeat a held key after 200 ms, 25 times a
// second: the keyboard file holds its repeats as further key downs, from the delay on, one every
// interval up to the release, as the server sends them to a window with the focus. A second
// key pressed meanwhile takes the repeat over, and its release leaves none for the first; a
// modifier held alone leaves nothing.
TEST_F(MouseTrackerTest, HeldKeysLeaveTheServersRepeatsAsFurtherKeyDowns) {
    server.watchKeyPresses();
    server.setKeyRepeat(std::chrono::milliseconds(200), 25);
    startRecording(QRect(0, 0, 1280, 800), QSize(1280, 800));
    act([&] { server.moveTo({200, 150}); });
    const auto hold = [&](unsigned long keysym, bool press, int ms) {
        server.key(keysym, press);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms)); // the hold itself
    };
    hold(XK_a, true, 500);
    hold(XK_b, true, 500);
    hold(XK_b, false, 300);
    hold(XK_a, false, 0);
    hold(XK_Shift_L, true, 500);
    hold(XK_Shift_L, false, 0);
    const auto released = [&] {
        const std::vector<RecordedKeyboardEvent> keys = tracker->keyboardEvents();
        return std::count_if(keys.begin(), keys.end(), [](const RecordedKeyboardEvent& key) { return !key.isPressed; });
    };
    ASSERT_TRUE(test::waitUntil([&] { return released() == 2; }, std::chrono::seconds(10)));
    ASSERT_TRUE(tracker->stopTracking());

    const QJsonArray keyboard = readArray(RecordedFileName::keyboardData);
    const std::string recorded = QJsonDocument(keyboard).toJson().toStdString();
    struct Run {
        QString characters;
        std::vector<double> downs;
        std::optional<double> up;
    };
    std::vector<std::pair<qint64, Run>> runs; // by key code, in order
    for (const QJsonValue& value : keyboard) {
        const QJsonObject key = value.toObject();
        const qint64 keyCode = key["keyCode"].toInteger();
        if (runs.empty() || runs.back().first != keyCode || runs.back().second.up)
            runs.push_back({keyCode, {key["characters"].toString(), {}, {}}});
        Run& run = runs.back().second;
        EXPECT_EQ(key["characters"].toString(), run.characters);
        if (key["isPressed"].toBool())
            run.downs.push_back(key["timestamp"].toDouble());
        else
            run.up = key["timestamp"].toDouble();
    }
    // a's downs, b's downs and release, then a's release alone.
    ASSERT_EQ(runs.size(), 3u) << recorded;
    EXPECT_EQ(runs[0].second.characters, QStringLiteral("a"));
    EXPECT_EQ(runs[1].second.characters, QStringLiteral("b"));
    EXPECT_EQ(runs[2].first, runs[0].first);
    EXPECT_TRUE(runs[2].second.downs.empty()) << recorded;
    ASSERT_TRUE(runs[1].second.up && runs[2].second.up) << recorded;

    const std::vector<unsigned> sent = server.keyPressesSeen();
    const double ends[] = {runs[1].second.downs.front(), *runs[1].second.up};
    for (size_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        const std::vector<double>& downs = runs[index].second.downs;
        // Every repeat due before the run's end, none after it.
        const double held = ends[index] - downs.front();
        const auto repeats = size_t(held < 0.2 ? 0 : std::floor((held - 0.2) / 0.04) + 1);
        ASSERT_EQ(downs.size(), 1 + repeats) << recorded;
        for (size_t repeat = 1; repeat < downs.size(); ++repeat)
            EXPECT_NEAR(downs[repeat] - downs.front(), 0.2 + 0.04 * double(repeat - 1), 1e-6);
        // The server repeated it too, though a busy machine makes its timer fire late and lose some.
        const auto fromServer = size_t(std::count(sent.begin(), sent.end(), unsigned(runs[index].first)));
        EXPECT_GT(fromServer, 1u);
        EXPECT_LE(fromServer, downs.size() + 1);
    }
}

TEST_F(MouseTrackerTest, NothingIsRecordedBeforeEverySourceIsReadyAndStopIsHarmlessTwice) {
    tracker = std::make_unique<MouseTracker>(makeSession(), std::make_unique<X11InputTap>(server.displayName()), nullptr,
                                             nullptr);
    RecordingStateManager& states = RecordingStateManager::shared();
    states.setState(SourceState::preparing(), RecordingSource::screen); // the screen never delivers
    tracker->startTracking();
    tracker->startTracking();
    server.moveTo({300, 300});
    server.type(XK_a);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    ASSERT_TRUE(tracker->stopTracking());
    EXPECT_TRUE(tracker->stopTracking());
    EXPECT_TRUE(readArray(RecordedFileName::mouseData).isEmpty());
    EXPECT_TRUE(readArray(RecordedFileName::keyboardData).isEmpty());
}

TEST_F(MouseTrackerTest, WithoutAnInputTapTheMouseDropsOut) {
    RecordingSession session;
    session.projectDirectory = project.path();
    session.capture.sourceRect = QRect(0, 0, 100, 100);
    session.capture.encodedSize = QSize(100, 100);
    tracker = std::make_unique<MouseTracker>(session, std::make_unique<X11InputTap>(QStringLiteral(":998")), nullptr,
                                             nullptr);
    tracker->startTracking();
    EXPECT_FALSE(tracker->isTracking());
    const std::optional<SourceState> state = RecordingStateManager::shared().state(RecordingSource::mouse);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->is(SourceState::Kind::error));
    EXPECT_EQ(recordErrorKind(*state->failure), RecordError::setupFailed);
    // A source in error does not hold the others back.
    RecordingStateManager::shared().setState(SourceState::preparing(), RecordingSource::screen);
    EXPECT_EQ(RecordingStateManager::shared().admit(RecordingSource::screen, 1'000'000'000).action,
              SampleAdmission::Action::startSession);
}
