#include "ui/sidebar/zoom_config_panel.h"

#include "editing/timeline_view_model.h"
#include "editing/zoom_commands.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/sidebar/focus_point_canvas.h"
#include "ui/sidebar/pill_button.h"
#include "ui/sidebar/sidebar_edit.h"
#include "ui/sidebar/sidebar_slider_row.h"
#include "ui/common/choice_set.h"
#include "ui/common/named_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace qv {

namespace {

constexpr float zoomWithoutBlock = 2.0f;
constexpr double zoomTolerance = 0.001;
const char* const presetKeys[] = {"1x", "1.5x", "2x", "3x"};

PillButton* makeBackButton(QWidget* parent) {
    auto* back = new PillButton(parent);
    back->setObjectName(QStringLiteral("backButton"));
    back->setSymbol(QStringLiteral("chevron.left"), 12);
    return back;
}

} // namespace

ZoomConfigPanel::ZoomConfigPanel(TimelineViewModel& model, qsizetype blockIndex, QWidget* parent)
    : QWidget(parent), m_model(model), m_index(blockIndex) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    m_back = makeBackButton(this);
    connect(m_back, &QAbstractButton::clicked, this, &ZoomConfigPanel::goBack);
    layout->addWidget(m_back, 0, Qt::AlignLeft);
    layout->addSpacing(8);

    m_invalid = new QLabel(this);
    QPalette red = m_invalid->palette();
    red.setColor(QPalette::WindowText, NamedColor::red());
    m_invalid->setPalette(red);
    m_invalid->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_invalid);

    m_content = new QWidget(this);
    auto* content = new QVBoxLayout(m_content);
    // The panel's own margins are the only ones: the settings stand in the column of "Back".
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    auto* modes = new QHBoxLayout;
    modes->setSpacing(8);
    modes->addStretch(1);
    m_autoButton = new PillButton(m_content);
    m_manualButton = new PillButton(m_content);
    for (PillButton* button : {m_autoButton, m_manualButton})
        modes->addWidget(button);
    markChoices({m_autoButton, m_manualButton});
    modes->addStretch(1);
    // The mode changes one turn of the event loop after the click, once the click is handled.
    for (const auto& [button, manual] : {std::pair{m_autoButton, false}, std::pair{m_manualButton, true}})
        connect(button, &QAbstractButton::clicked, this, [this, manual] {
            QMetaObject::invokeMethod(this, [this, manual] { setManual(manual); }, Qt::QueuedConnection);
        });
    content->addLayout(modes);
    content->addSpacing(8);

    m_canvas = new FocusPointCanvas(model, blockIndex, m_content);
    content->addWidget(m_canvas);

    auto* zoom = new QVBoxLayout;
    zoom->setSpacing(8);
    m_zoomLabel = new QLabel(m_content);
    zoom->addWidget(m_zoomLabel);
    auto* presetLine = new QHBoxLayout;
    for (std::size_t k = 0; k < presets.size(); ++k) {
        auto* button = new QPushButton(m_content);
        // The four share the column's width, whatever the style's smallest button.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        button->setMinimumWidth(40);
        connect(button, &QPushButton::clicked, this, [this, zoom = presets[k]] { applyPreset(zoom); });
        m_presetButtons.append(button);
        presetLine->addWidget(button);
    }
    zoom->addLayout(presetLine);

    SidebarSliderRow::Spec spec;
    spec.labelKey = "change_zoom_level";
    spec.minimum = 1.0;
    spec.maximum = 4.0;
    spec.showTitle = false;
    spec.showReset = false;
    spec.tolerance = zoomTolerance;
    spec.value = [this] { return double(currentZoom()); };
    spec.format = [](double) { return QString(); };
    spec.setLive = [this](double value) {
        // The scene recomputes its camera path and the preview shows it once that has run.
        if (const std::shared_ptr<Scene3D> scene = m_model.scene(); scene && isValidIndex())
            scene->updateSceneZoom(m_index, float(value));
    };
    spec.record = [this](double from, double to) {
        if (const std::shared_ptr<Scene3D> scene = m_model.scene(); scene && isValidIndex())
            runSidebarCommand(m_model, std::make_shared<UpdateSceneZoomCommand>(scene.get(), &m_model, m_index,
                                                                                float(from), float(to)));
    };
    spec.defaultValue = [] { return double(zoomWithoutBlock); };
    m_slider = new SidebarSliderRow(std::move(spec), m_content);
    zoom->addWidget(m_slider);
    content->addLayout(zoom);
    layout->addWidget(m_content);
    layout->addStretch(1);

    connect(&model, &TimelineViewModel::changed, this, &ZoomConfigPanel::refresh);
    if (const std::shared_ptr<Scene3D> scene = model.scene())
        connect(scene.get(), &Scene3D::scenesChanged, this, &ZoomConfigPanel::refresh);
    retranslate();
    refresh();
}

bool ZoomConfigPanel::isValidIndex() const {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    return scene && m_index >= 0 && m_index < scene->scenes().size();
}

float ZoomConfigPanel::currentZoom() const {
    if (!isValidIndex())
        return zoomWithoutBlock;
    return m_model.scene()->scenes()[m_index].zoom;
}

void ZoomConfigPanel::setManual(bool manual) {
    if (!isValidIndex())
        return;
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    const bool current = scene->scenes()[m_index].isManual;
    if (current == manual)
        return;
    runSidebarCommand(m_model, std::make_shared<UpdateSceneIsManualCommand>(scene, &m_model, m_index, current, manual));
}

void ZoomConfigPanel::applyPreset(float zoom) {
    if (!isValidIndex())
        return;
    const float current = currentZoom();
    if (std::fabs(double(current) - double(zoom)) <= zoomTolerance)
        return;
    runSidebarCommand(m_model,
                      std::make_shared<UpdateSceneZoomCommand>(m_model.scene().get(), &m_model, m_index, current, zoom));
}

void ZoomConfigPanel::goBack() {
    m_model.setSelectedZoomGroupId(QString());
}

void ZoomConfigPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refresh();
    }
    QWidget::changeEvent(event);
}

void ZoomConfigPanel::retranslate() {
    m_back->setText(localizedText("back"));
    m_canvas->setAccessibleName(localizedText("zoom_focus_point"));
    m_invalid->setText(localizedText("Invalid scene index"));
    m_autoButton->setText(localizedText("auto"));
    m_manualButton->setText(localizedText("manual"));
    for (qsizetype k = 0; k < m_presetButtons.size(); ++k)
        m_presetButtons[k]->setText(localizedText(presetKeys[k]));
    for (PillButton* button : {m_back, m_autoButton, m_manualButton})
        button->updateGeometry();
}

void ZoomConfigPanel::refresh() {
    const bool valid = isValidIndex();
    m_invalid->setVisible(!valid);
    m_content->setVisible(valid);
    if (!valid)
        return;
    const bool manual = m_model.scene()->scenes()[m_index].isManual;
    m_autoButton->setSelected(!manual);
    m_manualButton->setSelected(manual);
    m_canvas->setVisible(manual);
    m_zoomLabel->setText(localizedText("zoom") + QStringLiteral(": ") + QString::asprintf("%.1f", double(currentZoom())) +
                         QStringLiteral("x"));
    m_slider->refresh();
}

} // namespace qv
