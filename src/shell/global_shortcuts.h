#pragma once

#include "base/expected.h"
#include "platform/x11/input_event_source.h"
#include "project/keyboard_shortcuts.h"

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

class QSocketNotifier;
struct xcb_connection_t;
struct xcb_key_press_event_t;

namespace qv {

// The three named global shortcuts of a recording, bound to keys the user records in the
// settings (none by default), grabbed on the X root window so they work whatever window has the
// focus. Each binding is grabbed with and without NumLock and CapsLock, which X counts as
// modifiers. A grab another client already holds (BadAccess) is reported, not ignored.
// Main thread only.
class GlobalShortcuts : public QObject {
    Q_OBJECT

public:
    static inline const QString& stop = KeyboardShortcuts::stop;
    static inline const QString& pauseResume = KeyboardShortcuts::pauseResume;
    static inline const QString& cancel = KeyboardShortcuts::cancel;
    static const QStringList names;

    static GlobalShortcuts& shared();
    explicit GlobalShortcuts(QObject* parent = nullptr);
    ~GlobalShortcuts() override;

    // The stored key combination of a name (KeyboardShortcuts); none when unset or when it is
    // not one a global shortcut may take (a bare key stored by an older version).
    static std::optional<QKeySequence> storedShortcut(const QString& name);
    // Stores the combination (an empty one clears it) and grabs it at once.
    Status setShortcut(const QString& name, const QKeySequence& keys);
    // Grabs every stored combination; the failures, one per name that could not be grabbed.
    QList<Error> grabStoredShortcuts();
    // Grabs the combination for the name, releasing its earlier one. Fails for a combination
    // without Ctrl, Alt or Super (function keys aside), without X11, for a key X does not know,
    // or when another client holds the combination.
    Status bind(const QString& name, const QKeySequence& keys);
    void unbind(const QString& name);
    std::optional<QKeySequence> boundShortcut(const QString& name) const;
    // Every grabbed combination in each of its lock variants: the presses the server hands to us.
    QList<KeyCombination> grabbedKeys() const;
    // While a field records a combination (null: none does), a grabbed combination pressed is
    // the field's: the server hands it to us, not to the field, so it is reported by
    // heldCombinationPressed() instead of acting. Ends when the field goes.
    void setRecordingField(QObject* field) { m_recordingField = field; }

signals:
    // A bound combination was pressed.
    void activated(const QString& name);
    void grabFailed(const QString& name, const QString& message);
    // The combination bound to the name was pressed while a field records one.
    void heldCombinationPressed(const QString& name);

private:
    struct Grab {
        QKeySequence keys;
        quint8 keycode = 0;
        quint16 modifiers = 0;
    };
    struct ModifierMasks {
        quint16 alt = 0;
        quint16 super = 0;
        quint16 numLock = 0;
    };
    ModifierMasks readModifierMasks() const;
    quint16 x11Modifiers(Qt::KeyboardModifiers modifiers) const;
    std::array<quint16, 4> lockVariants() const;
    void release(const Grab& grab);
    void readEvents();
    void handleKeyPress(const xcb_key_press_event_t& press);

    QHash<QString, Grab> m_grabs;
    // The grabbed keys down now, and the last one let go, to tell a hold's repeats from presses.
    QSet<quint8> m_heldKeys;
    struct {
        quint8 keycode = 0;
        quint32 time = 0;
    } m_lastRelease;
    xcb_connection_t* m_connection = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    ModifierMasks m_masks;
    QPointer<QObject> m_recordingField;
};

} // namespace qv
