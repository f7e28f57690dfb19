#include "ui/recorder/mic_record_button_view.h"

#include "project/localized_text.h"
#include "ui/recorder/recorder_icons.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qv {

namespace {

QString defaultSymbol(MicRecordButtonState state) {
    return state == MicRecordButtonState::muted || state == MicRecordButtonState::disabled ? QStringLiteral("mic.slash.fill")
                                                                                             : QStringLiteral("mic.fill");
}

QColor stateColor(MicRecordButtonState state) {
    switch (state) {
    case MicRecordButtonState::silent: return QColor(0xFF, 0x95, 0x00);
    case MicRecordButtonState::muted: return QColor::fromRgbF(1, 1, 1, 0.8f);
    case MicRecordButtonState::disabled: return RecorderColors::secondary;
    case MicRecordButtonState::permissionDenied: return QColor(0xFF, 0xCC, 0x00);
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

const QColor orange(0xFF, 0x95, 0x00);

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
    g.accessibilityKey = QString::fromLatin1(accessibilityKey(inputs.state));
    return g;
}

MicRecordButtonView::MicRecordButtonView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_fillAnimation.setDuration(120);
    m_fillAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shownFill = value.toDouble();
        update();
    });
    // The warning frame breathes: 0.9 s out, 0.9 s back, for as long as it is shown.
    m_pulseAnimation.setStartValue(0.0);
    m_pulseAnimation.setKeyValueAt(0.5, 1.0);
    m_pulseAnimation.setEndValue(0.0);
    m_pulseAnimation.setDuration(1800);
    m_pulseAnimation.setEasingCurve(QEasingCurve::InOutSine);
    m_pulseAnimation.setLoopCount(-1);
    connect(&m_pulseAnimation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setInputs(m_inputs);
}

void MicRecordButtonView::setInputs(const MicRecordButtonInputs& inputs) {
    m_inputs = inputs;
    setFixedSize(int(inputs.size), int(inputs.size));
    const Geometry g = geometry(inputs, m_circular);
    if (!qFuzzyCompare(1 + g.fill, 1 + m_fillAnimation.endValue().toDouble()) || !m_fillAnimation.endValue().isValid()) {
        m_fillAnimation.stop();
        m_fillAnimation.setStartValue(m_shownFill);
        m_fillAnimation.setEndValue(g.fill);
        m_fillAnimation.start();
    }
    if (g.warning && m_pulseAnimation.state() != QAbstractAnimation::Running)
        m_pulseAnimation.start();
    else if (!g.warning)
        m_pulseAnimation.stop();
    retranslate();
    update();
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
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = m_inputs.size;
    const QRectF tile(0.5, 0.5, size - 1, size - 1);
    QPainterPath shape;
    shape.addRoundedRect(tile, g.cornerRadius, g.cornerRadius);

    // Base: a frosted grey tile with a light sheen and a faint outline.
    painter.fillPath(shape, QColor(0x8E, 0x8E, 0x93, 0x1A));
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
        painter.setClipPath(shape);
        QColor top = brand, bottom = brand;
        top.setAlphaF(0.40f);
        bottom.setAlphaF(0.28f);
        QLinearGradient fill(0, size - water, 0, size);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        painter.fillRect(QRectF(0, size - water, size, water), fill);
        if (water > 2.0)
            painter.fillRect(QRectF(0, size - water, size, g.surfaceHeight), QColor::fromRgbF(1, 1, 1, 0.2f));
        painter.restore();
    }

    const QRectF glyph((size - g.glyphSize) / 2, (size - g.glyphSize) / 2, g.glyphSize, g.glyphSize);
    paintRecorderSymbol(painter, g.symbolName, g.symbolColor, glyph);

    if (g.warning) {
        const double pulse = m_pulseAnimation.currentValue().isValid() ? m_pulseAnimation.currentValue().toDouble() : 0.0;
        painter.save();
        const double scale = 1.0 + 0.02 * pulse;
        painter.translate(size / 2, size / 2);
        painter.scale(scale, scale);
        painter.translate(-size / 2, -size / 2);
        QColor glow = orange;
        glow.setAlphaF(float(0.25 + 0.35 * pulse));
        painter.setPen(QPen(glow, 3));
        painter.drawRoundedRect(tile.adjusted(1, 1, -1, -1), g.cornerRadius, g.cornerRadius);
        QColor frame = orange;
        frame.setAlphaF(0.85f);
        painter.setPen(QPen(frame, 2));
        painter.drawRoundedRect(tile.adjusted(1, 1, -1, -1), g.cornerRadius, g.cornerRadius);
        painter.restore();
        const QRectF badge(size - 4 - g.badgeDiameter, 4, g.badgeDiameter, g.badgeDiameter);
        painter.setPen(Qt::NoPen);
        painter.setBrush(orange);
        painter.drawEllipse(badge);
        QFont font = painter.font();
        font.setPixelSize(std::max(1, int(g.badgeFontSize + 0.5)));
        font.setWeight(QFont::Black);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(badge, Qt::AlignCenter, QStringLiteral("!"));
    }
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
    } else {
        inputs.state = MicRecordButtonState::disabled;
        inputs.level = 0;
        inputs.symbolName = QStringLiteral("speaker.slash.fill");
        inputs.tint = RecorderColors::secondary;
    }
    return inputs;
}

} // namespace qv
