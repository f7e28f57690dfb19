#include "ui/editor/editor_key_commands.h"

#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "scene/scene3d.h"
#include "ui/common/text_field_focus_manager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <array>
#include <utility>

namespace qv {

namespace {

using Key = EditorKeyCommands::Key;

// X11 key codes (evdev + 8) of the number row, 1 … 9 and 0.
constexpr std::array<std::pair<quint32, Key>, 10> numberRow{{
    {10, Key::digit1}, {11, Key::digit2}, {12, Key::digit3}, {13, Key::digit4}, {14, Key::digit5},
    {15, Key::digit6}, {16, Key::digit7}, {17, Key::digit8}, {18, Key::digit9}, {19, Key::digit0},
}};

// X11 key codes of the letters' places on a US keyboard, for layouts without Latin letters.
constexpr std::array<std::pair<quint32, Key>, 3> letterPlaces{{{40, Key::d}, {54, Key::c}, {52, Key::z}}};

// Delete and Backspace both remove: a PC keyboard has both, and users reach for either.
constexpr std::array<std::pair<int, Key>, 16> keySymbols{{
    {Qt::Key_Delete, Key::remove}, {Qt::Key_Backspace, Key::remove}, {Qt::Key_D, Key::d}, {Qt::Key_C, Key::c},
    {Qt::Key_Escape, Key::escape}, {Qt::Key_Z, Key::z}, {Qt::Key_1, Key::digit1}, {Qt::Key_2, Key::digit2},
    {Qt::Key_3, Key::digit3}, {Qt::Key_4, Key::digit4}, {Qt::Key_5, Key::digit5}, {Qt::Key_6, Key::digit6},
    {Qt::Key_7, Key::digit7}, {Qt::Key_8, Key::digit8}, {Qt::Key_9, Key::digit9}, {Qt::Key_0, Key::digit0},
}};

template <class Code, std::size_t size>
std::optional<Key> lookUp(const std::array<std::pair<Code, Key>, size>& table, Code code) {
    for (const auto& [entry, key] : table)
        if (entry == code)
            return key;
    return std::nullopt;
}

// A letter beyond Latin-1: Qt gives a key the Unicode of its letter.
bool isNonLatinLetter(int key) {
    return key > 0xff && key <= 0x10ffff && QChar::isLetter(char32_t(key));
}

} // namespace

EditorKeyCommands::EditorKeyCommands(QWidget& window, TimelineViewModel& model, EditHistoryManager& history)
    : QObject(&window), m_window(window), m_model(model), m_history(history) {
    qApp->installEventFilter(this);
}

std::optional<Key> EditorKeyCommands::keyOf(const QKeyEvent& event) {
    const quint32 code = event.nativeScanCode();
    if (const auto digit = lookUp(numberRow, code))
        return digit;
    if (const auto key = lookUp(keySymbols, event.key()))
        return key;
    if (code != 0 && isNonLatinLetter(event.key()))
        return lookUp(letterPlaces, code);
    return std::nullopt;
}

std::optional<float> EditorKeyCommands::zoomLevel(Key key) {
    switch (key) {
    case Key::digit1: return 1.0f;
    case Key::digit2: return 1.2f;
    case Key::digit3: return 1.4f;
    case Key::digit4: return 1.6f;
    case Key::digit5: return 1.8f;
    case Key::digit6: return 2.0f;
    case Key::digit7: return 2.2f;
    case Key::digit8: return 2.4f;
    case Key::digit9: return 2.6f;
    case Key::digit0: return 3.0f;
    default: return std::nullopt;
    }
}

bool EditorKeyCommands::isCommandChord(Key key, Qt::KeyboardModifiers modifiers) {
    // With Ctrl, Alt or Meta a key belongs to the menus' shortcuts (Open Recent's Ctrl+Alt+1 …),
    // but for undo and redo.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held == Qt::NoModifier || (key == Key::z && held == Qt::ControlModifier);
}

bool EditorKeyCommands::focusKeepsKey(const QKeyEvent& event) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    QKeyEvent ask(QEvent::ShortcutOverride, event.key(), event.modifiers(), event.nativeScanCode(),
                  event.nativeVirtualKey(), event.nativeModifiers(), event.text(), event.isAutoRepeat());
    ask.ignore();
    m_asking = true;
    QCoreApplication::sendEvent(focus, &ask);
    m_asking = false;
    return ask.isAccepted();
}

bool EditorKeyCommands::eventFilter(QObject* watched, QEvent* event) {
    if (m_asking || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &m_window || !m_window.isActiveWindow() ||
        TextFieldFocusManager::shared().isTextInputFocused())
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const auto key = keyOf(*keyEvent);
    if (!key || !isCommandChord(*key, keyEvent->modifiers()) || focusKeepsKey(*keyEvent))
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claims the key so no shortcut takes it; the command runs on the key press.
        event->accept();
        return true;
    }
    return handle(*key, keyEvent->modifiers());
}

bool EditorKeyCommands::handle(Key key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
    case Key::remove: deleteSelection(); break;
    case Key::d: toggleSelectionDisabled(); break;
    case Key::c: cutAtPlayhead(); break;
    case Key::escape: m_model.clearSelection(); break;
    case Key::z:
        if (modifiers & Qt::ControlModifier) {
            if (modifiers & Qt::ShiftModifier) {
                if (m_history.canRedo())
                    m_history.redo();
            } else if (m_history.canUndo()) {
                m_history.undo();
            }
        }
        break;
    default: setSelectedZoom(*zoomLevel(key)); break;
    }
    return true;
}

std::optional<qsizetype> EditorKeyCommands::selectedZoomIndex() const {
    const QString id = m_model.selectedZoomGroupId();
    const auto scene = m_model.scene();
    if (id.isEmpty() || !scene)
        return std::nullopt;
    const auto& blocks = scene->scenes();
    for (qsizetype i = 0; i < blocks.size(); ++i)
        if (blocks[i].id == id)
            return i;
    return std::nullopt;
}

std::optional<qsizetype> EditorKeyCommands::selectedLayoutIndex() const {
    const QString id = m_model.selectedLayoutGroupId();
    const auto scene = m_model.scene();
    if (id.isEmpty() || !scene)
        return std::nullopt;
    const auto& blocks = scene->layoutGroups();
    for (qsizetype i = 0; i < blocks.size(); ++i)
        if (blocks[i].id == id)
            return i;
    return std::nullopt;
}

void EditorKeyCommands::deleteSelection() {
    if (const auto zoom = selectedZoomIndex()) {
        m_model.removeScene(*zoom);
    } else if (const auto layout = selectedLayoutIndex()) {
        m_model.removeLayout(*layout);
    } else if (const QString segment = m_model.selectedVideoGroupId(); !segment.isEmpty()) {
        const auto scene = m_model.scene();
        if (scene && scene->timeline().size() > 1)
            m_model.toggleTimelineSkip(segment);
    }
}

void EditorKeyCommands::toggleSelectionDisabled() {
    if (const auto zoom = selectedZoomIndex())
        m_model.toggleSceneDisabled(*zoom);
    else if (const auto layout = selectedLayoutIndex())
        m_model.toggleLayoutDisabled(*layout);
}

void EditorKeyCommands::setSelectedZoom(float zoom) {
    if (const auto index = selectedZoomIndex())
        m_model.updateSceneZoom(*index, zoom);
}

void EditorKeyCommands::cutAtPlayhead() {
    const double time = m_model.currentTime();
    if (const QString zoom = m_model.selectedZoomGroupId(); !zoom.isEmpty())
        m_model.cutZoomRange(zoom, time);
    else if (!m_model.selectedVideoGroupId().isEmpty())
        m_model.cutTimeline(time);
}

} // namespace qv
