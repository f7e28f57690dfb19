#include "ui/editor/editor_overlays.h"

#include "project/localized_text.h"
#include "ui/common/busy_indicator.h"
#include "ui/common/hex_color.h"
#include "ui/common/plain_text.h"
#include "ui/common/text_styles.h"
#include "ui/common/named_colors.h"
#include "ui/editor/file_operation_failure_text.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

LoadingOverlay::LoadingOverlay(QWidget* parent)
    : QWidget(parent), m_indicator(new BusyIndicator(qRound(1.25 * BusyIndicator::regularSide), this)),
      m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("loadingOverlay"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(18);
    layout->addStretch();
    m_indicator->setColor(AppColor::appAccent());
    layout->addWidget(m_indicator, 0, Qt::AlignCenter);
    m_text->setFont(textStyleFont(TextStyle::Headline));
    setTextColor(*m_text, NamedColor::secondaryText());
    layout->addWidget(m_text, 0, Qt::AlignCenter);
    layout->addStretch();
    retranslate();
}

void LoadingOverlay::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LoadingOverlay::retranslate() {
    m_text->setText(localizedText("loading_project_workspace"));
}

LoadFailureView::LoadFailureView(QWidget* parent)
    : QWidget(parent), m_message(plainTextLabel({}, this)), m_retry(new QPushButton(this)) {
    setObjectName(QStringLiteral("loadFailureView"));
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("loadFailurePanel"));
    panel->setStyleSheet(QStringLiteral("#loadFailurePanel { background: rgba(0,0,0,191); border-radius: 12px; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(12);
    m_message->setFont(textStyleFont(TextStyle::Headline));
    m_message->setStyleSheet(QStringLiteral("color: white;"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    // A wrapped label in a centred panel gets no height for its width: give it a width.
    m_message->setFixedWidth(360);
    m_retry->setStyleSheet(QStringLiteral("QPushButton { background: white; color: black; border-radius: 8px;"
                                          " padding: 8px 16px; }"));
    m_retry->setMinimumHeight(m_retry->fontMetrics().height() + 18);
    layout->addWidget(m_message);
    layout->addWidget(m_retry, 0, Qt::AlignCenter);
    outer->addStretch();
    outer->addWidget(panel, 0, Qt::AlignCenter);
    outer->addStretch();
    connect(m_retry, &QPushButton::clicked, this, &LoadFailureView::retryRequested);
    retranslate();
}

void LoadFailureView::setFailure(const SceneLoadError& failure) {
    m_failure = failure;
    retranslate();
}

QString LoadFailureView::message() const {
    return m_message->text();
}

void LoadFailureView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 89));
}

void LoadFailureView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LoadFailureView::retranslate() {
    const bool memory = m_failure.reason == SceneLoadError::Reason::outOfMemory;
    const QString sentence = localizedText(memory ? "project_load_failed_memory" : "project_load_failed");
    m_message->setText(m_failure.detail.isEmpty()
                           ? sentence
                           : sentence + QLatin1Char('\n') + localizedFormat("failure_system_words", {localizedSystemReason(m_failure.detail)}));
    m_retry->setText(localizedText("retry"));
}

FileOperationOverlay::FileOperationOverlay(QWidget* parent)
    : QWidget(parent), m_indicator(new BusyIndicator(qRound(1.5 * BusyIndicator::regularSide))),
      m_message(plainTextLabel({}, this)), m_bar(new QProgressBar(this)) {
    setObjectName(QStringLiteral("fileOperationOverlay"));
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("fileOperationPanel"));
    panel->setStyleSheet(QStringLiteral("#fileOperationPanel { background: rgba(0,0,0,204); border-radius: 10px; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->setSpacing(16);
    layout->addWidget(m_indicator, 0, Qt::AlignCenter);
    m_message->setFont(textStyleFont(TextStyle::Headline));
    m_message->setStyleSheet(QStringLiteral("color: white;"));
    m_message->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_message);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedWidth(200);
    QPalette barPalette = m_bar->palette();
    barPalette.setColor(QPalette::Highlight, Qt::white);
    m_bar->setPalette(barPalette);
    layout->addWidget(m_bar, 0, Qt::AlignCenter);
    outer->addStretch();
    outer->addWidget(panel, 0, Qt::AlignCenter);
    outer->addStretch();
    // Follows the window's size, covering all of it.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
}

void FileOperationOverlay::setProgress(double fraction, const QString& message) {
    m_progress = fraction;
    m_bar->setValue(int(fraction * 1000));
    m_message->setText(message);
}

QString FileOperationOverlay::message() const {
    return m_message->text();
}

void FileOperationOverlay::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128));
}

bool FileOperationOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

} // namespace qv
