#include "ui/sidebar/camera_panel.h"

#include "editing/camera_commands.h"
#include "project/localized_text.h"
#include "ui/common/text_styles.h"
#include "ui/sidebar/camera_position_grid.h"
#include "ui/sidebar/camera_shape_picker.h"
#include "ui/sidebar/scene_setting_row.h"
#include "ui/sidebar/sidebar_style.h"
#include "ui/sidebar/sidebar_switch_row.h"
#include "ui/sidebar/value_text.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr float defaultCameraSize = 0.3f;
constexpr double defaultCameraCornerRadius = 20.0;

// The configuration the page edits, or none once the scene is gone.
UserCameraConfigPtr cameraConfig(const TimelineViewModel& model) {
    const std::shared_ptr<Scene3D> scene = model.scene();
    return scene ? scene->currentUserCameraConfig() : nullptr;
}

// A setting of the saved configuration that a command changes: `Command(scene, view model,
// old, new)` with the current value as old.
template <class Command, class T>
void recordCameraChange(TimelineViewModel& model, T (UserCameraConfig::*getter)() const, T newValue) {
    const std::shared_ptr<Scene3D> scene = model.scene();
    if (!scene)
        return;
    const T oldValue = (scene->currentUserCameraConfig().get()->*getter)();
    runSidebarCommand(model, std::make_shared<Command>(scene.get(), &model, oldValue, newValue));
}

// A slider over a setting of the saved configuration: it writes the object live and refreshes
// the frame at the playhead after each movement; every drag records, also one that ends where
// it began.
template <class Command, class T>
SidebarSliderRow::Spec cameraConfigRow(TimelineViewModel& model, const char* labelKey, double minimum,
                                       double maximum, T (UserCameraConfig::*getter)() const,
                                       void (UserCameraConfig::*setter)(T), std::function<QString(double)> format,
                                       T defaultValue) {
    SidebarSliderRow::Spec spec;
    spec.labelKey = labelKey;
    spec.minimum = minimum;
    spec.maximum = maximum;
    spec.value = [&model, getter, minimum] {
        const UserCameraConfigPtr config = cameraConfig(model);
        return config ? double((config.get()->*getter)()) : minimum;
    };
    spec.format = std::move(format);
    spec.setLive = [&model, setter](double value) {
        if (const UserCameraConfigPtr config = cameraConfig(model)) {
            (config.get()->*setter)(T(value));
            queueRefreshAtPlayhead(model);
        }
    };
    spec.record = [&model](double from, double to) {
        if (const std::shared_ptr<Scene3D> scene = model.scene())
            runSidebarCommand(model, std::make_shared<Command>(scene.get(), &model, T(from), T(to)));
    };
    spec.defaultValue = [defaultValue] { return double(defaultValue); };
    spec.recordUnchangedDrag = true;
    return spec;
}

} // namespace

CameraPanel::CameraPanel(TimelineViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_title = makeSidebarTitle(this);
    layout->addWidget(m_title);
    m_noCamera = makeSidebarNote(this);
    layout->addWidget(m_noCamera);
    m_content = new QWidget(this);
    layout->addWidget(m_content);
    layout->addStretch(1);

    const std::shared_ptr<Scene3D> scene = model.scene();
    if (scene && scene->cameraVideoPlaneNode()) {
        buildCameraControls(m_content);
        connect(scene->currentUserCameraConfig().get(), &UserCameraConfig::changed, this, &CameraPanel::refresh);
        for (auto signal : {&Scene3D::cameraShadowOpacityChanged, &Scene3D::cameraShadowBlurChanged,
                            &Scene3D::cameraShadowSizeChanged})
            connect(scene.get(), signal, this, &CameraPanel::refresh);
        connect(&model, &TimelineViewModel::changed, this, &CameraPanel::refresh);
    }
    m_noCamera->setVisible(!m_hideRow);
    m_content->setVisible(m_hideRow != nullptr);
    retranslate();
    refresh();
}

void CameraPanel::buildCameraControls(QWidget* content) {
    TimelineViewModel& model = m_model;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_hideRow = new SidebarSwitchRow(
        "hide_camera",
        [&model] {
            const UserCameraConfigPtr config = cameraConfig(model);
            return config && !config->showCameraVideo();
        },
        [&model](bool hidden) {
            recordCameraChange<CameraVisibilityCommand>(model, &UserCameraConfig::showCameraVideo, !hidden);
        },
        content);
    layout->addWidget(m_hideRow);

    m_block = new QWidget(content);
    auto* block = new QVBoxLayout(m_block);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(16);
    m_sizeRow = new SidebarSliderRow(
        cameraConfigRow<CameraSizeCommand>(model, "camera_size", 0.1, 1.0, &UserCameraConfig::heightRatio,
                                           &UserCameraConfig::setHeightRatio,
                                           [](double value) { return percentText(float(value)); }, defaultCameraSize),
        m_block);
    block->addWidget(m_sizeRow);
    m_followRow = new SidebarSwitchRow(
        "follow_video_zoom",
        [&model] {
            const UserCameraConfigPtr config = cameraConfig(model);
            return config && config->sizeResponsiveToZoom();
        },
        [&model](bool follow) {
            recordCameraChange<CameraResponsiveToZoomCommand>(model, &UserCameraConfig::sizeResponsiveToZoom, follow);
        },
        m_block);
    block->addSpacing(4);
    block->addWidget(m_followRow);
    m_cornerRow = new SidebarSliderRow(
        cameraConfigRow<CameraCornerRadiusCommand>(model, "corner_radius", 0, 60, &UserCameraConfig::cornerRadius,
                                                   &UserCameraConfig::setCornerRadius, integerText,
                                                   defaultCameraCornerRadius),
        m_block);
    block->addWidget(m_cornerRow);

    auto* shape = new QVBoxLayout;
    shape->setSpacing(8);
    m_shapeTitle = new QLabel(m_block);
    m_shapeTitle->setFont(textStyleFont(TextStyle::Subheadline));
    m_shapes = new CameraShapePicker(m_block);
    connect(m_shapes, &CameraShapePicker::shapeClicked, this, [&model](CameraShape clicked) {
        // Recorded also for the shape in force: one undo step that changes nothing.
        recordCameraChange<CameraShapeCommand>(model, &UserCameraConfig::shape, QString::fromLatin1(rawName(clicked)));
    });
    shape->addWidget(m_shapeTitle);
    shape->addWidget(m_shapes);
    block->addLayout(shape);
    block->addWidget(makeSidebarDivider(m_block));

    m_positionTitle = new QLabel(m_block);
    m_positionTitle->setFont(textStyleFont(TextStyle::Subheadline));
    block->addWidget(m_positionTitle);
    m_grid = new CameraPositionGrid(m_block);
    m_positionTitle->setBuddy(m_grid); // which names it
    connect(m_grid, &CameraPositionGrid::positionClicked, this, [&model](CameraPosition::Position tapped) {
        const UserCameraConfigPtr config = cameraConfig(model);
        if (config && config->position() != tapped)
            recordCameraChange<CameraPositionCommand>(model, &UserCameraConfig::position, tapped);
    });
    block->addWidget(m_grid);
    block->addWidget(makeSidebarDivider(m_block));

    m_mirrorRow = new SidebarSwitchRow(
        "horizontal_mirror",
        [&model] {
            const UserCameraConfigPtr config = cameraConfig(model);
            return config && config->isMirroredHorizontally();
        },
        [&model](bool mirrored) {
            recordCameraChange<CameraMirrorCommand>(model, &UserCameraConfig::isMirroredHorizontally, mirrored);
        },
        m_block);
    block->addWidget(m_mirrorRow);
    block->addWidget(makeSidebarDivider(m_block));

    auto* shadow = new QVBoxLayout;
    shadow->setSpacing(12);
    m_shadowTitle = new QLabel(m_block);
    m_shadowTitle->setFont(textStyleFont(TextStyle::Subheadline));
    shadow->addWidget(m_shadowTitle);
    const auto addShadowRow = [this, shadow](SidebarSliderRow::Spec spec) {
        spec.smallTitle = true;
        auto* row = new SidebarSliderRow(std::move(spec), m_block);
        m_shadowRows.append(row);
        shadow->addWidget(row);
    };
    addShadowRow(sceneSettingRow<CameraShadowOpacityCommand>(model, "shadow_opacity", 0, 1,
                                                             &Scene3D::cameraShadowOpacity,
                                                             &Scene3D::setCameraShadowOpacity, qOverload<double>(&percentText),
                                                             [] { return 0.5; }));
    addShadowRow(sceneSettingRow<CameraShadowBlurCommand>(model, "shadow_blur", 0, 1, &Scene3D::cameraShadowBlur,
                                                          &Scene3D::setCameraShadowBlur, qOverload<double>(&percentText), [] { return 0.4; }));
    addShadowRow(sceneSettingRow<CameraShadowSizeCommand>(model, "shadow_size", 0, 1, &Scene3D::cameraShadowSize,
                                                          &Scene3D::setCameraShadowSize, qOverload<double>(&percentText), [] { return 0.3; }));
    block->addLayout(shadow);
    layout->addWidget(m_block);
}

void CameraPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CameraPanel::retranslate() {
    m_title->setText(localizedText("camera"));
    // A camera recorded but lost since is not "no camera recorded".
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    const std::optional<MediaProblem> lost = scene ? scene->mediaProblem(MediaProblem::Source::CameraVideo) : std::nullopt;
    m_noCamera->setText(localizedText(!lost ? "no_camera_recording"
                                      : lost->kind == MediaProblem::Kind::Missing ? "camera_file_missing"
                                                                                   : "camera_file_unreadable"));
    if (!m_hideRow)
        return;
    m_shapeTitle->setText(localizedText("shape"));
    m_positionTitle->setText(localizedText("camera_position"));
    m_shadowTitle->setText(localizedText("camera_shadow"));
}

void CameraPanel::refresh() {
    const UserCameraConfigPtr config = cameraConfig(m_model);
    if (!m_hideRow || !config)
        return;
    m_hideRow->refresh();
    m_block->setVisible(config->showCameraVideo());
    m_sizeRow->refresh();
    m_followRow->refresh();
    m_cornerRow->refresh();
    m_shapes->setCurrent(cameraShapeFromRawName(config->shape()));
    m_grid->setCurrent(config->position());
    m_mirrorRow->refresh();
    for (SidebarSliderRow* row : m_shadowRows)
        row->refresh();
}

} // namespace qv
