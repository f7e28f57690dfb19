#pragma once

#include "editing/edit_command.h"
#include "project/background_type.h"
#include "ui/library/scene_binding.h"
#include "ui/library/swatch_grid.h"

#include <QMetaObject>
#include <QScrollArea>
#include <QStringList>

#include <memory>

namespace qv {

class Scene3D;
class TimelineViewModel;

// A picker of one built-in background value (wallpaper, solid colour, gradient): a scrolling
// grid of swatches whose mark follows the scene's value for its kind, whatever kind the scene
// shows. A tap on another swatch, or Space or Return on it, runs one undoable command on the
// editor's history. Assistive tools read the grid by its kind's name and each swatch by its own.
class BuiltInBackgroundPicker : public QScrollArea {
    Q_OBJECT
public:
    // The values offered, in grid order.
    const QStringList& values() const { return m_values; }
    SwatchGrid& grid() const { return *m_grid; }
    // What a tap on the value does: nothing when it is the scene's value already.
    void selectValue(const QString& value);

protected:
    BuiltInBackgroundPicker(TimelineViewModel& model, BackgroundType kind, QStringList values, int areaHeight,
                            QWidget* parent);
    // Finishes construction: binds to the scene's change signal and builds the cells.
    void bindScene(void (Scene3D::*changed)());

    virtual QString sceneValue(const Scene3D& scene) const = 0;
    virtual EditCommandPtr makeCommand(Scene3D* scene, const QString& oldValue, const QString& newValue) const = 0;
    virtual void paintValue(QPainter& painter, const QRectF& cell, const QString& value) const = 0;
    virtual QString toolTip(const QString&) const { return {}; }
    // The swatch's name in the interface's language.
    virtual QString cellName(int index, const QString& value) const = 0;

    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    TimelineViewModel& m_model;
    BackgroundType m_kind;
    QStringList m_values;
    SwatchGrid* m_grid;
    std::unique_ptr<SceneBinding> m_binding;
};

// The eight built-in wallpapers, by their "_preview" pictures (a gray square when missing).
class WallpaperSelector final : public BuiltInBackgroundPicker {
    Q_OBJECT
public:
    explicit WallpaperSelector(TimelineViewModel& model, QWidget* parent = nullptr);

protected:
    QString sceneValue(const Scene3D& scene) const override;
    EditCommandPtr makeCommand(Scene3D* scene, const QString& oldValue, const QString& newValue) const override;
    void paintValue(QPainter& painter, const QRectF& cell, const QString& value) const override;
    QString cellName(int index, const QString& value) const override;
};

// The 38 built-in solid colours.
class SolidColorSelector final : public BuiltInBackgroundPicker {
    Q_OBJECT
public:
    explicit SolidColorSelector(TimelineViewModel& model, QWidget* parent = nullptr);

protected:
    QString sceneValue(const Scene3D& scene) const override;
    EditCommandPtr makeCommand(Scene3D* scene, const QString& oldValue, const QString& newValue) const override;
    void paintValue(QPainter& painter, const QRectF& cell, const QString& value) const override;
    QString toolTip(const QString& value) const override { return value; }
    QString cellName(int index, const QString& value) const override;
};

// The 32 built-in gradients, compared and stored by their string form.
class GradientSelector final : public BuiltInBackgroundPicker {
    Q_OBJECT
public:
    explicit GradientSelector(TimelineViewModel& model, QWidget* parent = nullptr);

protected:
    QString sceneValue(const Scene3D& scene) const override;
    EditCommandPtr makeCommand(Scene3D* scene, const QString& oldValue, const QString& newValue) const override;
    void paintValue(QPainter& painter, const QRectF& cell, const QString& value) const override;
    QString cellName(int index, const QString& value) const override;
};

} // namespace qv
