#include "ui/sidebar/sidebar_slider_row.h"

#include "project/localized_text.h"
#include "ui/common/focused_wheel.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/sidebar_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace qv {

SidebarSliderRow::SidebarSliderRow(Spec spec, QWidget* parent) : QWidget(parent), m_spec(std::move(spec)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* titleLine = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setFont(textStyleFont(m_spec.smallTitle ? TextStyle::Caption : TextStyle::Subheadline));
    m_value = new QLabel(this);
    m_value->setFont(textStyleFont(m_spec.smallTitle ? TextStyle::Caption2 : TextStyle::Caption));
    setTextColor(*m_value, NamedColor::secondaryText());
    titleLine->addWidget(m_title);
    titleLine->addStretch(1);
    titleLine->addWidget(m_value);
    layout->addLayout(titleLine);

    auto* controlLine = new QHBoxLayout;
    m_slider = new QSlider(Qt::Horizontal, this);
    // The column scrolls under the wheel: only a slider the user has picked takes it.
    m_slider->setFocusPolicy(Qt::StrongFocus);
    takeWheelOnlyWhenFocused(*m_slider);
    m_slider->setRange(0, steps);
    m_slider->setSingleStep(steps / 100);
    m_slider->setPageStep(steps / 10);
    m_reset = new PillButton(this);
    m_reset->setFont(textStyleFont(TextStyle::Caption));
    m_reset->setPadding(10, 5);
    m_reset->setCornerRadius(4);
    m_reset->setRestOpacity(0.8);
    m_reset->setHoverHighlight(false);
    controlLine->addWidget(m_slider, 1);
    controlLine->addWidget(m_reset);
    layout->addLayout(controlLine);
    m_title->setVisible(m_spec.showTitle);
    m_value->setVisible(m_spec.showTitle);
    m_reset->setVisible(m_spec.showReset);

    connect(m_slider, &QSlider::sliderPressed, this, &SidebarSliderRow::beginGesture);
    connect(m_slider, &QSlider::sliderReleased, this, &SidebarSliderRow::endGesture);
    connect(m_slider, &QSlider::valueChanged, this, &SidebarSliderRow::moved);
    connect(m_reset, &QAbstractButton::clicked, this, &SidebarSliderRow::resetToDefault);

    retranslate();
    refresh();
}

void SidebarSliderRow::refresh() {
    const double value = m_spec.value();
    m_value->setText(m_spec.format(value));
    if (m_slider->isSliderDown())
        return; // the handle stays under the pointer
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(positionOf(value));
}

QString SidebarSliderRow::valueText() const {
    return m_value->text();
}

int SidebarSliderRow::positionOf(double value) const {
    const double span = m_spec.maximum - m_spec.minimum;
    if (!std::isfinite(value) || span <= 0)
        return 0;
    const double position = std::round((value - m_spec.minimum) / span * steps);
    return int(std::clamp(position, 0.0, double(steps)));
}

double SidebarSliderRow::valueAt(int position) const {
    if (position <= 0)
        return m_spec.minimum;
    if (position >= steps)
        return m_spec.maximum;
    return m_spec.minimum + (m_spec.maximum - m_spec.minimum) * position / steps;
}

void SidebarSliderRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void SidebarSliderRow::retranslate() {
    m_title->setText(localizedText(m_spec.labelKey));
    // The slider is named by what it sets, shown or not; the reset control says what it resets.
    m_slider->setAccessibleName(m_title->text());
    m_reset->setText(localizedText("reset"));
    // Rows of a page each have one: the name says which value it resets.
    m_reset->setAccessibleName(localizedFormat("labelled_value", {m_reset->text(), m_title->text()}));
    m_reset->updateGeometry();
}

bool SidebarSliderRow::differs(double a, double b) const {
    return m_spec.tolerance > 0 ? std::fabs(a - b) > m_spec.tolerance : a != b;
}

void SidebarSliderRow::beginGesture() {
    m_inGesture = true;
    m_gestureStartValue = m_spec.value();
    m_gestureStartPosition = m_slider->sliderPosition();
    if (m_spec.gestureStarted)
        m_spec.gestureStarted();
}

void SidebarSliderRow::endGesture() {
    if (!m_inGesture)
        return; // a release without a press records nothing
    m_inGesture = false;
    if (m_spec.gestureEnded) {
        m_spec.gestureEnded();
    } else {
        const double current = m_spec.value();
        if (m_spec.recordUnchangedDrag || differs(m_gestureStartValue, current))
            m_spec.record(m_gestureStartValue, current);
    }
    refresh();
}

void SidebarSliderRow::moved(int position) {
    if (m_slider->isSliderDown()) {
        const double value = position == m_gestureStartPosition ? m_gestureStartValue : valueAt(position);
        m_spec.setLive(value);
        m_value->setText(m_spec.format(m_spec.value()));
        return;
    }
    // Keys, wheel and page steps: one gesture each, recorded at once.
    beginGesture();
    m_spec.setLive(valueAt(position));
    endGesture();
}

void SidebarSliderRow::resetToDefault() {
    if (m_spec.reset) {
        m_spec.reset();
    } else {
        const double target = m_spec.defaultValue();
        const double current = m_spec.value();
        if (differs(current, target))
            m_spec.record(current, target);
    }
    refresh();
}

} // namespace qv
