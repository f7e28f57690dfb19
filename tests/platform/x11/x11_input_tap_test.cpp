#include "platform/x11/x11_input_tap.h"

#include "base/monotonic_clock.h"
#include "platform/x11/x11_server_time.h"
#include "support/test_support.h"
#include "x11/private_xorg_server.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace qv;

namespace {

class InputTapTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.isRunning())
            GTEST_SKIP() << "no Xorg dummy server: " << server.failure().toStdString();
        server.moveTo({10, 10});
        ASSERT_TRUE(tap.start([this](const InputEvent& event) { record(event); },
                              [this](const Error&) { failed = true; }));
    }

    void record(const InputEvent& event) {
        {
            std::lock_guard lock(mutex);
            events.push_back(event);
        }
        if (event.type == InputEventType::keyPressed)
            std::this_thread::sleep_for(keyPressHandling.load());
    }

    // Waits until the events have come. Input is paced like a person's: the tap reads the
    // pointer when it handles an event, so a burst of synthetic input faster than that would
    // report later places.
    void waitFor(size_t count) {
        test::waitUntil([&] {
            std::lock_guard lock(mutex);
            return events.size() >= count;
        });
    }

    // Waits until `count` events have come, then takes them.
    std::vector<InputEvent> take(size_t count) {
        test::waitUntil([&] {
            std::lock_guard lock(mutex);
            return events.size() >= count;
        });
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }

    test::PrivateXorgServer server;
    X11InputTap tap{server.displayName()};
    std::mutex mutex;
    std::vector<InputEvent> events;
    bool failed = false;
    // How long the handler takes over a key press.
    std::atomic<std::chrono::milliseconds> keyPressHandling{std::chrono::milliseconds(0)};
};

} // namespace

TEST_F(InputTapTest, PointerMovesButtonsAndDragsCarryThePlaceAndHeldButtons) {
    server.moveTo({100, 120});
    waitFor(1);
    server.moveTo({100, 120}); // no movement: nothing to report
    server.button(1, true);
    waitFor(2);
    server.moveTo({140, 160});
    waitFor(3);
    server.button(1, false);
    waitFor(4);
    server.button(3, true);
    waitFor(5);
    server.button(3, false);
    waitFor(6);
    // A side button, which the pointer's state does not show: the tap follows it.
    server.button(8, true);
    waitFor(7);
    server.moveTo({150, 170});
    waitFor(8);
    server.button(8, false);
    waitFor(9);
    server.moveTo({160, 180});

    const std::vector<InputEvent> got = take(10);
    struct Expected {
        InputEventType type;
        QPoint position;
        quint32 held;
        int button;
    };
    const Expected expected[] = {
        {InputEventType::pointerMoved, {100, 120}, 0, 0},
        {InputEventType::buttonPressed, {100, 120}, InputButton::left, 1},
        {InputEventType::pointerMoved, {140, 160}, InputButton::left, 0},
        {InputEventType::buttonReleased, {140, 160}, 0, 1},
        {InputEventType::buttonPressed, {140, 160}, InputButton::right, 3},
        {InputEventType::buttonReleased, {140, 160}, 0, 3},
        {InputEventType::buttonPressed, {140, 160}, InputButton::other, 8},
        {InputEventType::pointerMoved, {150, 170}, InputButton::other, 0},
        {InputEventType::buttonReleased, {150, 170}, 0, 8},
        {InputEventType::pointerMoved, {160, 180}, 0, 0},
    };
    ASSERT_EQ(got.size(), std::size(expected));
    for (size_t index = 0; index < got.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(got[index].type, expected[index].type);
        EXPECT_EQ(got[index].position, expected[index].position);
        EXPECT_EQ(got[index].heldButtons, expected[index].held);
        EXPECT_EQ(got[index].button, expected[index].button);
        EXPECT_FALSE(got[index].synthetic);
        if (index > 0) {
            EXPECT_GE(got[index].timestamp, got[index - 1].timestamp);
        }
    }
    EXPECT_FALSE(failed);
}

TEST_F(InputTapTest, KeysCarryTheirCodeAndTheTextTheyTypeWithTheModifiersHeld) {
    server.type(XK_a);
    server.key(XK_Shift_L, true);
    server.type(XK_a);
    server.key(XK_Shift_L, false);
    server.type(XK_Return);
    server.type(XK_F5);

    const std::vector<InputEvent> got = take(10);
    ASSERT_EQ(got.size(), 10u);
    const QString texts[] = {"a", "a", "", "A", "A", "", "\r", "\r", "", ""};
    const bool pressed[] = {true, false, true, true, false, false, true, false, true, false};
    for (size_t index = 0; index < got.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(got[index].type, pressed[index] ? InputEventType::keyPressed : InputEventType::keyReleased);
        EXPECT_EQ(got[index].text, texts[index]);
    }
    EXPECT_EQ(got[0].keyCode, got[3].keyCode);
    EXPECT_NE(got[0].keyCode, got[2].keyCode);
    EXPECT_GE(got[0].keyCode, 8u);
}

// The application's global shortcut (Control+Alt+S, grabbed with and without NumLock) is marked
// as the application's own, its release too, whichever key is let go first; the same key with
// other modifiers is not. Modifier keys are marked as such.
TEST_F(InputTapTest, ModifiersAndTheExcludedCombinationsAreMarked) {
    server.type(XK_s);
    const std::vector<InputEvent> plain = take(2);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_FALSE(plain[0].atExcludedWindow || plain[0].modifierKey);
    const quint32 s = plain[0].keyCode;
    constexpr quint32 control = 1u << 2, alt = 1u << 3, numLock = 1u << 4;
    tap.setExcludedKeys({{s, control | alt}, {s, control | alt | numLock}});

    server.key(XK_Control_L, true);
    server.key(XK_Alt_L, true);
    server.key(XK_s, true);
    server.key(XK_Control_L, false);
    server.key(XK_Alt_L, false);
    server.key(XK_s, false);
    server.key(XK_Shift_L, true);
    server.type(XK_s);
    server.key(XK_Shift_L, false);
    server.key(XK_Control_L, true);
    server.type(XK_s);
    server.key(XK_Control_L, false);

    const std::vector<InputEvent> got = take(14);
    ASSERT_EQ(got.size(), 14u);
    struct Expected {
        bool pressed;
        bool modifier;
        bool excluded;
    };
    const Expected expected[] = {
        {true, true, false},  {true, true, false},  {true, false, true},   {false, true, false}, {false, true, false},
        {false, false, true}, {true, true, false},  {true, false, false},  {false, false, false}, {false, true, false},
        {true, true, false},  {true, false, false}, {false, false, false}, {false, true, false},
    };
    for (size_t index = 0; index < got.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(got[index].type, expected[index].pressed ? InputEventType::keyPressed : InputEventType::keyReleased);
        EXPECT_EQ(got[index].modifierKey, expected[index].modifier);
        EXPECT_EQ(got[index].atExcludedWindow, expected[index].excluded);
    }
    EXPECT_EQ(got[2].keyCode, s);
    EXPECT_EQ(got[7].text, QStringLiteral("S"));
}

TEST_F(InputTapTest, SnapshotsComeInOrderAndNothingAfterStop) {
    server.moveTo({300, 200});
    ASSERT_EQ(take(1).size(), 1u);
    ASSERT_TRUE(tap.deliverPointerSnapshot());
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(events.size(), 1u); // delivered before the call returned
        EXPECT_TRUE(events[0].synthetic);
        EXPECT_EQ(events[0].type, InputEventType::pointerMoved);
        EXPECT_EQ(events[0].position, QPoint(300, 200));
        events.clear();
    }
    tap.stop();
    EXPECT_FALSE(tap.isRunning());
    EXPECT_FALSE(tap.deliverPointerSnapshot());
    server.moveTo({310, 210});
    server.type(XK_b);
    test::waitUntil([] { return false; }, std::chrono::milliseconds(200));
    std::lock_guard lock(mutex);
    EXPECT_TRUE(events.empty());
}

// A handler that takes its time over a key (as the look-up of where the typing goes may) holds up
// the events behind it, not their times: each keeps the time it happened. (The pointer's place is
// still read when an event is handled, so the pointer stays put.)
TEST_F(InputTapTest, EventsKeepTheTimeTheyHappenedWhileTheHandlerTakesItsTime) {
    server.moveTo({50, 60});
    ASSERT_EQ(take(1).size(), 1u);
    keyPressHandling = std::chrono::milliseconds(200);
    struct Sent {
        InputEventType type;
        qint64 before;
        qint64 after;
    };
    std::vector<Sent> sent;
    const auto send = [&](InputEventType type, const std::function<void()>& input) {
        const qint64 before = monotonicNanoseconds();
        input(); // done once the server has handled it
        sent.push_back({type, before, monotonicNanoseconds()});
    };
    send(InputEventType::keyPressed, [&] { server.key(XK_a, true); });
    send(InputEventType::buttonPressed, [&] { server.button(1, true); });
    send(InputEventType::buttonReleased, [&] { server.button(1, false); });
    send(InputEventType::keyReleased, [&] { server.key(XK_a, false); });
    const std::vector<InputEvent> got = take(sent.size());
    ASSERT_EQ(got.size(), sent.size());
    // The server's time counts whole milliseconds.
    constexpr qint64 resolution = 1'000'000;
    for (size_t index = 0; index < sent.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(got[index].type, sent[index].type);
        EXPECT_GE(got[index].timestamp, sent[index].before);
        EXPECT_LE(got[index].timestamp, sent[index].after + resolution);
    }
}

// Server times on the monotonic clock: a server of this machine counts on it; another's offset is
// the smallest lag its events are read with; its milliseconds wrap after 2^32.
TEST(X11ServerTime, PutsServerTimesOnTheMonotonicClock) {
    constexpr qint64 ms = 1'000'000;
    struct Reading {
        uint32_t serverTime;
        qint64 readNs;
        qint64 expected;
    };
    struct Case {
        const char* name;
        std::vector<Reading> readings;
    };
    const qint64 uptime = 5'000'000 * ms; // 5000 s
    const qint64 wrap = (qint64(1) << 32) * ms;
    const Case cases[] = {
        {"our clock, read late and at once",
         {{5'000'000, uptime + 300 * ms, uptime + ms - 1}, {5'000'010, uptime + 10 * ms, uptime + 10 * ms}}},
        {"our clock past the 32-bit wrap",
         {{4'294'967'290u, wrap - 6 * ms + 200 * ms, wrap - 5 * ms - 1}, {4, wrap + 4 * ms + ms / 2, wrap + 4 * ms + ms / 2}}},
        {"another clock, learned from the promptest event",
         {{100, uptime + 50 * ms, uptime + 50 * ms},
          {200, uptime + 140 * ms, uptime + 140 * ms},
          {300, uptime + 260 * ms, uptime + 241 * ms - 1}}},
        {"another clock set back",
         {{50'000, uptime, uptime}, {10'000, uptime + 20 * ms, uptime + 20 * ms}, {10'010, uptime + 30 * ms, uptime + 30 * ms}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        X11ServerTime clock;
        for (size_t index = 0; index < c.readings.size(); ++index) {
            SCOPED_TRACE(index);
            const Reading& reading = c.readings[index];
            EXPECT_EQ(clock.toMonotonic(reading.serverTime, reading.readNs), reading.expected);
        }
    }
}

TEST(InputTap, FailsCleanlyWithoutAServer) {
    X11InputTap tap(QStringLiteral(":999"));
    EXPECT_FALSE(tap.start([](const InputEvent&) {}, [](const Error&) {}));
    EXPECT_FALSE(tap.isRunning());
    EXPECT_FALSE(tap.deliverPointerSnapshot());
}
