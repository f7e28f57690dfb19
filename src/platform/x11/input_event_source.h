#pragma once

#include "base/expected.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <functional>

namespace qv {

enum class InputEventType { pointerMoved, buttonPressed, buttonReleased, keyPressed, keyReleased };

// The pointer buttons held, as a mask.
namespace InputButton {
inline constexpr quint32 left = 1u << 0;
inline constexpr quint32 middle = 1u << 1;
inline constexpr quint32 right = 1u << 2;
// Any button from 8 on (back, forward and the like); the pointer's state does not show them, so
// the tap follows their presses and releases.
inline constexpr quint32 other = 1u << 3;

// The bit of an X button number: 1 left, 2 middle, 3 right, 8 and above other; none for the
// wheel (4 to 7).
inline constexpr quint32 ofButton(int button) {
    switch (button) {
    case 1: return left;
    case 2: return middle;
    case 3: return right;
    default: return button >= 8 ? other : 0;
    }
}
} // namespace InputButton

// One pointer or key event of the user's session. A key held long enough comes as further
// presses, one for each the window system repeats, then its release.
struct InputEvent {
    InputEventType type = InputEventType::pointerMoved;
    // CLOCK_MONOTONIC nanoseconds (qv::monotonicNanoseconds) at which the event happened (for a
    // snapshot: was taken), however long the handlers of earlier events took.
    qint64 timestamp = 0;
    // Where the pointer is, in root-window pixels (y down), read when the event is handled.
    QPoint position;
    // InputButton bits of the buttons held once the event has happened.
    quint32 heldButtons = 0;
    // The X button number of a press or release: 1 left, 2 middle, 3 right, 4 to 7 the wheel,
    // 8 and above the other buttons.
    int button = 0;
    // The X key code of a key event (the evdev code + 8).
    quint32 keyCode = 0;
    // The text the key types with the modifiers and layout in force; empty when it types none.
    QString text;
    // A key that only changes the modifiers (Shift, Control, Alt, Super, the level and lock keys).
    bool modifierKey = false;
    // Made by deliverPointerSnapshot(), not by the user.
    bool synthetic = false;
    // Pointer events: the pointer is over one of the excluded windows (setExcludedWindows).
    // Key events: the keyboard focus is in one, or the key was pressed as one of the excluded
    // combinations (setExcludedKeys), which the server then hands to the client that grabbed it.
    bool atExcludedWindow = false;
};

// A key as X grabs it: its key code and the exact core modifier state (Shift 1, Lock 2, Control
// 4, Mod1 to Mod5 from 8) that must be in force as it is pressed.
struct KeyCombination {
    quint32 keyCode = 0;
    quint32 modifiers = 0;
    bool operator==(const KeyCombination&) const = default;
};

// A listen-only tap of every pointer and key event of the session: it observes events bound for
// any window and never delays, changes or swallows them.
class InputEventSource {
public:
    // Called on the tap's own thread, one event at a time, in the order the events happened.
    using EventHandler = std::function<void(const InputEvent&)>;
    // Called once on the tap's thread when the tap ends by itself (the server went away).
    using ErrorHandler = std::function<void(const Error&)>;

    virtual ~InputEventSource() = default;

    // Starts listening on a thread of its own. Fails, without starting, when the display cannot
    // be reached or lacks what the tap needs. Call start and stop from one controlling thread.
    virtual Status start(EventHandler onEvent, ErrorHandler onError) = 0;
    // Stops and waits for the tap's thread; no handler runs after it returns. Never call it from
    // a handler.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Hands a pointerMoved event at the pointer's current place (`synthetic` set) to the event
    // handler, on the tap's thread and in order with the user's events, and waits until the
    // handler has returned. False, with nothing delivered, when the tap is not running. Never
    // call it from a handler.
    virtual bool deliverPointerSnapshot() = 0;
    // The top-level windows (X window ids, as a window manager may have reparented them) whose
    // events are marked `atExcludedWindow`, from the next event on; none at first. Callable
    // before start and while running.
    virtual void setExcludedWindows(const QList<quint32>& windows) = 0;
    // The key combinations whose presses, and the releases of those keys, are marked
    // `atExcludedWindow`, from the next event on; none at first. Callable before start and while
    // running.
    virtual void setExcludedKeys(const QList<KeyCombination>& keys) = 0;
};

} // namespace qv
