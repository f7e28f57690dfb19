#pragma once

// Internal to the X11 backend: nothing outside src/platform/x11 includes this header.

#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <array>
#include <memory>
#include <optional>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace qv {

// The server's core keyboard as a client sees it through XKB: what a key types (the keymap and
// the modifier and group state), the modifiers in force, and how the server repeats a held key.
// It follows the keyboard's XKB events, which the client hands it in the order they come.
class X11Keyboard {
public:
    X11Keyboard();
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    // Sets up XKB on the connection; without it (or with a keymap xkbcommon cannot compile) keys
    // still come, without text and without repeats.
    void open(xcb_connection_t* connection);

    // Takes an XKB event; false for any other event.
    bool handle(const xcb_generic_event_t* event);

    // The core modifier state in force, locks included, as the server matches a grab against it.
    quint32 modifierState() const;
    // Whether the key only changes the modifiers, by the symbol of its first level.
    bool isModifier(quint32 keyCode) const;
    // The text the key types with the modifiers and layout in force; empty when it types none.
    QString text(quint32 keyCode) const;

    // When the server repeats a key held from now on: its first repeat `delayNs` after the press,
    // then one every `intervalNs` until the release or until another repeating key is pressed.
    struct Repeat {
        qint64 delayNs = 0;
        qint64 intervalNs = 0;
    };
    // None when the server does not repeat the key: repeats are off, or off for that key (as
    // they are for the modifiers).
    std::optional<Repeat> repeatOf(quint32 keyCode) const;

private:
    struct Mask {
        quint32 baseMods = 0;
        quint32 latchedMods = 0;
        quint32 lockedMods = 0;
        quint32 baseGroup = 0;
        quint32 latchedGroup = 0;
        quint32 lockedGroup = 0;
    };
    // The XKB controls the server's repeat follows.
    struct RepeatControls {
        bool repeatKeys = false;
        bool slowKeys = false;
        quint16 repeatDelayMs = 0;
        quint16 repeatIntervalMs = 0;
        quint16 slowKeysDelayMs = 0;
        std::array<quint8, 32> perKeyRepeat{}; // bit n: key code n repeats
    };
    struct ContextDeleter {
        void operator()(xkb_context* context) const;
    };
    struct KeymapDeleter {
        void operator()(xkb_keymap* keymap) const;
    };
    struct StateDeleter {
        void operator()(xkb_state* state) const;
    };

    bool reloadKeymap();
    void readRepeatControls();
    void applyMask(xkb_state* state) const;
    void selectEvents();

    xcb_connection_t* m_connection = nullptr;
    Mask m_mask;
    RepeatControls m_repeat;
    quint8 m_eventBase = 0;
    qint32 m_deviceId = -1;
    std::unique_ptr<xkb_context, ContextDeleter> m_context;
    std::unique_ptr<xkb_keymap, KeymapDeleter> m_keymap;
    std::unique_ptr<xkb_state, StateDeleter> m_state;
};

} // namespace qv
