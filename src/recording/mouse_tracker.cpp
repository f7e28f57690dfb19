#include "recording/mouse_tracker.h"

#include "base/atomic_file.h"
#include "base/logging.h"
#include "base/serial_queue.h"
#include "platform/system/atspi_focused_text_source.h"
#include "platform/x11/x11_cursor_source.h"
#include "platform/x11/x11_input_tap.h"
#include "project/project_assets.h"
#include "project/video_config.h"
#include "recording/cursor_shape_names.h"
#include "recording/sc_context.h"

#include <QDir>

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
    m_flushing = false;
    m_flushQueue.reset();
    m_input->stop();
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

    const Status started = m_input->start([this](const InputEvent& event) { handleEvent(event); },
                                          [](const Error& error) {
                                              QV_LOG_ERROR("The input tap stopped: {}", error.message);
                                              SCContext::reportSourceFailure(RecordingSource::mouse, error);
                                          });
    if (!started) {
        QV_LOG_ERROR("Failed to create event tap");
        dropOut(recordError(RecordError::setupFailed, started.error().message));
        return;
    }
    m_isTracking = true;
    // The pointer's place now is the first event: a still mouse does not hold the start back.
    triggerSyntheticMouseEvent();
    m_flushing = true;
    m_flushQueue = std::make_unique<SerialQueue>("MouseTracker.flush");
    scheduleFlush();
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
    m_flushing = false;
    m_flushQueue.reset();
    m_isTracking = false;

    Status result;
    const QString& folder = m_session.projectDirectory;
    if (!folder.isEmpty()) {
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
    }
    m_states.setState(SourceState::notStarted(), RecordingSource::mouse);
    return result;
}

void MouseTracker::triggerSyntheticMouseEvent() {
    if (m_isTracking)
        m_input->deliverPointerSnapshot();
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

void MouseTracker::handlePointerEvent(const InputEvent& event) {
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
        std::lock_guard lock(m_eventsMutex);
        m_mouseEvents.push_back({*time, m_lastValidPosition->position, QStringLiteral("mouseMoved"),
                                 CursorType(CursorType::Kind::Arrow)});
        return;
    }
    const RecordedMouseEvent record{time.value_or(0), convertToVideoPixels(m_session.capture, event.position),
                                    *eventType, currentCursorType()};
    size_t count = 0;
    {
        std::lock_guard lock(m_eventsMutex);
        if (time) {
            m_mouseEvents.push_back(record);
            m_lastValidPosition = record;
        }
        count = m_mouseEvents.size();
    }
    if (count % 100 == 0)
        QV_LOG_INFO("Mouse events recorded: {}", count);
}

void MouseTracker::handleKeyboardEvent(const InputEvent& event) {
    const std::optional<SourceState> state = m_states.state(RecordingSource::mouse);
    if (!state || !state->is(SourceState::Kind::recording) || !m_states.recordingTime())
        return;
    const bool pressed = event.type == InputEventType::keyPressed;
    if (const std::optional<double> time = SCContext::recordingSeconds(event.timestamp)) {
        // The release is looked up too: typing moves the caret, so it stands elsewhere by then.
        const QPointF position = typingPosition();
        std::lock_guard lock(m_eventsMutex);
        m_keyboardEvents.push_back({*time, qint64(event.keyCode), event.text.left(4), pressed, position});
    }
    // What was typed stays out of the logs: it may be a password.
    QV_LOG_INFO("Key event: isPressed: {}", pressed);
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

void MouseTracker::scheduleFlush() {
    m_flushQueue->asyncAfter(flushInterval, [this] {
        if (!m_flushing)
            return;
        flush();
        scheduleFlush();
    });
}

// Writes what has been recorded so far, so a recording killed before its stop keeps its events.
void MouseTracker::flush() {
    std::vector<RecordedMouseEvent> mouse;
    std::vector<RecordedKeyboardEvent> keyboard;
    {
        std::lock_guard lock(m_eventsMutex);
        if (m_mouseEvents.size() == m_flushedMouseEvents && m_keyboardEvents.size() == m_flushedKeyboardEvents)
            return;
        mouse = m_mouseEvents;
        keyboard = m_keyboardEvents;
        m_flushedMouseEvents = mouse.size();
        m_flushedKeyboardEvents = keyboard.size();
    }
    const QDir folder(m_session.projectDirectory);
    for (const Status& status : {writeFileAtomically(folder.filePath(RecordedFileName::mouseData), encodeMouseEvents(mouse)),
                                 writeFileAtomically(folder.filePath(RecordedFileName::keyboardData),
                                                     encodeKeyboardEvents(keyboard))})
        if (!status)
            QV_LOG_WARNING("Failed to save the events recorded so far: {}", status.error().description());
}

} // namespace qv
