#include "ui/timeline/timeline_panel.h"

#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "ui/common/hex_color.h"
#include "ui/common/text_styles.h"
#include "ui/timeline/playback_controls.h"
#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/timeline_icons.h"
#include "ui/timeline/timeline_view.h"
#include "ui/timeline/toolbar_controls.h"
#include "ui/timeline/track_visibility_button.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace qv {
namespace {

using ToolbarStyle::controlColor;
constexpr int sliderSteps = 1000;
constexpr double zoomStep = 0.1;

} // namespace

TimelinePanel::TimelinePanel(TimelineViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("timelinePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("timelineToolbar"));
    toolbar->setFixedHeight(int(timeline::toolbarHeight));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(0);

    // 200 wide where the toolbar has room; on a narrow screen it gives up its empty part first.
    auto* left = new QWidget(toolbar);
    left->setMaximumWidth(200);
    left->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    m_visibility = new TrackVisibilityButton(m_model, left);
    leftRow->addWidget(m_visibility);
    leftRow->addStretch();
    row->addWidget(left, 1);

    row->addStretch();
    m_playback = new PlaybackControls(m_model, toolbar);
    row->addWidget(m_playback);
    row->addStretch();

    // As wide as what it holds (262): the buttons, slider and readout at their sizes would
    // overlap in 250.
    auto* right = new QWidget(toolbar);
    right->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(6);
    QFrame* zoomGroup = makeToolbarGroup(right, QStringLiteral("zoomGroup"));
    auto* zoomRow = new QHBoxLayout(zoomGroup);
    zoomRow->setContentsMargins(0, 0, 0, 0);
    zoomRow->setSpacing(6);

    m_cut = new QToolButton(zoomGroup);
    m_cut->setObjectName(QStringLiteral("cutMode"));
    m_cut->setCheckable(true);
    m_cut->setAutoRaise(true);
    m_cut->setFocusPolicy(Qt::TabFocus);
    m_cut->setIconSize(QSize(16, 16));
    m_cut->setFixedSize(24, 24);
    m_cut->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 4px; padding: 4px; }"
                                        "QToolButton:checked { background: %1; }"
                                        "QToolButton:focus { border: 1px solid palette(highlight); }")
                             .arg(AppColor::appAccent().name()));
    m_zoomOut = makeToolbarButton(zoomGroup, QStringLiteral("zoomOut"), QStringLiteral("minus.magnifyingglass"));
    m_slider = new QSlider(Qt::Horizontal, zoomGroup);
    m_slider->setObjectName(QStringLiteral("scaleSlider"));
    m_slider->setFixedWidth(100);
    m_slider->setRange(0, sliderSteps);
    m_slider->setFocusPolicy(Qt::TabFocus);
    m_zoomIn = makeToolbarButton(zoomGroup, QStringLiteral("zoomIn"), QStringLiteral("plus.magnifyingglass"));
    zoomRow->addWidget(m_cut);
    zoomRow->addWidget(m_zoomOut);
    zoomRow->addWidget(m_slider);
    zoomRow->addWidget(m_zoomIn);
    rightRow->addWidget(zoomGroup);
    m_readout = new QLabel(right);
    m_readout->setObjectName(QStringLiteral("scaleReadout"));
    m_readout->setFixedWidth(50);
    m_readout->setFont(fixedSizeFont(14, QFont::Medium));
    QPalette readoutPalette = m_readout->palette();
    readoutPalette.setColor(QPalette::WindowText, controlColor);
    m_readout->setPalette(readoutPalette);
    rightRow->addWidget(m_readout);
    row->addWidget(right);
    column->addWidget(toolbar);

    m_view = new TimelineView(m_model, this);
    m_view->viewport()->installEventFilter(this);
    column->addWidget(m_view, 1);

    connect(m_cut, &QToolButton::clicked, this, &TimelinePanel::toggleCuttingMode);
    connect(m_zoomOut, &QToolButton::clicked, this, &TimelinePanel::zoomOut);
    connect(m_zoomIn, &QToolButton::clicked, this, &TimelinePanel::zoomIn);
    connect(m_slider, &QSlider::valueChanged, this, &TimelinePanel::sliderMoved);
    // The playhead's place on screen is recorded when a slider drag starts and ends.
    connect(m_slider, &QSlider::sliderPressed, this, [this] { m_model.updateLastPreviewOffset(m_view->visibleLeft()); });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { m_model.updateLastPreviewOffset(m_view->visibleLeft()); });
    for (const auto signal : {&TimelineViewModel::scaleChanged, &TimelineViewModel::durationChanged,
                              &TimelineViewModel::containerWidthChanged})
        connect(&m_model, signal, this, &TimelinePanel::refreshScaleControls);
    connect(&m_model, &TimelineViewModel::isInCuttingModeChanged, this, &TimelinePanel::refreshScaleControls);

    retranslate();
    refreshScaleControls();
}

double TimelinePanel::minimumScale() {
    const timeline::ScaleLimits limits = timeline::scaleLimits(m_model.containerWidth(), m_model.duration());
    if (limits.usable)
        m_model.setMinScale(limits.minimum);
    return limits.minimum;
}

double TimelinePanel::maximumScale() {
    const timeline::ScaleLimits limits = timeline::scaleLimits(m_model.containerWidth(), m_model.duration());
    if (limits.usable) {
        m_model.setMinScale(limits.minimum);
        m_model.setMaxScale(limits.maximum);
    }
    return limits.maximum;
}

void TimelinePanel::zoomOut() {
    const double lower = minimumScale();
    // Keep the playhead where it is on screen, as the slider and the pinch do.
    m_model.updateLastPreviewOffset(m_view->visibleLeft());
    m_model.setScale(std::max(lower, m_model.scale() - zoomStep));
}

void TimelinePanel::zoomIn() {
    const double upper = maximumScale();
    m_model.updateLastPreviewOffset(m_view->visibleLeft());
    m_model.setScale(std::min(m_model.scale() + zoomStep, upper));
}

void TimelinePanel::toggleCuttingMode() {
    m_model.setIsInCuttingMode(!m_model.isInCuttingMode());
}

void TimelinePanel::sliderMoved(int position) {
    if (m_updatingSlider)
        return;
    const double lower = minimumScale();
    const double upper = maximumScale();
    m_model.setScale(lower + (upper - lower) * position / sliderSteps);
}

void TimelinePanel::refreshScaleControls() {
    const double lower = minimumScale();
    const double upper = maximumScale();
    m_updatingSlider = true;
    const double fraction = upper > lower ? (m_model.scale() - lower) / (upper - lower) : 0;
    m_slider->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * sliderSteps)));
    m_updatingSlider = false;
    m_readout->setText(QString::asprintf("%.2f", m_model.scale()));
    const bool cutting = m_model.isInCuttingMode();
    m_cut->setChecked(cutting);
    m_cut->setIcon(timelineIcon(QStringLiteral("scissors"), cutting ? QColor(Qt::white) : controlColor, 16,
                                devicePixelRatioF()));
}

void TimelinePanel::widthChanged() {
    const double width = m_view->viewport()->width();
    if (width == m_model.containerWidth())
        return;
    m_model.setContainerWidth(width);
    m_model.fitToWidth();
}

void TimelinePanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window restored from its icon shows its widgets again spontaneously: the timeline comes
    // back as the user left it, zoom and scroll included.
    if (event->spontaneous() && m_appeared)
        return;
    m_appeared = true;
    std::puts("📝 [ScrollView] ScrollView onAppear called");
    std::fflush(stdout);
    m_model.setContainerWidth(m_view->viewport()->width());
    m_model.fitToWidth();
}

void TimelinePanel::hideEvent(QHideEvent* event) {
    // Playback never goes on behind a closed timeline; a minimized window keeps playing.
    if (!event->spontaneous() && m_model.isPlaying())
        m_model.pause();
    QWidget::hideEvent(event);
}

bool TimelinePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        widthChanged();
    return QWidget::eventFilter(watched, event);
}

void TimelinePanel::retranslate() {
    m_cut->setToolTip(localizedText("cut"));
    m_zoomOut->setToolTip(localizedText("zoom_out"));
    m_zoomIn->setToolTip(localizedText("zoom_in"));
    for (QToolButton* button : {m_cut, m_zoomOut, m_zoomIn})
        button->setAccessibleName(button->toolTip());
    m_slider->setAccessibleName(localizedText("timeline_scale"));
}

void TimelinePanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace qv
