#include "ui/library/built_in_background_pickers.h"

#include "editing/appearance_commands.h"
#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "library/built_in_backgrounds.h"
#include "library/gradient_style.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/library/library_icons.h"
#include "ui/common/named_colors.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmapCache>

namespace qv {
namespace {

QStringList gradientValues() {
    QStringList values;
    for (const GradientStyle& style : GradientStyle::presets())
        values.append(style.stringValue());
    return values;
}

} // namespace

BuiltInBackgroundPicker::BuiltInBackgroundPicker(TimelineViewModel& model, BackgroundType kind, QStringList values,
                                                 int areaHeight, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_kind(kind), m_values(std::move(values)),
      m_grid(new SwatchGrid(AppColor::appAccent(), NamedColor::gray(), false)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid is the Tab stop; the view only follows its focus ring.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setFixedHeight(areaHeight);
    setWidget(m_grid);
    connect(m_grid, &SwatchGrid::cellActivated, this, [this](int index) { selectValue(m_values.value(index)); });
    // The view has no scroll bar to show where the focus went: it follows the ring, with the
    // ring's own margin in sight.
    connect(m_grid, &SwatchGrid::focusedCellShown, this, [this](const QRect& cell) {
        ensureVisible(cell.center().x(), cell.center().y(), cell.width() / 2 + SwatchGrid::padding,
                      cell.height() / 2 + SwatchGrid::padding);
    });
}

void BuiltInBackgroundPicker::bindScene(void (Scene3D::*changed)()) {
    m_binding = std::make_unique<SceneBinding>(
        this, m_model,
        [this, changed](Scene3D& scene) {
            return QList<QMetaObject::Connection>{connect(&scene, changed, this, &BuiltInBackgroundPicker::rebuild)};
        },
        [this] { rebuild(); });
    rebuild();
}

void BuiltInBackgroundPicker::rebuild() {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    const QString current = scene ? sceneValue(*scene) : QString();
    QList<SwatchGrid::Cell> cells;
    for (int index = 0; index < m_values.size(); ++index) {
        const QString& value = m_values[index];
        cells.append({[this, value](QPainter& painter, const QRectF& cell) { paintValue(painter, cell, value); },
                      scene && value == current, toolTip(value), cellName(index, value)});
    }
    m_grid->setCells(std::move(cells));
    m_grid->setAccessibleName(localizedText(titleKey(m_kind).toLatin1().constData()));
}

void BuiltInBackgroundPicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QScrollArea::changeEvent(event);
}

void BuiltInBackgroundPicker::selectValue(const QString& value) {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    EditHistoryManager* history = m_model.editHistoryManager();
    if (!scene || !history || value.isEmpty())
        return;
    const QString current = sceneValue(*scene);
    if (current == value)
        return;
    history->execute(makeCommand(scene.get(), current, value));
}

WallpaperSelector::WallpaperSelector(TimelineViewModel& model, QWidget* parent)
    : BuiltInBackgroundPicker(model, BackgroundType::Wallpaper, builtInWallpaperNames(), 96, parent) {
    bindScene(&Scene3D::wallpaperNameChanged);
}

QString WallpaperSelector::sceneValue(const Scene3D& scene) const {
    return scene.wallpaperName();
}

EditCommandPtr WallpaperSelector::makeCommand(Scene3D* scene, const QString& oldValue, const QString& newValue) const {
    return std::make_shared<WallpaperCommand>(scene, oldValue, newValue);
}

void WallpaperSelector::paintValue(QPainter& painter, const QRectF& cell, const QString& value) const {
    const QString path = wallpaperPreviewResourcePath(value);
    QPixmap preview;
    if (!QPixmapCache::find(path, &preview) && preview.load(path))
        QPixmapCache::insert(path, preview);
    if (preview.isNull()) {
        painter.fillRect(cell, NamedColor::gray());
        return;
    }
    // Fill the square, keeping the picture's proportions; the clip cuts the overflow.
    const QSizeF size = QSizeF(preview.size()).scaled(cell.size(), Qt::KeepAspectRatioByExpanding);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(cell.center() - QPointF(size.width() / 2, size.height() / 2), size), preview,
                       QRectF(preview.rect()));
}

QString WallpaperSelector::cellName(int index, const QString&) const {
    return localizedFormat("wallpaper_number", {QString::number(index + 1)});
}

SolidColorSelector::SolidColorSelector(TimelineViewModel& model, QWidget* parent)
    : BuiltInBackgroundPicker(model, BackgroundType::Color, builtInSolidColors(), 220, parent) {
    bindScene(&Scene3D::solidColorNameChanged);
}

QString SolidColorSelector::sceneValue(const Scene3D& scene) const {
    return scene.solidColorName();
}

EditCommandPtr SolidColorSelector::makeCommand(Scene3D* scene, const QString& oldValue, const QString& newValue) const {
    return std::make_shared<SolidColorCommand>(scene, oldValue, newValue);
}

void SolidColorSelector::paintValue(QPainter& painter, const QRectF& cell, const QString& value) const {
    painter.fillRect(cell, colorFromColorString(value));
}

QString SolidColorSelector::cellName(int, const QString& value) const {
    return localizedFormat("color_value", {value});
}

GradientSelector::GradientSelector(TimelineViewModel& model, QWidget* parent)
    : BuiltInBackgroundPicker(model, BackgroundType::Gradient, gradientValues(), 220, parent) {
    bindScene(&Scene3D::gradientStyleNameChanged);
}

QString GradientSelector::sceneValue(const Scene3D& scene) const {
    return scene.gradientStyleName();
}

EditCommandPtr GradientSelector::makeCommand(Scene3D* scene, const QString& oldValue, const QString& newValue) const {
    return std::make_shared<GradientCommand>(scene, oldValue, newValue);
}

void GradientSelector::paintValue(QPainter& painter, const QRectF& cell, const QString& value) const {
    const std::optional<GradientStyle> style = GradientStyle::fromString(value);
    if (!style)
        return;
    // Top-leading to bottom-trailing, whatever the style's angle.
    QLinearGradient gradient(cell.topLeft(), cell.bottomRight());
    for (const GradientColor& stop : style->colors)
        gradient.setColorAt(std::clamp(stop.stop / 100.0, 0.0, 1.0), stop.color);
    painter.fillRect(cell, gradient);
}

QString GradientSelector::cellName(int index, const QString&) const {
    return localizedFormat("gradient_number", {QString::number(index + 1)});
}

} // namespace qv
