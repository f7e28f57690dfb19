#include "shell/global_shortcuts.h"

#include "base/logging.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace qv {

const QStringList GlobalShortcuts::names = KeyboardShortcuts::names();

namespace {

constexpr quint16 capsLockMask = XCB_MOD_MASK_LOCK;
constexpr quint32 numLockKeysym = 0xff7f;
constexpr quint32 altKeysyms[] = {0xffe9, 0xffea};   // Alt_L, Alt_R
constexpr quint32 superKeysyms[] = {0xffeb, 0xffec}; // Super_L, Super_R

xcb_window_t rootWindow(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The X keysym of a Qt key: Latin-1 keys share their codes (lower case for letters); the rest
// come from a small table of the keys a shortcut plausibly uses.
std::optional<quint32> keysymOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32(key - Qt::Key_A + 'a');
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        return quint32(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return quint32(0xffbe + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Pause: return 0xff13;
    case Qt::Key_Print: return 0xff61;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    default: return std::nullopt;
    }
}

} // namespace

// Which of Mod1…Mod5 carry Alt, Super and NumLock depends on the keymap; read it from the server.
GlobalShortcuts::ModifierMasks GlobalShortcuts::readModifierMasks() const {
    ModifierMasks masks;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (!reply)
        return masks;
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(m_connection),
                                                                               &xcb_key_symbols_free);
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 3; modifier < 8; ++modifier) { // Mod1…Mod5
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
            if (keycode == 0)
                continue;
            for (int column = 0; column < 4; ++column) {
                const quint32 keysym = xcb_key_symbols_get_keysym(symbols.get(), keycode, column);
                const quint16 bit = quint16(1 << modifier);
                if (keysym == numLockKeysym)
                    masks.numLock |= bit;
                if (std::find(std::begin(altKeysyms), std::end(altKeysyms), keysym) != std::end(altKeysyms))
                    masks.alt |= bit;
                if (std::find(std::begin(superKeysyms), std::end(superKeysyms), keysym) != std::end(superKeysyms))
                    masks.super |= bit;
            }
        }
    }
    free(reply);
    return masks;
}

quint16 GlobalShortcuts::x11Modifiers(Qt::KeyboardModifiers modifiers) const {
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier) mask |= m_masks.alt;
    if (modifiers & Qt::MetaModifier) mask |= m_masks.super;
    return mask;
}

GlobalShortcuts& GlobalShortcuts::shared() {
    static GlobalShortcuts* shortcuts = new GlobalShortcuts;
    return *shortcuts;
}

GlobalShortcuts::GlobalShortcuts(QObject* parent) : QObject(parent) {
    // A connection of our own: the grabbed keys arrive as plain core events, untouched by the
    // toolkit's XInput2 and XKB handling of its own connection.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        QV_LOG_WARNING("Global shortcuts unavailable: the X server cannot be reached");
        return;
    }
    m_connection = connection;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &GlobalShortcuts::readEvents);
}

GlobalShortcuts::~GlobalShortcuts() {
    if (!m_connection)
        return;
    for (const Grab& grab : std::as_const(m_grabs))
        release(grab);
    delete m_notifier;
    xcb_disconnect(m_connection);
}

std::optional<QKeySequence> GlobalShortcuts::storedShortcut(const QString& name) {
    const QKeySequence keys = KeyboardShortcuts::read(name);
    return KeyboardShortcuts::isGlobalCombination(keys) ? std::optional(keys) : std::nullopt;
}

Status GlobalShortcuts::setShortcut(const QString& name, const QKeySequence& keys) {
    if (keys.isEmpty()) {
        KeyboardShortcuts::write(name, {});
        unbind(name);
        return {};
    }
    const Status bound = bind(name, keys);
    if (bound)
        KeyboardShortcuts::write(name, keys);
    return bound;
}

QList<Error> GlobalShortcuts::grabStoredShortcuts() {
    QList<Error> failures;
    for (const QString& name : names) {
        // Read as stored, so that a bare key an older version let through is named in the log.
        if (const QKeySequence keys = KeyboardShortcuts::read(name); !keys.isEmpty()) {
            if (const Status bound = bind(name, keys); !bound)
                failures << bound.error();
        }
    }
    return failures;
}

std::optional<QKeySequence> GlobalShortcuts::boundShortcut(const QString& name) const {
    const auto it = m_grabs.find(name);
    return it == m_grabs.end() ? std::nullopt : std::optional(it->keys);
}

Status GlobalShortcuts::bind(const QString& name, const QKeySequence& keys) {
    const auto fail = [&](const QString& message) -> Status {
        QV_LOG_ERROR("Global shortcut \"{}\" ({}) not bound: {}", name.toStdString(),
                     keys.toString(QKeySequence::PortableText).toStdString(), message.toStdString());
        emit grabFailed(name, message);
        return Error{QStringLiteral("GlobalShortcut"), 1, message};
    };
    unbind(name);
    if (keys.isEmpty())
        return {};
    xcb_connection_t* connection = m_connection;
    if (!KeyboardShortcuts::isGlobalCombination(keys))
        return fail(QStringLiteral("a key without Ctrl, Alt or Super would be taken from every application"));
    if (!connection)
        return fail(QStringLiteral("global shortcuts need an X11 session"));
    const QKeyCombination combination = keys[0];
    const std::optional<quint32> keysym = keysymOf(combination.key());
    if (!keysym)
        return fail(QStringLiteral("the key has no X11 equivalent"));

    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(connection),
                                                                               &xcb_key_symbols_free);
    xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols.get(), *keysym);
    const xcb_keycode_t keycode = keycodes ? keycodes[0] : 0;
    free(keycodes);
    if (keycode == 0)
        return fail(QStringLiteral("the keyboard has no such key"));

    m_masks = readModifierMasks();
    if ((combination.keyboardModifiers() & Qt::AltModifier && m_masks.alt == 0) ||
        (combination.keyboardModifiers() & Qt::MetaModifier && m_masks.super == 0))
        return fail(QStringLiteral("the keyboard has no such modifier"));
    const Grab grab{keys, keycode, x11Modifiers(combination.keyboardModifiers())};
    const xcb_window_t root = rootWindow(connection);
    bool denied = false;
    for (const quint16 variant : lockVariants()) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, 0, root, grab.modifiers | variant,
                                                              grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            denied = true;
            free(error);
        }
    }
    if (denied) {
        release(grab);
        return fail(QStringLiteral("another application already uses this key combination"));
    }
    m_grabs.insert(name, grab);
    readEvents(); // replies read above may have queued events
    return {};
}

void GlobalShortcuts::unbind(const QString& name) {
    const auto it = m_grabs.find(name);
    if (it == m_grabs.end())
        return;
    release(*it);
    m_grabs.erase(it);
}

QList<KeyCombination> GlobalShortcuts::grabbedKeys() const {
    QList<KeyCombination> keys;
    for (const Grab& grab : m_grabs)
        for (const quint16 variant : lockVariants())
            keys.append({grab.keycode, quint32(grab.modifiers | variant)});
    return keys;
}

void GlobalShortcuts::release(const Grab& grab) {
    xcb_connection_t* connection = m_connection;
    if (!connection)
        return;
    const xcb_window_t root = rootWindow(connection);
    for (const quint16 variant : lockVariants())
        xcb_ungrab_key(connection, grab.keycode, root, grab.modifiers | variant);
    xcb_flush(connection);
}

std::array<quint16, 4> GlobalShortcuts::lockVariants() const {
    return {0, m_masks.numLock, capsLockMask, quint16(m_masks.numLock | capsLockMask)};
}

void GlobalShortcuts::readEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const quint8 type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            handleKeyPress(*reinterpret_cast<const xcb_key_press_event_t*>(event));
        } else if (type == XCB_KEY_RELEASE) {
            const auto& release = *reinterpret_cast<const xcb_key_release_event_t*>(event);
            m_heldKeys.remove(release.detail);
            m_lastRelease = {release.detail, release.time};
        }
        free(event);
    }
}

void GlobalShortcuts::handleKeyPress(const xcb_key_press_event_t& press) {
    // A held key repeats: as presses alone, or as a release and a press at one same time. Only
    // the first press of a hold acts.
    const bool repeated = m_heldKeys.contains(press.detail) ||
                          (m_lastRelease.keycode == press.detail && m_lastRelease.time == press.time);
    m_heldKeys.insert(press.detail);
    if (repeated)
        return;
    const quint16 modifiers =
        press.state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_masks.alt | m_masks.super) & ~m_masks.numLock;
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        if (it->keycode == press.detail && it->modifiers == modifiers) {
            const QString name = it.key();
            // Delivered after the event, so a handler may rebind without disturbing this loop.
            if (m_recordingField)
                QMetaObject::invokeMethod(this, [this, name] { emit heldCombinationPressed(name); }, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(this, [this, name] { emit activated(name); }, Qt::QueuedConnection);
            return;
        }
    }
}

} // namespace qv
