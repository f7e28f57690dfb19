#include "platform/x11/x11_input_tap.h"

#include "base/monotonic_clock.h"
#include "platform/x11/x11_server_time.h"
#include "support/test_support.h"
#include "x11/private_xorg_server.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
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

namespace {

// How the tests set the server to repeat a held key: first after 200 ms, then 25 times a second.
constexpr std::chrono::milliseconds repeatDelay{200};
constexpr unsigned repeatRate = 25;
constexpr qint64 repeatDelayNs = 200'000'000;
constexpr qint64 repeatIntervalNs = 40'000'000;

struct Key {
    InputEventType type;
    quint32 keyCode;
    qint64 timestamp;
};

// The key events a gesture gives, with the presses the server adds while keys are held: the last
// repeating key pressed repeats from repeatDelay after its press on, every interval, until it is
// released or another repeating key is pressed. `keys` are the gesture's own events.
std::vector<Key> withRepeats(const std::vector<InputEvent>& keys, const QSet<quint32>& repeating) {
    std::vector<Key> expected;
    std::optional<Key> repeat; // the next
    for (const InputEvent& key : keys) {
        for (; repeat && repeat->timestamp <= key.timestamp; repeat->timestamp += repeatIntervalNs)
            expected.push_back(*repeat);
        expected.push_back({key.type, key.keyCode, key.timestamp});
        if (key.type == InputEventType::keyPressed && repeating.contains(key.keyCode))
            repeat = Key{InputEventType::keyPressed, key.keyCode, key.timestamp + repeatDelayNs};
        else if (key.type == InputEventType::keyReleased && repeat && repeat->keyCode == key.keyCode)
            repeat.reset();
    }
    return expected;
}

// The presses of a run of the same key, in order: {key code, presses}.
std::vector<std::pair<unsigned, size_t>> runs(const std::vector<unsigned>& keyCodes) {
    std::vector<std::pair<unsigned, size_t>> result;
    for (const unsigned keyCode : keyCodes) {
        if (result.empty() || result.back().first != keyCode)
            result.emplace_back(keyCode, 0);
        ++result.back().second;
    }
    return result;
}

} // namespace

// Held keys as a hand holds them: the presses the server repeats come too, on the server's
// schedule (as xset set it once the tap runs), where it sends them to a window that has the
// focus, and end with the release. Only the last repeating key pressed repeats; modifiers, a key
// set not to repeat and every key with repeats off do not.
TEST_F(InputTapTest, HeldKeysRepeatOnTheServersScheduleUntilReleased) {
    server.watchKeyPresses();
    server.setKeyRepeat(repeatDelay, repeatRate);
    server.setAutoRepeat(XK_c, false);
    struct Step {
        unsigned long keysym;
        bool press;
        int holdMs; // before the next step
    };
    struct Case {
        const char* name;
        bool repeatsOn;
        std::vector<Step> steps;
        std::vector<unsigned long> repeating; // the keys the server repeats
        const char* lastText;                 // of the last press
    };
    const Case cases[] = {
        {"a held", true, {{XK_a, true, 500}, {XK_a, false, 0}}, {XK_a}, "a"},
        {"b pressed while a is held takes the repeat over; its release leaves none",
         true,
         {{XK_a, true, 400}, {XK_b, true, 400}, {XK_b, false, 300}, {XK_a, false, 0}},
         {XK_a, XK_b},
         "b"},
        {"Shift pressed while a is held leaves the repeat to a, which types A from then",
         true,
         {{XK_a, true, 400}, {XK_Shift_L, true, 400}, {XK_a, false, 0}, {XK_Shift_L, false, 0}},
         {XK_a},
         "A"},
        {"a modifier held alone", true, {{XK_Shift_L, true, 500}, {XK_Shift_L, false, 0}}, {}, ""},
        {"a key set not to repeat", true, {{XK_c, true, 500}, {XK_c, false, 0}}, {}, "c"},
        {"repeats off", false, {{XK_a, true, 500}, {XK_a, false, 0}}, {}, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAutoRepeat(c.repeatsOn);
        server.keyPressesSeen();
        for (const Step& step : c.steps) {
            server.key(step.keysym, step.press);
            std::this_thread::sleep_for(std::chrono::milliseconds(step.holdMs)); // the hold itself
        }
        const auto releases =
            size_t(std::count_if(c.steps.begin(), c.steps.end(), [](const Step& step) { return !step.press; }));
        const auto released = [&] {
            std::lock_guard lock(mutex);
            return size_t(std::count_if(events.begin(), events.end(), [](const InputEvent& event) {
                       return event.type == InputEventType::keyReleased;
                   })) == releases;
        };
        ASSERT_TRUE(test::waitUntil(released));
        std::vector<InputEvent> got;
        {
            std::lock_guard lock(mutex);
            got = std::exchange(events, {});
        }

        // The gesture's own events are those of keys not held already.
        std::vector<InputEvent> gesture;
        QSet<quint32> held;
        for (const InputEvent& event : got) {
            const bool repeat = event.type == InputEventType::keyPressed && held.contains(event.keyCode);
            if (event.type == InputEventType::keyPressed)
                held.insert(event.keyCode);
            else
                held.remove(event.keyCode);
            if (!repeat)
                gesture.push_back(event);
        }
        ASSERT_EQ(gesture.size(), c.steps.size());
        QSet<quint32> repeating;
        for (size_t index = 0; index < c.steps.size(); ++index)
            if (std::find(c.repeating.begin(), c.repeating.end(), c.steps[index].keysym) != c.repeating.end())
                repeating.insert(gesture[index].keyCode);
        const std::vector<Key> expected = withRepeats(gesture, repeating);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t index = 0; index < got.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(got[index].type, expected[index].type);
            EXPECT_EQ(got[index].keyCode, expected[index].keyCode);
            EXPECT_EQ(got[index].timestamp, expected[index].timestamp);
        }
        const auto lastPress = std::find_if(got.rbegin(), got.rend(), [](const InputEvent& event) {
            return event.type == InputEventType::keyPressed;
        });
        EXPECT_EQ(lastPress->text, QString::fromLatin1(c.lastText));

        // The server's own presses, runs of the same keys: at least as many (a busy machine makes
        // its timer fire late and lose some, never add any), and repeats only where it repeated.
        std::vector<unsigned> pressed;
        for (const InputEvent& event : got)
            if (event.type == InputEventType::keyPressed)
                pressed.push_back(event.keyCode);
        const auto ours = runs(pressed);
        const auto servers = runs(server.keyPressesSeen());
        ASSERT_EQ(ours.size(), servers.size());
        for (size_t index = 0; index < ours.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(ours[index].first, servers[index].first);
            EXPECT_LE(servers[index].second, ours[index].second + 1);
            EXPECT_EQ(servers[index].second > 1, ours[index].second > 1);
        }
    }
}

// A global shortcut held down: its repeats go to the application that grabbed it, as the press
// did, until the key is released, whatever becomes of the modifiers meanwhile.
TEST_F(InputTapTest, RepeatsOfAnExcludedCombinationAreMarkedToo) {
    server.setKeyRepeat(repeatDelay, repeatRate);
    server.type(XK_s);
    const quint32 s = take(2).front().keyCode;
    constexpr quint32 control = 1u << 2, alt = 1u << 3;
    tap.setExcludedKeys({{s, control | alt}});

    server.key(XK_Control_L, true);
    server.key(XK_Alt_L, true);
    server.key(XK_s, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the hold itself
    server.key(XK_Control_L, false);
    server.key(XK_Alt_L, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    server.key(XK_s, false);
    ASSERT_TRUE(test::waitUntil([&] {
        std::lock_guard lock(mutex);
        return !events.empty() && events.back().type == InputEventType::keyReleased && events.back().keyCode == s;
    }));
    std::lock_guard lock(mutex);
    const auto presses = std::count_if(events.begin(), events.end(), [&](const InputEvent& event) {
        return event.keyCode == s && event.type == InputEventType::keyPressed;
    });
    EXPECT_GT(presses, 10);
    for (const InputEvent& event : events) {
        if (event.keyCode == s) {
            EXPECT_TRUE(event.atExcludedWindow);
        }
    }
}

// A key still held when the tap stops repeats no further.
TEST_F(InputTapTest, AKeyHeldWhenTheTapStopsRepeatsNoFurther) {
    server.setKeyRepeat(repeatDelay, repeatRate);
    server.key(XK_a, true);
    waitFor(3); // the press and two repeats
    tap.stop();
    const size_t stopped = [&] {
        std::lock_guard lock(mutex);
        return events.size();
    }();
    test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    server.key(XK_a, false);
    std::lock_guard lock(mutex);
    EXPECT_EQ(events.size(), stopped);
    for (const InputEvent& event : events)
        EXPECT_EQ(event.type, InputEventType::keyPressed);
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
