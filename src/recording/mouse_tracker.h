#pragma once

#include "platform/system/focused_text_source.h"
#include "platform/x11/input_event_source.h"
#include "platform/x11/screen_cursor_source.h"
#include "project/cursor_image_source.h"
#include "project/cursor_shape_identifier.h"
#include "project/input_event_files.h"
#include "recording/caret_locator.h"
#include "recording/optional_sources.h"
#include "recording/recording_session.h"
#include "recording/recording_state_manager.h"

#include <QPointF>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qv {

class SerialQueue;

// Records every pointer and key event of the session for the length of one recording, with the
// shape of the cursor shown at each pointer event, and leaves the two event files, the cursor
// images and "cursors.json" in the project folder. It only listens: events reach their
// applications untouched.
//
// Pointer positions are stored in pixels of the recorded video (origin top left), key
// positions in screen pixels (where the typing happens, (0, 0) when unknown); every time is in
// seconds on the recording's time line (SCContext::recordingSeconds()), so pointer and key
// records line up with the video and nothing is recorded while paused. A key held down leaves a
// key down for every repeat the window system makes of it, so a held Backspace or arrow key reads
// as the activity it is. The tracker is the `mouse` source of the recording's start protocol.
//
// The application's own windows, which the capture leaves out, are not the user's content: a
// press on one of them, the drag and release that follow it, keys typed into one and the
// application's global shortcuts are not recorded (a click on Stop, or its shortcut, would read as
// activity to zoom into); the pointer's moves over them are, with the arrow, so the cursor's
// track stays whole. Modifier keys pressed alone are not recorded either.
//
// Each record also goes to the journal of the events (InputEventJournal) within journalDelay,
// on a queue of its own, so a recording that is killed keeps its events as it keeps its video;
// the space the journal holds lets the stop write the files on a disk the video filled.
//
// The events are handled on the input tap's thread; start, stop and the synthetic event are
// called from the main thread. Where the typing happens is asked on a queue of its own: an
// application may take a quarter of a second per question, and the tap's thread must not keep
// the pointer's events waiting meanwhile. The keys that came while it answered share the next
// answer, so a slow application never leaves the look-ups behind the typing.
class MouseTracker final : public InputTracking, public CursorImageSource {
public:
    // A tracker on the session's X display: the X11 input tap, the X11 cursor and, where the
    // session has it, AT-SPI for the caret.
    static std::unique_ptr<MouseTracker> create(const RecordingSession& session);

    // `cursors` may be null (every shape is then the arrow), as may `focusedText` (every key is
    // then at (0, 0)).
    MouseTracker(RecordingSession session, std::unique_ptr<InputEventSource> input,
                 std::unique_ptr<ScreenCursorSource> cursors, FocusedTextSource* focusedText,
                 RecordingStateManager& states = RecordingStateManager::shared());
    ~MouseTracker() override; // stops tracking without writing anything

    void startTracking() override;
    Status stopTracking() override;
    void triggerSyntheticMouseEvent() override;
    void setExcludedWindows(const QList<quint32>& windows) override;
    // The application's global shortcuts: pressing them is not typing.
    void setExcludedKeys(const QList<KeyCombination>& keys);
    bool isTracking() const { return m_isTracking; }

    QList<std::pair<CursorType, QImage>> allCursorImages() const override;
    QHash<CursorType, CursorInfo> cursorInfoCache() const override;

    std::vector<RecordedMouseEvent> mouseEvents() const;
    std::vector<RecordedKeyboardEvent> keyboardEvents() const;

    // Whether a point of the root window lies in the recorded region of the display.
    static bool isPointInRecordingArea(const CaptureConfiguration& capture, QPoint rootPosition);
    // A point of the root window in pixels of the recorded video.
    static QPointF convertToVideoPixels(const CaptureConfiguration& capture, QPoint rootPosition);
    // The event file's name of a pointer event: "leftMouseDown", "mouseMoved", ...; none for
    // keys and for the buttons the files leave out (middle, wheel, others).
    static std::optional<QString> mouseEventTypeName(const InputEvent& event);

    // The longest a record waits before it is written to the journal.
    static constexpr std::chrono::milliseconds journalDelay{100};

private:
    void dropOut(const Error& error);
    void handleEvent(const InputEvent& event);
    void handlePointerEvent(const InputEvent& event);
    void handleKeyboardEvent(const InputEvent& event);
    void locatePendingKeys();
    QPointF typingPosition();
    CursorType currentCursorType();
    bool isOfExcludedGesture(const InputEvent& event);
    void scheduleJournalWrite();
    void writeJournal();

    const RecordingSession m_session;
    std::unique_ptr<InputEventSource> m_input;
    std::unique_ptr<ScreenCursorSource> m_cursors;
    CaretLocator m_caret;
    RecordingStateManager& m_states;
    std::atomic<bool> m_isTracking = false;

    // Touched by the tap's thread while tracking, by the caller's once stopped.
    std::optional<CursorShapeIdentifier> m_cursorShapes;
    std::optional<std::pair<quint32, CursorType>> m_lastCursor; // by the cursor's serial
    std::optional<RecordedMouseEvent> m_lastValidPosition;
    // The caret queue's, while tracking.
    bool m_caretFailureLogged = false;
    // InputButton bits of the buttons pressed at an excluded window and not yet released.
    quint32 m_excludedGestureButtons = 0;

    mutable std::mutex m_eventsMutex;
    std::vector<RecordedMouseEvent> m_mouseEvents;
    std::vector<RecordedKeyboardEvent> m_keyboardEvents;
    // Keys waiting for the caret look-up, in the order they came; a look-up is due while any wait.
    std::vector<RecordedKeyboardEvent> m_keysAwaitingCaret;

    std::unique_ptr<SerialQueue> m_caretQueue; // while tracking

    // The journal queue's, while tracking; the caller's once stopped.
    std::unique_ptr<SerialQueue> m_journalQueue;
    std::unique_ptr<InputEventJournal> m_journal;
    size_t m_journaledMouseEvents = 0;
    size_t m_journaledKeyboardEvents = 0;
    bool m_journalFailureLogged = false;
    std::atomic<bool> m_journalWriteDue = false;
};

} // namespace qv
