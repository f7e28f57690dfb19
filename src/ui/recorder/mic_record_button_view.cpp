#include "ui/recorder/mic_record_button_view.h"

#include "project/localized_text.h"
#include "ui/common/motion_curves.h"
#include "ui/common/named_colors.h"
#include "ui/common/soft_shadow.h"
#include "ui/common/text_styles.h"
#include "ui/recorder/recorder_icons.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <optional>

namespace qv {

namespace {

QString defaultSymbol(MicRecordButtonState state) {
    return state == MicRecordButtonState::muted || state == MicRecordButtonState::disabled ? QStringLiteral("mic.slash.fill")
                                                                                             : QStringLiteral("mic.fill");
}

QColor stateColor(MicRecordButtonState state) {
    switch (state) {
    case MicRecordButtonState::silent: return NamedColor::orange();
    case MicRecordButtonState::muted: return QColor::fromRgbF(1, 1, 1, 0.8f);
    case MicRecordButtonState::disabled: return NamedColor::secondaryText();
    case MicRecordButtonState::permissionDenied: return NamedColor::yellow();
    default: return Qt::white;
    }
}

const char* accessibilityKey(MicRecordButtonState state) {
    switch (state) {
    case MicRecordButtonState::idle: return "Record";
    case MicRecordButtonState::listening: return "Microphone listening";
    case MicRecordButtonState::recording: return "Recording";
    case MicRecordButtonState::silent: return "Microphone enabled but no input";
    case MicRecordButtonState::muted: return "Microphone muted";
    case MicRecordButtonState::disabled: return "Microphone disabled";
    case MicRecordButtonState::permissionDenied: return "Microphone permission denied";
    }
    return "";
}


} // namespace

MicRecordButtonView::Geometry MicRecordButtonView::geometry(const MicRecordButtonInputs& inputs, bool circular) {
    Geometry g;
    const double size = inputs.size;
    g.cornerRadius = circular ? size / 2 : inputs.cornerRadius;
    const bool live = inputs.state == MicRecordButtonState::listening || inputs.state == MicRecordButtonState::recording;
    g.fill = live ? std::clamp(inputs.level, 0.0, 1.0) : 0.0;
    g.waterHeight = g.fill * size;
    g.surfaceHeight = std::min(0.06 * size, 2.0);
    g.surfaceVisible = g.waterHeight > 2.0;
    g.glyphSize = 0.64 * size;
    g.warning = inputs.state == MicRecordButtonState::silent;
    g.badgeDiameter = std::min(0.34 * size, 16.0);
    g.badgeFontSize = std::min(0.28 * size, 12.0);
    g.symbolColor = inputs.tint.isValid() ? inputs.tint : stateColor(inputs.state);
    g.symbolName = inputs.symbolName.isEmpty() ? defaultSymbol(inputs.state) : inputs.symbolName;
    g.accessibilityKey = inputs.accessibilityKey.isEmpty() ? QString::fromLatin1(accessibilityKey(inputs.state))
                                                           : inputs.accessibilityKey;
    return g;
}

MicRecordButtonView::MicRecordButtonView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fillAnimation.setDuration(changeMilliseconds);
    m_fillAnimation.setEasingCurve(easeOutCurve());
    connect(&m_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shownFill = value.toDouble();
        update();
    });
    m_stateAnimation.setStartValue(0.0);
    m_stateAnimation.setEndValue(1.0);
    m_stateAnimation.setDuration(changeMilliseconds);
    m_stateAnimation.setEasingCurve(easeOutCurve());
    connect(&m_stateAnimation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_stateAnimation, &QVariantAnimation::finished, this, [this] {
        if (!geometry(m_inputs, m_circular).warning)
            m_breathAnimation.stop(); // the frame has faded out
    });
    // In and out again, eased each way, for as long as the frame shows.
    m_breathAnimation.setStartValue(0.0);
    m_breathAnimation.setEndValue(1.0);
    m_breathAnimation.setDuration(2 * breathMilliseconds);
    m_breathAnimation.setEasingCurve(easeInOutThereAndBackCurve());
    m_breathAnimation.setLoopCount(-1);
    connect(&m_breathAnimation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_before = geometry(m_inputs, m_circular);
    setInputs(m_inputs);
}

void MicRecordButtonView::setInputs(const MicRecordButtonInputs& inputs) {
    const Geometry before = geometry(m_inputs, m_circular);
    const double warningBefore = warningOpacity();
    const bool stateChanged = inputs.state != m_inputs.state;
    m_inputs = inputs;
    setFixedSize(int(inputs.size), int(inputs.size));
    const Geometry g = geometry(inputs, m_circular);
    if (!qFuzzyCompare(1 + g.fill, 1 + m_fillAnimation.endValue().toDouble()) || !m_fillAnimation.endValue().isValid()) {
        m_fillAnimation.stop();
        m_fillAnimation.setStartValue(m_shownFill);
        m_fillAnimation.setEndValue(g.fill);
        m_fillAnimation.start();
    }
    if (stateChanged) {
        m_before = before;
        m_warningBefore = warningBefore;
        m_stateAnimation.stop();
        m_stateAnimation.start();
        // The frame starts its breath each time it comes.
        if (g.warning && !before.warning) {
            m_breathAnimation.stop();
            m_breathAnimation.start();
        }
    }
    retranslate();
    update();
}

double MicRecordButtonView::stateProgress() const {
    return m_stateAnimation.state() != QAbstractAnimation::Stopped ? m_stateAnimation.currentValue().toDouble() : 1.0;
}

double MicRecordButtonView::warningOpacity() const {
    const double target = geometry(m_inputs, m_circular).warning ? 1.0 : 0.0;
    return m_warningBefore + (target - m_warningBefore) * stateProgress();
}

double MicRecordButtonView::breath() const {
    return m_breathAnimation.state() != QAbstractAnimation::Stopped ? m_breathAnimation.currentValue().toDouble() : 0.0;
}

void MicRecordButtonView::setCircular(bool circular) {
    m_circular = circular;
    update();
}

QSize MicRecordButtonView::sizeHint() const {
    return {int(m_inputs.size), int(m_inputs.size)};
}

void MicRecordButtonView::retranslate() {
    setAccessibleName(localizedText(geometry(m_inputs, m_circular).accessibilityKey.toLatin1().constData()));
}

void MicRecordButtonView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void MicRecordButtonView::paintEvent(QPaintEvent*) {
    const Geometry g = geometry(m_inputs, m_circular);
    QPainter painter(this);
    painter.setClipRect(rect()); // the whole, shadows and glows too, stays in its square
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = m_inputs.size;
    const QRectF tile(0.5, 0.5, size - 1, size - 1);
    QPainterPath shape;
    shape.addRoundedRect(tile, g.cornerRadius, g.cornerRadius);

    // The tile's shadow shows around it only: the frosted tile hides what lies beneath.
    painter.save();
    QPainterPath around;
    around.addRect(QRectF(rect()));
    painter.setClipPath(around.subtracted(shape), Qt::IntersectClip);
    paintSoftShadow(painter, shape, std::nullopt, withAlpha(Qt::black, 0.08), 3, QPointF(0, 1));
    painter.restore();

    // Base: a frosted grey tile with a light sheen and a faint outline.
    painter.fillPath(shape, withAlpha(NamedColor::gray(), 0.1));
    QLinearGradient sheen(0, 0, 0, size);
    sheen.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.12f));
    sheen.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.02f));
    painter.fillPath(shape, sheen);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.2f), 1));
    painter.drawPath(shape);

    // Water, clipped to the tile.
    const QColor brand = m_inputs.brandColor.isValid() ? m_inputs.brandColor : AppColor::appAccent();
    const double water = std::clamp(m_shownFill, 0.0, 1.0) * size;
    if (water > 0) {
        painter.save();
        painter.setClipPath(shape, Qt::IntersectClip);
        QLinearGradient fill(0, size - water, 0, size);
        fill.setColorAt(0, withAlpha(brand, 0.40));
        fill.setColorAt(1, withAlpha(brand, 0.28));
        painter.fillRect(QRectF(0, size - water, size, water), fill);
        // The surface line lies on the water, just above it.
        if (water > 2.0)
            painter.fillRect(QRectF(0, size - water - g.surfaceHeight, size, g.surfaceHeight),
                             QColor::fromRgbF(1, 1, 1, 0.2f));
        painter.restore();
    }

    // The symbol; a change of state fades the old one out as the new one comes in.
    const QRectF glyph((size - g.glyphSize) / 2, (size - g.glyphSize) / 2, g.glyphSize, g.glyphSize);
    const double progress = stateProgress();
    const bool sameGlyph = m_before.symbolName == g.symbolName && m_before.symbolColor == g.symbolColor;
    if (progress < 1 && !sameGlyph) {
        painter.setOpacity(1 - progress);
        paintRecorderSymbol(painter, m_before.symbolName, m_before.symbolColor, glyph);
        painter.setOpacity(progress);
    }
    paintRecorderSymbol(painter, g.symbolName, g.symbolColor, glyph);
    painter.setOpacity(1);

    if (const double shown = warningOpacity(); shown > 0) {
        painter.setOpacity(shown);
        paintWarning(painter, g, tile);
        painter.setOpacity(1);
    }
}

// The orange frame that breathes with its glow, and the "!" badge in the top-right corner.
void MicRecordButtonView::paintWarning(QPainter& painter, const Geometry& g, const QRectF& tile) {
    const double size = m_inputs.size;
    const double pulse = breath();
    painter.save();
    const double scale = 1.0 + 0.02 * pulse;
    painter.translate(size / 2, size / 2);
    painter.scale(scale, scale);
    painter.translate(-size / 2, -size / 2);
    QPainterPath frame;
    frame.addRoundedRect(tile.adjusted(1, 1, -1, -1), g.cornerRadius, g.cornerRadius);
    const QPen stroke(withAlpha(NamedColor::orange(), 0.85), 2);
    paintSoftShadow(painter, frame, stroke, withAlpha(NamedColor::orange(), 0.6), 2 + 6 * pulse, QPointF());
    painter.strokePath(frame, stroke);
    painter.restore();

    const QRectF badge(size - 4 - g.badgeDiameter, 4, g.badgeDiameter, g.badgeDiameter);
    QPainterPath circle;
    circle.addEllipse(badge);
    paintSoftShadow(painter, circle, std::nullopt, withAlpha(NamedColor::orange(), 0.7), 4, QPointF());
    painter.fillPath(circle, NamedColor::orange());
    painter.setFont(fixedSizeFont(g.badgeFontSize, QFont::Black));
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("!"));
}

MicRecordButtonInputs systemAudioButtonInputs(bool enabled, RecordingUIState recordingState, double level, double size,
                                              double cornerRadius) {
    MicRecordButtonInputs inputs;
    inputs.size = size;
    inputs.cornerRadius = cornerRadius;
    inputs.brandColor = AppColor::appAccent();
    if (enabled) {
        inputs.state = recordingState == RecordingUIState::idle ? MicRecordButtonState::listening : MicRecordButtonState::recording;
        inputs.level = std::clamp(level, 0.0, 1.0);
        inputs.symbolName = QStringLiteral("speaker.wave.3.fill");
        inputs.tint = AppColor::appAccent();
        inputs.accessibilityKey = QStringLiteral("system_audio_status_on");
    } else {
        inputs.state = MicRecordButtonState::disabled;
        inputs.level = 0;
        inputs.symbolName = QStringLiteral("speaker.slash.fill");
        inputs.tint = NamedColor::secondaryText();
        inputs.accessibilityKey = QStringLiteral("system_audio_status_off");
    }
    return inputs;
}

} // namespace qv
