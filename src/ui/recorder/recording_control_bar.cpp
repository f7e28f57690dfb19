#include "ui/recorder/recording_control_bar.h"

#include "base/logging.h"
#include "project/localized_text.h"
#include "recording/record_engine.h"
#include "recording/recording_pause_state.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/recorder/bar_button.h"
#include "ui/recorder/elapsed_time_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {
constexpr int minimumBarHeight = 340;
} // namespace

RecordingControlBar::RecordingControlBar(const QString& initialTime, RecordEngine& engine, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_time(initialTime) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(50);

    m_stop = new BarButton(32, this);
    m_stop->setSymbol(QStringLiteral("stop.circle.fill"), NamedColor::red());
    m_pause = new BarButton(32, this);
    m_delete = new BarButton(24, this);
    m_delete->setSymbol(QStringLiteral("trash.fill"), QColor::fromRgbF(1, 1, 1, 0.9f));
    m_timeCaption = new QLabel(this);
    m_timeCaption->setAlignment(Qt::AlignHCenter);
    m_timeCaption->setStyleSheet(QStringLiteral("color: rgba(255,255,255,204);"));
    m_timeCaption->setFont(fixedSizeFont(10));
    m_timeView = new ElapsedTimeView(this);
    m_timeView->setTimeText(m_time);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(16);
    layout->addWidget(m_stop);
    layout->addWidget(m_pause);
    auto* timeBlock = new QVBoxLayout;
    timeBlock->setContentsMargins(0, 5, 0, 5);
    timeBlock->setSpacing(2);
    timeBlock->addWidget(m_timeCaption);
    timeBlock->addWidget(m_timeView);
    layout->addLayout(timeBlock);
    layout->addWidget(m_delete);
    layout->addStretch(1);

    connect(m_stop, &QAbstractButton::clicked, this, &RecordingControlBar::stop);
    connect(m_pause, &QAbstractButton::clicked, this, &RecordingControlBar::togglePause);
    connect(m_delete, &QAbstractButton::clicked, this, &RecordingControlBar::cancel);
    connect(&RecordingPauseState::shared(), &RecordingPauseState::isPausedChanged, this, &RecordingControlBar::updatePauseButton);
    connect(&m_engine, &RecordEngine::stateChanged, this, &RecordingControlBar::engineStateChanged);
    m_timer.setInterval(1000);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RecordingControlBar::tick);
    m_timer.start();
    retranslate();
    engineStateChanged();
}

QStringList RecordingControlBar::timePieces(const QString& text) {
    return text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString RecordingControlBar::unitLetter(const QString& label) {
    if (label == localizedText("hour"))
        return QStringLiteral("h");
    if (label == localizedText("minute"))
        return QStringLiteral("m");
    if (label == localizedText("second"))
        return QStringLiteral("s");
    return label.left(1);
}

void RecordingControlBar::tick() {
    m_time = m_engine.recordingDurationText();
    m_timeView->setTimeText(m_time);
}

void RecordingControlBar::stop() {
    m_stop->setLoading(true);
    m_engine.stopRecording();
    // A stop that did not begin (no recording runs, which is no error) lets the user try again.
    if (m_engine.state() != RecordEngine::State::stopping)
        m_stop->setLoading(false);
}

void RecordingControlBar::togglePause() {
    m_pause->setLoading(true);
    m_engine.togglePause();
    m_pause->setLoading(false);
}

void RecordingControlBar::cancel() {
    m_delete->setLoading(true);
    m_engine.cancelRecording();
    if (m_engine.state() != RecordEngine::State::cancelling)
        m_delete->setLoading(false);
}

void RecordingControlBar::engineStateChanged() {
    // A finished stop or cancel closes this bar; when the engine is back in any other state with
    // the bar still open, the command did not end the recording and may be tried again.
    const RecordEngine::State state = m_engine.state();
    if (isVisible() && state != RecordEngine::State::stopping && state != RecordEngine::State::cancelling) {
        if (m_stop->isLoading())
            QV_LOG_ERROR("Failed to stop recording: {}", "the recording did not stop");
        if (m_delete->isLoading())
            QV_LOG_ERROR("Failed to cancel recording: {}", "the recording was not cancelled");
        m_stop->setLoading(false);
        m_delete->setLoading(false);
    }
    // Until the storage warning is answered nothing records: the warning's own buttons decide.
    for (BarButton* button : {m_stop, m_pause, m_delete})
        if (!button->isLoading())
            button->setEnabled(state != RecordEngine::State::askingForStorage);
}

void RecordingControlBar::updatePauseButton() {
    const bool paused = RecordingPauseState::shared().isPaused();
    m_pause->setSymbol(paused ? QStringLiteral("play.circle.fill") : QStringLiteral("pause.circle.fill"), Qt::white);
    m_pause->setText(localizedText(paused ? "continue" : "pause"));
}

void RecordingControlBar::retranslate() {
    setWindowTitle(localizedText("recording_control"));
    m_stop->setText(localizedText("stop"));
    m_delete->setText(localizedText("delete"));
    m_timeCaption->setText(localizedText("time"));
    updatePauseButton();
    m_timeView->setTimeText(m_time);
    // At least its 340 points, taller where its texts' lines need more (a desktop's taller font,
    // a language's glyphs): squeezed, the layout would cut the time's last unit letter.
    setMinimumHeight(std::max(minimumBarHeight, layout()->totalMinimumSize().height()));
}

void RecordingControlBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void RecordingControlBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    painter.fillPath(path, Qt::black);
}

// Escape leaves the bar's buttons, the recording untouched: stopping or deleting is never a key
// press away without its own button, and the bar asks nothing before it deletes.
void RecordingControlBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (QWidget* focused = focusWidget())
            focused->clearFocus();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Moved by dragging its background, also while the storage question waits: the start records
// the display chosen for it, wherever the bar goes.
void RecordingControlBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void RecordingControlBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        window()->move(event->globalPosition().toPoint() - m_dragOffset);
}

} // namespace qv
