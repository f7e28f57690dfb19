#include "ui/library/watermark_drop_zone.h"

#include "project/localized_text.h"
#include "ui/common/busy_indicator.h"
#include "ui/common/motion_curves.h"
#include "ui/common/named_colors.h"
#include "ui/common/own_keys.h"
#include "ui/common/text_styles.h"
#include "ui/library/library_file_intake.h"
#include "ui/library/library_icons.h"

#include <QAccessibleWidget>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QtMath>

namespace qv {
namespace {

constexpr int symbolSide = 48;

// The zone is pressed as a button is, so it reads as one.
class DropZoneInterface : public QAccessibleWidget {
public:
    explicit DropZoneInterface(WatermarkDropZone* zone) : QAccessibleWidget(zone, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction())
            static_cast<WatermarkDropZone*>(widget())->press();
    }
};

QAccessibleInterface* dropZoneFactory(const QString&, QObject* object) {
    if (auto* zone = qobject_cast<WatermarkDropZone*>(object))
        return new DropZoneInterface(zone);
    return nullptr;
}

} // namespace

WatermarkDropZone::WatermarkDropZone(QWidget* parent)
    : QWidget(parent), m_icon(new QLabel), m_title(new QLabel), m_hint(new QLabel), m_error(new QLabel),
      m_busy(new BusyIndicator(qRound(1.2 * BusyIndicator::regularSide))), m_progress(new QProgressBar), m_percent(new QLabel) {
    static const bool readAsButton = [] {
        QAccessible::installFactory(dropZoneFactory);
        return true;
    }();
    Q_UNUSED(readAsButton);
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedHeight(200);
    auto* column = m_column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addStretch();
    for (QLabel* label : {m_icon, m_title, m_hint, m_error, m_percent}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    column->insertWidget(column->indexOf(m_title), m_busy, 0, Qt::AlignHCenter);
    column->insertWidget(column->indexOf(m_percent), m_progress, 0, Qt::AlignHCenter);
    column->addStretch();
    m_title->setFont(textStyleFont(TextStyle::Headline));
    for (QLabel* label : {m_hint, m_error, m_percent})
        label->setFont(textStyleFont(TextStyle::Caption));
    setTextColor(*m_error, NamedColor::red());
    m_error->setContentsMargins(0, 4, 0, 0);
    // The message names the user's files.
    m_error->setTextFormat(Qt::PlainText);
    m_progress->setFixedWidth(200);
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    // The symbol grows by a tenth under a drag without moving the texts.
    m_icon->setFixedHeight(qCeil(symbolSide * 1.1));
    m_highlightAnimation.setDuration(highlightMilliseconds);
    m_highlightAnimation.setEasingCurve(easeInOutCurve());
    connect(&m_highlightAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_highlight = value.toDouble();
        paintHighlight();
    });
    retranslate();
    refresh();
}

void WatermarkDropZone::setUploading(bool uploading, double progress) {
    m_uploading = uploading;
    m_uploadProgress = progress;
    setCursor(uploading ? Qt::ArrowCursor : Qt::PointingHandCursor);
    retranslate();
    refresh();
}

void WatermarkDropZone::setError(const QString& message) {
    m_error->setText(message);
    refresh();
}

void WatermarkDropZone::retranslate() {
    if (m_uploading) {
        m_title->setText(localizedText("uploading_watermarks"));
    } else {
        m_title->setText(localizedText("upload_watermark"));
        m_hint->setText(m_isDraggingOver ? localizedText("release_to_upload") : localizedText("drag_drop_watermark_hint"));
    }
    setAccessibleName(m_title->text());
    setAccessibleDescription(m_uploading ? QString() : m_hint->text());
}

void WatermarkDropZone::refresh() {
    // The upload's indicator, text and bar stand closer together than the idle symbol and texts.
    m_column->setSpacing(m_uploading ? 12 : 16);
    m_icon->setVisible(!m_uploading);
    m_hint->setVisible(!m_uploading);
    m_error->setVisible(!m_uploading && !m_error->text().isEmpty());
    m_busy->setVisible(m_uploading);
    m_progress->setVisible(m_uploading && m_uploadProgress > 0);
    m_progress->setValue(int(m_uploadProgress * 1000));
    m_percent->setVisible(m_uploading && m_uploadProgress > 0);
    m_percent->setText(QString::number(qint64(m_uploadProgress * 100)) + QLatin1Char('%'));
    paintHighlight();
}

void WatermarkDropZone::setDraggingOver(bool value) {
    if (m_isDraggingOver != value) {
        m_isDraggingOver = value;
        m_highlightAnimation.stop();
        m_highlightAnimation.setStartValue(m_highlight);
        m_highlightAnimation.setEndValue(value ? 1.0 : 0.0);
        m_highlightAnimation.start();
    }
    retranslate();
    refresh();
}

// The parts that ease with a drag: the symbol's size and colour, the texts' colours; the
// border and the wash follow in paintEvent.
void WatermarkDropZone::paintHighlight() {
    const QColor accent = AppColor::appAccent();
    const QColor secondary = NamedColor::secondaryText();
    if (!m_uploading)
        m_icon->setPixmap(librarySymbol(m_isDraggingOver ? QStringLiteral("photo_badge_plus_fill")
                                                         : QStringLiteral("photo_badge_plus"),
                                        mixedColor(secondary, accent, m_highlight),
                                        qRound(symbolSide * (1 + 0.1 * m_highlight)), devicePixelRatioF()));
    QPalette labels = palette();
    labels.setColor(QPalette::WindowText, mixedColor(NamedColor::primaryText(), accent, m_highlight));
    m_title->setPalette(labels);
    labels.setColor(QPalette::WindowText, mixedColor(secondary, accent, m_highlight));
    m_hint->setPalette(labels);
    labels.setColor(QPalette::WindowText, secondary);
    m_percent->setPalette(labels);
    update();
}

void WatermarkDropZone::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void WatermarkDropZone::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = AppColor::appAccent();
    const QRectF area = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(NamedColor::secondaryText(), 0.1));
    painter.drawRoundedRect(area, 8, 8);
    if (m_highlight > 0) {
        QColor wash = accent;
        wash.setAlphaF(0.08 * m_highlight);
        painter.setBrush(wash);
        painter.drawRoundedRect(area, 8, 8);
    }
    QPen border(m_uploading ? accent : mixedColor(withAlpha(NamedColor::gray(), 0.3), accent, m_highlight),
                m_uploading ? 2 : 2 + m_highlight);
    if (!m_isDraggingOver) {
        border.setStyle(Qt::CustomDashLine);
        border.setDashPattern({8 / border.widthF(), 4 / border.widthF()}); // in pen widths
    }
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area, 8, 8);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRoundedRect(area.adjusted(4, 4, -4, -4), 6, 6);
    }
}

void WatermarkDropZone::press() {
    if (!m_uploading)
        emit clicked();
}

void WatermarkDropZone::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        press();
}

bool WatermarkDropZone::answers(int key) const {
    return (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !m_uploading;
}

bool WatermarkDropZone::event(QEvent* event) {
    if (keepOwnKey(*this, event, [this](int key) { return answers(key); }))
        return true;
    return QWidget::event(event);
}

void WatermarkDropZone::keyPressEvent(QKeyEvent* event) {
    if (answers(event->key()))
        press();
    else
        QWidget::keyPressEvent(event);
}

void WatermarkDropZone::dragEnterEvent(QDragEnterEvent* event) {
    // While a batch is taken in the zone refuses drops, and says so before the drop: the
    // pointer shows that nothing would be taken.
    if (m_uploading || !LibraryFileIntake::acceptsDrag(*event->mimeData()))
        return event->ignore();
    event->acceptProposedAction();
    setDraggingOver(true);
}

void WatermarkDropZone::dragLeaveEvent(QDragLeaveEvent*) {
    setDraggingOver(false);
}

void WatermarkDropZone::dropEvent(QDropEvent* event) {
    setDraggingOver(false);
    if (m_uploading)
        return event->ignore();
    event->acceptProposedAction();
    emit dropped(LibraryFileIntake::fromDrop(*event->mimeData(), QStringLiteral("dropped-watermark-")));
}

} // namespace qv
