// A text field of this process on a private accessibility bus: the session bus is the test's
// own (dbus-run-session) and starts the AT-SPI bus when it is first asked for it; Qt publishes
// its widgets there (QT_LINUX_ACCESSIBILITY_ALWAYS_ON). The recorder's questions go through
// libatspi and the bus to Qt's answers, which come on this thread while it waits in its event loop.
#include "platform/system/atspi_focused_text_source.h"
#include "platform/x11/x11_input_tap.h"
#include "base/monotonic_clock.h"
#include "recording/caret_locator.h"
#include "recording/mouse_tracker.h"
#include "recording/sc_context.h"
#include "support/test_support.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// After GoogleTest: Xlib defines macros its names would meet.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <future>

namespace qv::test {
namespace {

// A field with the caret in its text, focused in its active window.
class AtspiCaretTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) << "run under dbus-run-session";
        // The source follows focus events: it listens before the field takes the focus.
        source = AtspiFocusedTextSource::shared();
        ASSERT_NE(source, nullptr) << "no accessibility bus";
        field.setText(QStringLiteral("hello brave new world"));
        field.setGeometry(120, 140, 360, 40);
        field.show();
        field.activateWindow();
        field.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
        ASSERT_TRUE(field.hasFocus());
        field.setCursorPosition(8);
    }

    // Where the recorder puts typing with the caret at `caret`, from Qt's own accessible text:
    // over the two characters before it (the middle of the top edge of the range that starts two
    // characters earlier), on the top of the line.
    bool isAtCaret(std::optional<QPointF> place, int caret) {
        if (!place)
            return false;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
        const QRect first = accessible->textInterface()->characterRect(caret - 2);
        const QRect second = accessible->textInterface()->characterRect(caret - 1);
        return place->x() >= first.left() && place->x() <= second.right() + 1 && std::abs(place->y() - first.top()) <= 1;
    }

    // Asked on another thread, as the input tap does: Qt answers on this one.
    std::optional<QPointF> locate() {
        std::future<std::optional<QPointF>> answer =
            std::async(std::launch::async, [this] { return CaretLocator(source).currentElementPosition(); });
        waitUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        return answer.get();
    }

    // The first answer: the source learns of the field from a focus event once Qt knows that
    // someone listens for them, which takes a moment after the source starts.
    bool waitForTheField() {
        return waitUntil(
            [&] {
                if (isAtCaret(locate(), field.cursorPosition()))
                    return true;
                field.clearFocus();
                field.setFocus();
                return false;
            },
            std::chrono::seconds(10));
    }

    QLineEdit field;
    AtspiFocusedTextSource* source = nullptr;
};

TEST_F(AtspiCaretTest, FindsTheCaretOfTheFocusedField) {
    ASSERT_TRUE(waitForTheField());
    std::optional<QPointF> place = locate();
    EXPECT_TRUE(isAtCaret(place, 8));
    ASSERT_TRUE(place);
    EXPECT_GT(place->x(), 120) << "in screen pixels";
    field.setCursorPosition(15);
    EXPECT_TRUE(waitUntil([&] { return isAtCaret(place = locate(), 15); })) << (place ? place->x() : -1);
}

// A key's press and its release each carry the caret's place at their own moment: typing moves
// the caret, so by the release it stands elsewhere.
TEST_F(AtspiCaretTest, TheTrackerPlacesAKeyReleaseWhereTheCaretIsThen) {
    ASSERT_TRUE(waitForTheField());
    QTemporaryDir project(testHome() + QStringLiteral("/caret-XXXXXX"));
    RecordingStateManager& states = RecordingStateManager::shared();
    states.reset();
    SCContext::resetPauses();
    RecordingSession session;
    session.projectDirectory = project.path();
    session.capture.display.geometry = QRect(0, 0, 1280, 800);
    session.capture.sourceRect = session.capture.display.geometry;
    session.capture.encodedSize = session.capture.outputSize = session.capture.sourceRect.size();
    MouseTracker tracker(session, std::make_unique<X11InputTap>(), nullptr, source);
    states.setState(SourceState::preparing(), RecordingSource::screen);
    tracker.startTracking();
    ASSERT_TRUE(tracker.isTracking());
    ASSERT_EQ(states.admit(RecordingSource::screen, monotonicNanoseconds()).action, SampleAdmission::Action::startSession);
    // Keys count once the tracker records: after its first event in the running recording.
    tracker.triggerSyntheticMouseEvent();
    ASSERT_TRUE(waitUntil([&] { return !tracker.mouseEvents().empty(); }));

    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    // F5 types nothing into the field: only the test moves the caret.
    const unsigned key = XKeysymToKeycode(display, XK_F5);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(waitUntil([&] { return tracker.keyboardEvents().size() == 1; }));
    field.setCursorPosition(15);
    QTest::qWait(100);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(waitUntil([&] { return tracker.keyboardEvents().size() == 2; }));
    XCloseDisplay(display);
    ASSERT_TRUE(tracker.stopTracking());

    const std::vector<RecordedKeyboardEvent> keys = tracker.keyboardEvents();
    EXPECT_TRUE(keys[0].isPressed);
    EXPECT_FALSE(keys[1].isPressed);
    EXPECT_TRUE(isAtCaret(keys[0].position, 8)) << keys[0].position.x();
    EXPECT_TRUE(isAtCaret(keys[1].position, 15)) << keys[1].position.x();
    states.reset();
}

} // namespace
} // namespace qv::test
