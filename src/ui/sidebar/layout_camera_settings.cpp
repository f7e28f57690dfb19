#include "ui/sidebar/layout_camera_settings.h"

#include "editing/edit_command.h"
#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/common/text_styles.h"
#include "ui/sidebar/camera_position_grid.h"
#include "ui/sidebar/camera_shape_picker.h"
#include "ui/sidebar/sidebar_slider_row.h"
#include "ui/sidebar/sidebar_style.h"
#include "ui/sidebar/sidebar_switch_row.h"
#include "ui/sidebar/value_text.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace qv {

namespace {

constexpr float defaultSize = 0.3f;
constexpr double defaultCornerRadius = 20.0;
constexpr double tolerance = 0.001;

// A shape name that is none of the five reads as vertical.
CameraShape shapeOf(const UserCameraConfig& config) {
    return cameraShapeFromRawName(config.shape()).value_or(CameraShape::Vertical);
}

} // namespace

LayoutCameraSettings::LayoutCameraSettings(TimelineViewModel& model, qsizetype blockIndex, QWidget* parent)
    : QWidget(parent), m_model(model), m_index(blockIndex) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    SidebarSliderRow::Spec size;
    size.labelKey = "camera_size";
    size.minimum = 0.1;
    size.maximum = 1.0;
    size.value = [this] { return double(currentCameraConfig()->heightRatio()); };
    size.format = [](double value) { return percentText(float(value)); };
    size.setLive = [this](double value) { applyLive([value](UserCameraConfig& c) { c.setHeightRatio(float(value)); }); };
    size.gestureStarted = [this] { gestureStarted(); };
    size.gestureEnded = [this] { gestureEnded(); };
    size.reset = [this] {
        if (std::fabs(currentCameraConfig()->heightRatio() - defaultSize) > float(tolerance))
            recordChange([](UserCameraConfig& c) { c.setHeightRatio(defaultSize); });
    };
    m_sizeRow = new SidebarSliderRow(std::move(size), this);
    layout->addWidget(m_sizeRow);

    m_followRow = new SidebarSwitchRow(
        "follow_video_zoom",
        [this] {
            const UserCameraConfigPtr config = currentCameraConfig();
            const bool follows = config->sizeResponsiveToZoom();
            printTrace(QStringLiteral("followVideoZoomBinding: %1 %2")
                           .arg(follows ? QStringLiteral("true") : QStringLiteral("false"), config->description()));
            return follows;
        },
        [this](bool follow) {
            if (follow != currentCameraConfig()->sizeResponsiveToZoom())
                recordChange([follow](UserCameraConfig& c) { c.setSizeResponsiveToZoom(follow); });
        },
        this);
    layout->addSpacing(4);
    layout->addWidget(m_followRow);

    SidebarSliderRow::Spec corner;
    corner.labelKey = "corner_radius";
    corner.minimum = 0;
    corner.maximum = 60;
    corner.value = [this] { return currentCameraConfig()->cornerRadius(); };
    corner.format = integerText;
    corner.setLive = [this](double value) { applyLive([value](UserCameraConfig& c) { c.setCornerRadius(value); }); };
    corner.gestureStarted = [this] { gestureStarted(); };
    corner.gestureEnded = [this] { gestureEnded(); };
    corner.reset = [this] {
        if (std::fabs(currentCameraConfig()->cornerRadius() - defaultCornerRadius) > tolerance)
            recordChange([](UserCameraConfig& c) { c.setCornerRadius(defaultCornerRadius); });
    };
    m_cornerRow = new SidebarSliderRow(std::move(corner), this);
    layout->addWidget(m_cornerRow);

    auto* shape = new QVBoxLayout;
    shape->setSpacing(8);
    m_shapeTitle = new QLabel(this);
    m_shapeTitle->setFont(textStyleFont(TextStyle::Subheadline));
    m_shapes = new CameraShapePicker(this);
    connect(m_shapes, &CameraShapePicker::shapeClicked, this, [this](CameraShape clicked) {
        if (clicked != shapeOf(*currentCameraConfig()))
            recordChange([clicked](UserCameraConfig& c) { c.setShape(QString::fromLatin1(rawName(clicked))); });
    });
    shape->addWidget(m_shapeTitle);
    shape->addWidget(m_shapes);
    layout->addLayout(shape);
    layout->addWidget(makeSidebarDivider(this));

    m_positionTitle = new QLabel(this);
    m_positionTitle->setFont(textStyleFont(TextStyle::Subheadline));
    layout->addWidget(m_positionTitle);
    m_grid = new CameraPositionGrid(this);
    m_positionTitle->setBuddy(m_grid); // which names it
    connect(m_grid, &CameraPositionGrid::positionClicked, this, [this](CameraPosition::Position tapped) {
        if (tapped != currentCameraConfig()->position())
            recordChange([tapped](UserCameraConfig& c) { c.setPosition(tapped); });
    });
    layout->addWidget(m_grid);
    layout->addWidget(makeSidebarDivider(this));

    m_mirrorRow = new SidebarSwitchRow(
        "horizontal_mirror", [this] { return currentCameraConfig()->isMirroredHorizontally(); },
        [this](bool mirrored) {
            if (mirrored != currentCameraConfig()->isMirroredHorizontally())
                recordChange([mirrored](UserCameraConfig& c) { c.setMirroredHorizontally(mirrored); });
        },
        this);
    layout->addWidget(m_mirrorRow);

    retranslate();
    refresh();
}

bool LayoutCameraSettings::isValidIndex() const {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    return scene && m_index >= 0 && m_index < scene->layoutGroups().size();
}

UserCameraConfigPtr LayoutCameraSettings::currentCameraConfig() const {
    if (isValidIndex())
        if (UserCameraConfigPtr config = m_model.scene()->layoutGroups()[m_index].cameraConfig) {
            printTrace(QStringLiteral("Loading config from layoutGroups[selectedIndex].cameraConfig ") +
                       config->description());
            return config;
        }
    printTrace(QStringLiteral("No config0, load from default"));
    return std::make_shared<UserCameraConfig>(CameraPosition::Position::BottomRight, defaultSize, false,
                                              QStringLiteral("vertical"), defaultCornerRadius, false, true);
}

void LayoutCameraSettings::refresh() {
    const UserCameraConfigPtr config = currentCameraConfig();
    m_sizeRow->refresh();
    m_followRow->refresh();
    m_cornerRow->refresh();
    m_shapes->setCurrent(shapeOf(*config));
    m_grid->setCurrent(config->position());
    m_mirrorRow->refresh();
}

void LayoutCameraSettings::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LayoutCameraSettings::retranslate() {
    m_shapeTitle->setText(localizedText("shape"));
    m_positionTitle->setText(localizedText("camera_position"));
}

void LayoutCameraSettings::recordChange(const std::function<void(UserCameraConfig&)>& change) {
    if (!isValidIndex())
        return;
    const UserCameraConfigPtr old = currentCameraConfig()->copy();
    const UserCameraConfigPtr changed = old->copy();
    change(*changed);
    m_model.updateLayoutCameraConfig(m_index, changed, old);
}

void LayoutCameraSettings::applyLive(const std::function<void(UserCameraConfig&)>& change) {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    if (!scene || !isValidIndex())
        return;
    const UserCameraConfigPtr changed = currentCameraConfig()->copy();
    change(*changed);
    scene->updateLayoutCameraConfig(m_index, changed);
    scene->update(m_model.currentTime());
    emit m_model.changed();
}

void LayoutCameraSettings::gestureStarted() {
    m_initialConfig = currentCameraConfig()->copy();
}

void LayoutCameraSettings::gestureEnded() {
    const UserCameraConfigPtr initial = std::move(m_initialConfig);
    m_initialConfig.reset();
    if (!initial || !isValidIndex())
        return;
    const UserCameraConfigPtr current = currentCameraConfig()->copy();
    if (!current->isEqual(*initial))
        m_model.updateLayoutCameraConfig(m_index, current, initial);
}

} // namespace qv
