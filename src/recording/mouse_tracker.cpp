#include "recording/mouse_tracker.h"

#include "base/logging.h"
#include "base/serial_queue.h"
#include "platform/system/atspi_focused_text_source.h"
#include "platform/x11/x11_cursor_source.h"
#include "platform/x11/x11_input_tap.h"
#include "project/project_assets.h"
#include "project/video_config.h"
#include "recording/cursor_shape_names.h"
#include "recording/sc_context.h"

namespace qv {
namespace {

CursorImage toCursorImage(const ScreenCursor& cursor) {
    return {cursor.pixelData, cursor.image, QPointF(cursor.hotSpot), QSizeF(cursor.image.size())};
}

// Recorded-video pixels per screen pixel (the same along both axes up to rounding to even).
double videoScale(const CaptureConfiguration& capture) {
    return capture.sourceRect.height() > 0 ? double(capture.encodedSize.height()) / capture.sourceRect.height() : 1.0;
}

QString pointText(QPointF point) {
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

} // namespace

std::unique_ptr<MouseTracker> MouseTracker::create(const RecordingSession& session) {
    std::unique_ptr<ScreenCursorSource> cursors;
    if (auto opened = X11CursorSource::open(session.xDisplay))
        cursors = std::move(*opened);
    else
        QV_LOG_WARNING("Cursor shapes are not recorded: {}", opened.error().message);
    return std::make_unique<MouseTracker>(session, std::make_unique<X11InputTap>(session.xDisplay), std::move(cursors),
                                          AtspiFocusedTextSource::shared());
}

MouseTracker::MouseTracker(RecordingSession session, std::unique_ptr<InputEventSource> input,
                           std::unique_ptr<ScreenCursorSource> cursors, FocusedTextSource* focusedText,
                           RecordingStateManager& states)
    : m_session(std::move(session)), m_input(std::move(input)), m_cursors(std::move(cursors)), m_caret(focusedText),
      m_states(states) {}

MouseTracker::~MouseTracker() {
    m_input->stop();
    m_caretQueue.reset();
    m_journalQueue.reset();
}

void MouseTracker::startTracking() {
    if (m_isTracking)
        return;
    m_states.setState(SourceState::preparing(), RecordingSource::mouse);
    if (m_session.capture.sourceRect.isEmpty() || m_session.capture.encodedSize.isEmpty()) {
        dropOut(recordError(RecordError::setupFailed, QStringLiteral("the recorded region is unknown")));
        return;
    }

    std::vector<CursorShapeIdentifier::StandardCursor> standard;
    for (const StandardCursorNames& shape : standardCursorNames()) {
        std::optional<ScreenCursor> image = m_cursors ? m_cursors->themeCursor(shape.names) : std::nullopt;
        standard.push_back({CursorType(shape.kind), image ? std::optional(toCursorImage(*image)) : std::nullopt});
    }
    // X cursor images are drawn at the user's cursor size already: no further multiplier.
    const double scale = videoScale(m_session.capture);
    m_cursorShapes.emplace(std::move(standard), scale, scale, [] { return 1.0; });

    m_journalQueue = std::make_unique<SerialQueue>("MouseTracker.journal");
    m_caretQueue = std::make_unique<SerialQueue>("MouseTracker.caret");
    if (!m_session.projectDirectory.isEmpty()) {
        m_journalQueue->async([this] {
            auto journal = InputEventJournal::create(m_session.projectDirectory);
            if (journal)
                m_journal = std::move(*journal);
            else
                QV_LOG_WARNING("The events are not journalled: {}", journal.error().description());
        });
    }
    const Status started = m_input->start([this](const InputEvent& event) { handleEvent(event); },
                                          [](const Error& error) {
                                              QV_LOG_ERROR("The input tap stopped: {}", error.message);
                                              SCContext::reportSourceFailure(RecordingSource::mouse, error);
                                          });
    if (!started) {
        QV_LOG_ERROR("Failed to create event tap");
        m_caretQueue.reset();
        m_journalQueue.reset();
        if (m_journal)
            m_journal->remove();
        m_journal.reset();
        dropOut(recordError(RecordError::setupFailed, started.error().message));
        return;
    }
    m_isTracking = true;
    // The pointer's place now is the first event: a still mouse does not hold the start back.
    triggerSyntheticMouseEvent();
}

// The engine logs the failure and lists it among the recording's problems.
void MouseTracker::dropOut(const Error& error) {
    m_states.setState(SourceState::error(error), RecordingSource::mouse);
    SCContext::reportSourceFailure(RecordingSource::mouse, error);
}

Status MouseTracker::stopTracking() {
    if (!m_isTracking)
        return {};
    m_input->stop();
    m_caretQueue.reset(); // the keys still waiting get their caret
    m_journalQueue.reset(); // writes what is still due
    m_isTracking = false;

    Status result;
    const QString& folder = m_session.projectDirectory;
    if (!folder.isEmpty()) {
        // The space it held is for these files: a disk the video filled still takes them.
        if (m_journal)
            m_journal->releaseReserve();
        const Status mouse = saveMouseEvents(folder, mouseEvents());
        const Status keyboard = saveKeyboardEvents(folder, keyboardEvents());
        const Status cursors = saveCursorImages(folder, *this);
        if (cursors)
            QV_LOG_INFO("Saved cursor images successfully");
        else
            QV_LOG_ERROR("Failed to save cursor images: {}", cursors.error().description());
        for (const Status& status : {mouse, keyboard, cursors})
            if (!status && result)
                result = status;
        if (mouse && keyboard && m_journal)
            m_journal->remove();
    }
    m_journal.reset();
    m_states.setState(SourceState::notStarted(), RecordingSource::mouse);
    return result;
}

void MouseTracker::triggerSyntheticMouseEvent() {
    if (m_isTracking)
        m_input->deliverPointerSnapshot();
}

void MouseTracker::setExcludedWindows(const QList<quint32>& windows) {
    m_input->setExcludedWindows(windows);
}

void MouseTracker::setExcludedKeys(const QList<KeyCombination>& keys) {
    m_input->setExcludedKeys(keys);
}

void MouseTracker::handleEvent(const InputEvent& event) {
    if (event.type == InputEventType::keyPressed || event.type == InputEventType::keyReleased)
        handleKeyboardEvent(event);
    else
        handlePointerEvent(event);
}

std::optional<QString> MouseTracker::mouseEventTypeName(const InputEvent& event) {
    switch (event.type) {
    case InputEventType::pointerMoved:
        if (event.heldButtons & InputButton::left)
            return QStringLiteral("leftMouseDragged");
        if (event.heldButtons & InputButton::right)
            return QStringLiteral("rightMouseDragged");
        if (event.heldButtons & (InputButton::middle | InputButton::other))
            return QStringLiteral("otherMouseDragged");
        return QStringLiteral("mouseMoved");
    case InputEventType::buttonPressed:
        if (event.button == 1)
            return QStringLiteral("leftMouseDown");
        if (event.button == 3)
            return QStringLiteral("rightMouseDown");
        return std::nullopt;
    case InputEventType::buttonReleased:
        if (event.button == 1)
            return QStringLiteral("leftMouseUp");
        if (event.button == 3)
            return QStringLiteral("rightMouseUp");
        return std::nullopt;
    case InputEventType::keyPressed:
    case InputEventType::keyReleased:
        return std::nullopt;
    }
    return std::nullopt;
}

bool MouseTracker::isPointInRecordingArea(const CaptureConfiguration& capture, QPoint rootPosition) {
    const QPoint point = rootPosition - capture.display.geometry.topLeft();
    const QRect& area = capture.sourceRect;
    return point.x() >= area.left() && point.x() < area.left() + area.width() && point.y() >= area.top() &&
           point.y() < area.top() + area.height();
}

QPointF MouseTracker::convertToVideoPixels(const CaptureConfiguration& capture, QPoint rootPosition) {
    const QPoint point = rootPosition - capture.display.geometry.topLeft() - capture.sourceRect.topLeft();
    const QRect& area = capture.sourceRect;
    if (area.isEmpty())
        return {};
    return QPointF(point.x() * double(capture.encodedSize.width()) / area.width(),
                   point.y() * double(capture.encodedSize.height()) / area.height());
}

// Follows the presses at excluded windows: true for such a press and for the release that ends
// it, which are left out.
bool MouseTracker::isOfExcludedGesture(const InputEvent& event) {
    const quint32 bit = InputButton::ofButton(event.button);
    if (event.type == InputEventType::buttonPressed && event.atExcludedWindow) {
        m_excludedGestureButtons |= bit;
        return true;
    }
    if (event.type == InputEventType::buttonReleased && (m_excludedGestureButtons & bit)) {
        m_excludedGestureButtons &= ~bit;
        return true;
    }
    return false;
}

void MouseTracker::handlePointerEvent(const InputEvent& input) {
    if (isOfExcludedGesture(input))
        return;
    // A drag that began at an excluded window is a plain move.
    InputEvent event = input;
    event.heldButtons &= ~m_excludedGestureButtons;
    const std::optional<QString> eventType = mouseEventTypeName(event);
    if (!eventType)
        return;
    if (event.synthetic)
        QV_LOG_INFO("Triggered synthetic mouseMoved event at position: {}", pointText(event.position));
    if (m_states.admit(RecordingSource::mouse, event.timestamp).action == SampleAdmission::Action::drop)
        return;
    // None while paused (and for an event from before the recording's start).
    const std::optional<double> time = SCContext::recordingSeconds(event.timestamp);

    if (!isPointInRecordingArea(m_session.capture, event.position)) {
        if (!m_lastValidPosition || !time)
            return;
        {
            std::lock_guard lock(m_eventsMutex);
            m_mouseEvents.push_back({*time, m_lastValidPosition->position, QStringLiteral("mouseMoved"),
                                     CursorType(CursorType::Kind::Arrow)});
        }
        scheduleJournalWrite();
        return;
    }
    // What an excluded window shows is not in the video, nor is its cursor shape.
    const CursorType cursor = event.atExcludedWindow ? CursorType(CursorType::Kind::Arrow) : currentCursorType();
    const RecordedMouseEvent record{time.value_or(0), convertToVideoPixels(m_session.capture, event.position),
                                    *eventType, cursor};
    size_t count = 0;
    {
        std::lock_guard lock(m_eventsMutex);
        if (time) {
            m_mouseEvents.push_back(record);
            m_lastValidPosition = record;
        }
        count = m_mouseEvents.size();
    }
    if (time)
        scheduleJournalWrite();
    if (count % 100 == 0)
        QV_LOG_INFO("Mouse events recorded: {}", count);
}

void MouseTracker::handleKeyboardEvent(const InputEvent& event) {
    // A modifier alone types nothing; it shows in the text of the key it changes.
    if (event.atExcludedWindow || event.modifierKey)
        return;
    const std::optional<SourceState> state = m_states.state(RecordingSource::mouse);
    if (!state || !state->is(SourceState::Kind::recording) || !m_states.recordingTime())
        return;
    const bool pressed = event.type == InputEventType::keyPressed;
    if (const std::optional<double> time = SCContext::recordingSeconds(event.timestamp)) {
        // The release is looked up too: typing moves the caret, so it stands elsewhere by then.
        bool lookUpDue = false;
        {
            std::lock_guard lock(m_eventsMutex);
            lookUpDue = m_keysAwaitingCaret.empty();
            m_keysAwaitingCaret.push_back({*time, qint64(event.keyCode), event.text.left(4), pressed, QPointF()});
        }
        if (lookUpDue)
            m_caretQueue->async([this] { locatePendingKeys(); });
    }
    // What was typed stays out of the logs: it may be a password.
    QV_LOG_INFO("Key event: isPressed: {}", pressed);
}

// One look-up for the keys that came before it started, so each key's caret is read after the
// key; the keys that come meanwhile share the next.
void MouseTracker::locatePendingKeys() {
    size_t waiting = 0;
    {
        std::lock_guard lock(m_eventsMutex);
        waiting = m_keysAwaitingCaret.size();
    }
    while (waiting > 0) {
        const QPointF position = typingPosition();
        std::lock_guard lock(m_eventsMutex);
        const auto located = m_keysAwaitingCaret.begin() + qsizetype(waiting);
        for (auto key = m_keysAwaitingCaret.begin(); key != located; ++key) {
            key->position = position;
            m_keyboardEvents.push_back(*key);
        }
        m_keysAwaitingCaret.erase(m_keysAwaitingCaret.begin(), located);
        waiting = m_keysAwaitingCaret.size();
    }
    scheduleJournalWrite();
}

QPointF MouseTracker::typingPosition() {
    const std::optional<QPointF> position = m_caret.currentElementPosition();
    if (position)
        QV_LOG_INFO("Element position: x = {}, y = {}", position->x(), position->y());
    else if (!std::exchange(m_caretFailureLogged, true)) // without accessibility every key fails alike
        QV_LOG_ERROR("Failed to retrieve position.");
    return position.value_or(QPointF());
}

CursorType MouseTracker::currentCursorType() {
    const std::optional<ScreenCursor> cursor = m_cursors ? m_cursors->currentCursor() : std::nullopt;
    if (!cursor || !m_cursorShapes)
        return CursorType::Kind::Arrow;
    if (m_lastCursor && m_lastCursor->first == cursor->serial)
        return m_lastCursor->second;
    const std::optional<CursorType> named = standardCursorType(cursor->name);
    const CursorType type = named ? *named : m_cursorShapes->currentCursorType(toCursorImage(*cursor));
    m_lastCursor = {cursor->serial, type};
    return type;
}

QList<std::pair<CursorType, QImage>> MouseTracker::allCursorImages() const {
    QList<std::pair<CursorType, QImage>> images;
    if (!m_cursorShapes)
        return images;
    const QHash<CursorType, QImage> all = m_cursorShapes->allCursorImages();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        images.append({it.key(), it.value()});
    return images;
}

QHash<CursorType, CursorInfo> MouseTracker::cursorInfoCache() const {
    return m_cursorShapes ? m_cursorShapes->cursorInfoCache() : QHash<CursorType, CursorInfo>();
}

std::vector<RecordedMouseEvent> MouseTracker::mouseEvents() const {
    std::lock_guard lock(m_eventsMutex);
    return m_mouseEvents;
}

std::vector<RecordedKeyboardEvent> MouseTracker::keyboardEvents() const {
    std::lock_guard lock(m_eventsMutex);
    return m_keyboardEvents;
}

// One write for the records of journalDelay: the events' thread only sets it going.
void MouseTracker::scheduleJournalWrite() {
    if (m_journalWriteDue.exchange(true))
        return;
    m_journalQueue->asyncAfter(journalDelay, [this] {
        m_journalWriteDue = false;
        writeJournal();
    });
}

void MouseTracker::writeJournal() {
    if (!m_journal)
        return;
    std::vector<RecordedMouseEvent> mouse;
    std::vector<RecordedKeyboardEvent> keyboard;
    {
        std::lock_guard lock(m_eventsMutex);
        mouse.assign(m_mouseEvents.begin() + qsizetype(m_journaledMouseEvents), m_mouseEvents.end());
        keyboard.assign(m_keyboardEvents.begin() + qsizetype(m_journaledKeyboardEvents), m_keyboardEvents.end());
    }
    m_journaledMouseEvents += mouse.size();
    m_journaledKeyboardEvents += keyboard.size();
    // The files written at the stop do not depend on it: a failure costs only what a kill would.
    if (const Status written = m_journal->append(mouse, keyboard); !written && !std::exchange(m_journalFailureLogged, true))
        QV_LOG_WARNING("Failed to journal the events: {}", written.error().description());
}

} // namespace qv
