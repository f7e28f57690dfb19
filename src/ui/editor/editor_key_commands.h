#pragma once

#include <QObject>

#include <optional>

class QKeyEvent;
class QWidget;

namespace qv {

class EditHistoryManager;
class TimelineViewModel;

// The editor's keys: Delete or Backspace deletes the selected block, D enables or disables it,
// 1…9 and 0 set the selected zoom block's level (1.0 … 2.6 and 3.0), C cuts at the playhead,
// Escape clears the selection, Ctrl+Z undoes and Ctrl+Shift+Z redoes. Letters are the keys that
// carry them on the user's layout (Ctrl+Z is the key labelled Z, as the undo button says, on a
// German or French keyboard too); the digits are the number row's places, which also give the
// zoom levels where a digit needs Shift (AZERTY). They act only in the active editor window,
// never while a text field has the focus (the text-field focus flag, or a text input holding
// the focus), and never on a key the focused widget answers itself (it accepts the key's
// shortcut override, as a grid does for Backspace); a key they answer goes no further.
// Modifiers other than Ctrl on Z are not looked at.
class EditorKeyCommands : public QObject {
    Q_OBJECT
public:
    enum class Key { remove, d, c, escape, z, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8,
                     digit9, digit0 };

    // Watches the application's key presses for `window`.
    EditorKeyCommands(QWidget& window, TimelineViewModel& model, EditHistoryManager& history);

    // The editor's key of an event: the number row by its X11 key code, the others by the
    // symbol the layout gives them; a letter of a layout without Latin letters (Cyrillic, Greek)
    // by its place, where keyboards print the Latin letter beside it.
    static std::optional<Key> keyOf(const QKeyEvent& event);
    // Whether the key with these modifiers is the editor's command, not a menu's shortcut.
    static bool isCommandChord(Key key, Qt::KeyboardModifiers modifiers);
    // The zoom level of a digit key.
    static std::optional<float> zoomLevel(Key key);

    // What the keys do; each is a no-op without its selection.
    void deleteSelection();
    void toggleSelectionDisabled();
    void setSelectedZoom(float zoom);
    void cutAtPlayhead();

    // True when the key was answered (and is consumed).
    bool handle(Key key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<qsizetype> selectedZoomIndex() const;
    std::optional<qsizetype> selectedLayoutIndex() const;
    // Whether the focused widget answers the key itself: asked with a shortcut override.
    bool focusKeepsKey(const QKeyEvent& event);

    QWidget& m_window;
    TimelineViewModel& m_model;
    EditHistoryManager& m_history;
    bool m_asking = false; // the focused widget is being asked; this filter stands aside
};

} // namespace qv
