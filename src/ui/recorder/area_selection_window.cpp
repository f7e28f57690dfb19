#include "ui/recorder/area_selection_window.h"

#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "platform/x11/x11_compositing.h"
#include "project/localized_text.h"
#include "recording/capture_configuration.h"
#include "recording/record_engine.h"
#include "shell/window_manager.h"
#include "shell/x11_window_hints.h"
#include "ui/common/hex_color.h"
#include "ui/recorder/area_control_bar.h"
#include "ui/recorder/recording_starter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cmath>

namespace qv {

namespace {

const QString savedAreaKey = QStringLiteral("savedArea");

std::optional<QRectF>& lastSelectedArea() {
    static std::optional<QRectF> area;
    return area;
}

QString& lastSelectedAreaDisplay() {
    static QString display;
    return display;
}

Qt::CursorShape handleCursor(AreaResizeHandle handle) {
    switch (handle) {
    case AreaResizeHandle::topLeft:
    case AreaResizeHandle::topRight:
    case AreaResizeHandle::bottomRight:
    case AreaResizeHandle::bottomLeft: return Qt::CrossCursor;
    case AreaResizeHandle::top:
    case AreaResizeHandle::bottom: return Qt::SizeVerCursor;
    case AreaResizeHandle::right:
    case AreaResizeHandle::left: return Qt::SizeHorCursor;
    case AreaResizeHandle::none: break;
    }
    return Qt::ArrowCursor;
}

} // namespace

AreaSelectionWindow::AreaSelectionWindow(QScreen* screen, QSizeF initialSize, bool translucent)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_screen(screen),
      m_translucent(translucent),
      m_initialSize(initialSize) {
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    if (translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // Without compositing the window shows its own picture of the display, dimmed.
        m_background = screen->grabWindow(0);
    }
    setScreen(screen);
    setGeometry(screen->geometry());
    retranslate();

    m_controlBar = new AreaControlBar(int(initialSize.width()), int(initialSize.height()));
    m_controlBar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_controlBar->setAttribute(Qt::WA_DeleteOnClose);
    // The keyboard starts in the selection, whatever the screen (a manager would hand it to the bar
    // where the bar comes after the selection took it); Tab takes it to the bar.
    m_controlBar->setAttribute(Qt::WA_ShowWithoutActivating);
    m_controlBar->setScreen(screen);
    if (translucent)
        m_controlBar->castShadow();
    m_controlBar->onResize = [this](int width, int height, std::optional<double> ratio) { resizeSelection(width, height, ratio); };
    m_controlBar->onRecord = [this] { record(); };
    m_controlBar->onClose = [this] { dismiss(); };

    // The rectangle: centred, then the display's remembered one when there is one, on the display
    // as it is now (it may have been remembered at a larger resolution).
    const QSizeF view = bounds();
    QRectF selection((view.width() - initialSize.width()) / 2, (view.height() - initialSize.height()) / 2,
                     initialSize.width(), initialSize.height());
    if (const std::optional<QRectF> saved = savedArea(screen->name()))
        selection = *saved;
    setSelection(AreaGeometry::keptWithin(selection, view));

    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(NotificationName::recordingStarted, this, [this](const Notification&) { m_allowCursorChange = false; });
    center.addObserver(NotificationName::recordingStopProcessing, this, [this](const Notification&) { m_allowCursorChange = true; });
    center.addObserver(NotificationName::recordingCanceled, this, [this](const Notification&) { m_allowCursorChange = true; });
    // Nothing to grab or resize while a recording runs or waits to start.
    connect(&RecordEngine::shared(), &RecordEngine::stateChanged, this, [this] {
        if (!mayChange())
            unsetCursor();
    });
    // Escape is heard in every window of the application, not only while this one has the keyboard.
    qApp->installEventFilter(this);
}

AreaSelectionWindow::~AreaSelectionWindow() {
    qApp->removeEventFilter(this);
    if (m_controlBar)
        WindowManager::shared().closeWindow(WindowRegistry::areaSelectorPanel);
    if (m_controlBar)
        m_controlBar->close();
}

std::optional<QRectF> AreaSelectionWindow::selectedArea() {
    return lastSelectedArea();
}

QString AreaSelectionWindow::selectedAreaDisplay() {
    return lastSelectedAreaDisplay();
}

QSizeF AreaSelectionWindow::bounds() const {
    return QSizeF(m_screen->geometry().size());
}

QPointF AreaSelectionWindow::toSelectionSpace(QPointF widgetPoint) const {
    return AreaGeometry::fromTopLeft(widgetPoint, bounds().height());
}

std::optional<double> AreaSelectionWindow::lockedRatio() const {
    return m_controlBar ? widthToHeight(m_controlBar->selectedRatio()) : std::nullopt;
}

double AreaSelectionWindow::recordableEdge() const {
    return std::ceil(minimumRecordedEdge / m_screen->devicePixelRatio());
}

void AreaSelectionWindow::setSelection(const QRectF& selection) {
    m_selection = selection;
    lastSelectedArea() = selection;
    lastSelectedAreaDisplay() = m_screen->name();
    if (m_controlBar)
        m_controlBar->updateSize(int(selection.width()), int(selection.height()));
    updateControlBarPosition();
    update();
}

QPoint AreaSelectionWindow::controlBarPosition() const {
    if (!m_selection || !m_controlBar)
        return {};
    // The bar stays on the selection's own display, inside its available area; y-up there.
    const QRect screen = m_screen->geometry();
    const double height = screen.height();
    const QRectF visible = AreaGeometry::fromTopLeft(QRectF(m_screen->availableGeometry().translated(-screen.topLeft())), height);
    const QSizeF bar(AreaControlBar::barWidth, AreaControlBar::barHeight);
    const QPointF origin = AreaGeometry::barOrigin(*m_selection, bar, visible);
    const QPointF topLeft = AreaGeometry::toTopLeft(QRectF(origin, bar), height).topLeft();
    // The window reaches beyond the bar by the room for its shadow.
    const int margin = m_controlBar->shadowMargin();
    return screen.topLeft() + QPoint(int(std::lround(topLeft.x())), int(std::lround(topLeft.y()))) - QPoint(margin, margin);
}

void AreaSelectionWindow::updateControlBarPosition() {
    if (m_controlBar)
        m_controlBar->move(controlBarPosition());
}

bool AreaSelectionWindow::mayChange() {
    return RecordEngine::shared().state() == RecordEngine::State::idle;
}

void AreaSelectionWindow::resizeSelection(int width, int height, std::optional<double> ratio) {
    if (!m_selection || !mayChange())
        return;
    // A typed size under what the recording takes is taken at that least size.
    const QSizeF size = AreaGeometry::atLeast(
        AreaGeometry::fittedSize(m_selection->topLeft(), QSizeF(width, height), bounds(), ratio), recordableEdge(), ratio);
    setSelection(QRectF(m_selection->topLeft(), size));
}

std::optional<QRectF> AreaSelectionWindow::savedArea(const QString& displayName) {
    const QVariant stored = UserDefaults::value(savedAreaKey);
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap all = stored.toMap();
    const QVariant entry = all.value(displayName);
    if (entry.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap area = entry.toMap();
    double values[4];
    const char* keys[4] = {"x", "y", "width", "height"};
    for (int index = 0; index < 4; ++index) {
        bool ok = false;
        values[index] = area.value(QString::fromLatin1(keys[index])).toDouble(&ok);
        if (!ok || !std::isfinite(values[index]))
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRectF(values[0], values[1], values[2], values[3]);
}

void AreaSelectionWindow::saveArea(const QString& displayName, const QRectF& area) {
    const QVariant stored = UserDefaults::value(savedAreaKey);
    QVariantMap all = stored.typeId() == QMetaType::QVariantMap ? stored.toMap() : QVariantMap{};
    all.insert(displayName, QVariantMap{{QStringLiteral("x"), area.x()},
                                        {QStringLiteral("y"), area.y()},
                                        {QStringLiteral("width"), area.width()},
                                        {QStringLiteral("height"), area.height()}});
    UserDefaults::setValue(savedAreaKey, all);
}

// The window's name, as a screen reader tells it.
void AreaSelectionWindow::retranslate() {
    setAccessibleName(localizedText("area_selection_window"));
}

void AreaSelectionWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void AreaSelectionWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Another workspace would leave the dimming, the border and the bar behind; another display
    // would show a frozen picture of this one, outlined where nothing is recorded.
    setOnAllWorkspaces(this);
    setFixedInPlace(this);
    // The registry keeps the bar above the selection (see showControlBar()).
    if (m_controlBar && !m_controlBar->isVisible()) {
        WindowManager::shared().registerWindow(m_controlBar, WindowRegistry::areaSelectorPanel);
        updateControlBarPosition();
    }
    raiseControlBar();
    activateWindow();
    setFocus();
}

void AreaSelectionWindow::showControlBar() {
    if (!m_controlBar || m_controlBar->isVisible() || m_recording)
        return;
    // Shown once the selection is on screen: a window manager keeps the bar above the selection,
    // also in its full-screen layer, only when it already manages the selection as the bar comes.
    setOnAllWorkspaces(m_controlBar);
    // The bar stands by the rectangle, where it moves with it.
    setFixedInPlace(m_controlBar);
    m_controlBar->show();
    m_controlBar->raise();
}

// The selection has no controls of its own: Tab hands the keyboard to the bar, where every choice
// of the selection is made by keys. Escape still closes the selection from there.
bool AreaSelectionWindow::focusNextPrevChild(bool) {
    if (!m_controlBar || !m_controlBar->isVisible())
        return false;
    m_controlBar->activateWindow();
    return true;
}

void AreaSelectionWindow::raiseControlBar() {
    raise();
    if (m_controlBar)
        m_controlBar->raise();
}

void AreaSelectionWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    keepOnDisplay();
    updateControlBarPosition();
}

void AreaSelectionWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    keepOnDisplay();
}

// A window manager that moves the window anyway (taking no hint, or before it read it) is
// answered by putting it back over its display, once it has finished with it.
void AreaSelectionWindow::keepOnDisplay() {
    if (!isVisible() || geometry() == m_screen->geometry() || m_returnQueued)
        return;
    m_returnQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_returnQueued = false;
        if (geometry() == m_screen->geometry())
            return;
        if (QWindow* handle = windowHandle())
            handle->setScreen(m_screen);
        setGeometry(m_screen->geometry());
    });
}

void AreaSelectionWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_translucent) {
        painter.drawPixmap(rect(), m_background);
    } else {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_selection) {
        painter.fillRect(rect(), QColor(0, 0, 0, 128));
        return;
    }
    const QRectF selection = AreaGeometry::toTopLeft(*m_selection, bounds().height());
    QPainterPath dim;
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(QRectF(rect()));
    dim.addRect(selection);
    painter.fillPath(dim, QColor(0, 0, 0, 128));
    QPen border(AppColor::appAccent(), 2);
    border.setDashPattern({2, 2}); // 4 on, 4 off at width 2
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    // While recording the border stays just outside the recorded area.
    painter.drawRect(m_recording ? selection.adjusted(-1, -1, 1, 1) : selection);
    if (m_recording)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::appAccent());
    for (AreaResizeHandle handle : AreaGeometry::handles()) {
        const QPointF point = AreaGeometry::fromTopLeft(AreaGeometry::handlePoint(*m_selection, handle), bounds().height());
        painter.drawEllipse(point, AreaGeometry::handleSize / 2, AreaGeometry::handleSize / 2);
    }
}

void AreaSelectionWindow::updateCursor(QPointF point) {
    if (!m_allowCursorChange)
        return;
    if (!mayChange())
        unsetCursor();
    else if (m_selection && m_selection->contains(point))
        setCursor(Qt::OpenHandCursor);
    else
        setCursor(handleCursor(AreaGeometry::handleAt(m_selection, point)));
}

void AreaSelectionWindow::mousePressEvent(QMouseEvent* event) {
    // A start waiting for the storage answer records the area outlined now.
    if (event->button() != Qt::LeftButton || !mayChange())
        return;
    const QPointF point = toSelectionSpace(event->position());
    m_initialLocation = point;
    m_lastMouseLocation = point;
    m_activeHandle = AreaGeometry::handleAt(m_selection, point);
    m_dragging = m_selection && m_selection->contains(point);
}

void AreaSelectionWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPointF point = toSelectionSpace(event->position());
    if (!(event->buttons() & Qt::LeftButton)) {
        updateCursor(point);
        return;
    }
    if (!m_initialLocation || !mayChange())
        return;
    // A gesture that began on the bar is the bar's (both positions global, y down).
    if (m_controlBar && m_controlBar->isVisible()) {
        const QPointF start = mapToGlobal(AreaGeometry::fromTopLeft(*m_initialLocation, bounds().height()));
        if (m_controlBar->frameGeometry().contains(start.toPoint()))
            return;
    }
    if (m_activeHandle != AreaResizeHandle::none) {
        // The recording is of this display only: the handles stay on it, so that the bar's size,
        // the frame and the recorded picture are the same.
        const QPointF delta = m_lastMouseLocation ? point - *m_lastMouseLocation : QPointF();
        const AreaGeometry::BoundedResize step = AreaGeometry::resizedWithin(
            m_selection.value_or(QRectF()), m_activeHandle, delta, lockedRatio(), recordableEdge(), bounds());
        setSelection(step.selection);
        m_lastMouseLocation = point - (delta - step.taken);
    } else if (m_dragging && m_selection) {
        setSelection(AreaGeometry::moved(*m_selection, point - *m_initialLocation, bounds()));
        m_initialLocation = point;
    } else {
        setSelection(AreaGeometry::drawn(*m_initialLocation, point, lockedRatio(), bounds(), recordableEdge()));
    }
}

void AreaSelectionWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_initialLocation.reset();
    m_activeHandle = AreaResizeHandle::none;
    m_dragging = false;
    if (m_selection)
        saveArea(m_screen->name(), *m_selection);
}

bool AreaSelectionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed())
        showControlBar();
    // The bar moved by a window manager goes back beside the rectangle.
    if (event->type() == QEvent::Move && m_controlBar && watched == m_controlBar.data() && m_controlBar->isVisible() &&
        m_controlBar->pos() != controlBarPosition())
        QTimer::singleShot(0, this, [this] { updateControlBarPosition(); });
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // An open dialog or menu keeps its own Escape.
    if (key->key() != Qt::Key_Escape || key->isAutoRepeat() || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return false;
    // A window opened during the recording (the launcher, the settings, an editor) changes nothing
    // of it, its outline included: the key is that window's.
    if (RecordEngine::shared().state() != RecordEngine::State::idle)
        return false;
    dismiss();
    return true;
}

void AreaSelectionWindow::dismiss() {
    qApp->removeEventFilter(this);
    WindowManager& windows = WindowManager::shared();
    windows.closeWindow(WindowRegistry::areaSelectorPanel);
    windows.closeWindow(WindowRegistry::areaSelection);
    // While a recording runs, or its start waits for an answer, it needs the flag (its camera
    // preview stays when the launcher closes); otherwise nothing is about to be recorded.
    if (RecordEngine::shared().state() == RecordEngine::State::idle)
        windows.setAboutToRecord(false);
    RecordingStarter::showLauncherOrPermissionWindow();
}

void AreaSelectionWindow::record() {
    if (!m_selection)
        return;
    // The recorded display is the selection's own, and the area what of it lies on it.
    const std::optional<QRectF> area = AreaGeometry::recordedArea(*m_selection, bounds());
    if (!area)
        return;
    const RecordingConfig config = RecordingStarter::configForDevices(m_screen->name(), StreamType::Area, area);
    QPointer<AreaSelectionWindow> self(this);
    RecordingStarter::shared().start(config, [self](bool started) {
        if (!started || !self)
            return;
        self->unsetCursor();
        WindowManager::shared().closeWindow(WindowRegistry::areaSelectorPanel);
        self->passMouseThrough();
    });
}

void AreaSelectionWindow::passMouseThrough() {
    m_allowCursorChange = false;
    m_recording = true;
    // The recorded area is cut out of the window: the capture sees the live display there, not
    // this window's picture of it, its tint or its handles.
    if (m_selection)
        if (const std::optional<QRectF> area = AreaGeometry::recordedArea(*m_selection, bounds()))
            setMask(QRegion(rect()).subtracted(QRegion(AreaGeometry::toTopLeft(*area, bounds().height()).toRect())));
    update();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (QWindow* handle = windowHandle())
        handle->setFlag(Qt::WindowTransparentForInput, true);
    // Qt wrote the window manager's hints anew with the flag.
    setFixedInPlace(this);
}

AreaSelectionWindow* showAreaSelection(QScreen* screen, QSizeF initialSize) {
    if (!screen)
        return nullptr;
    WindowManager& windows = WindowManager::shared();
    windows.closeWindow(WindowRegistry::areaSelection);
    auto* window = new AreaSelectionWindow(screen, initialSize, isCompositingManagerRunning());
    windows.registerWindow(window, WindowRegistry::areaSelection);
    window->show();
    window->raiseControlBar();
    return window;
}

} // namespace qv
