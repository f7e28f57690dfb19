#pragma once

#include "project/user_camera_config.h"

#include <QWidget>

class QLabel;

namespace qv {

class CameraPositionGrid;
class CameraShapePicker;
class SidebarSliderRow;
class SidebarSwitchRow;
class TimelineViewModel;

// The camera overlay of one layout block (its "default" mode): size, zoom following, corner
// radius, shape, anchor and mirror. Every change stores a changed copy in the block, never
// the block's object itself, so a configuration shared with another block or with the
// project's own stays as it is. Each click and each slider gesture is one undo step that holds
// the block's whole configuration before and after; nothing is recorded when the two are
// equal (sizes and radii within 0.001).
class LayoutCameraSettings : public QWidget {
    Q_OBJECT

public:
    LayoutCameraSettings(TimelineViewModel& model, qsizetype blockIndex, QWidget* parent = nullptr);

    bool isValidIndex() const;
    // The block's configuration, or a default one when the index names no block.
    // Each call writes to standard output which of the two it returns.
    UserCameraConfigPtr currentCameraConfig() const;

    SidebarSliderRow* sizeRow() const { return m_sizeRow; }
    SidebarSwitchRow* followZoomRow() const { return m_followRow; }
    SidebarSliderRow* cornerRadiusRow() const { return m_cornerRow; }
    CameraShapePicker* shapePicker() const { return m_shapes; }
    CameraPositionGrid* positionGrid() const { return m_grid; }
    SidebarSwitchRow* mirrorRow() const { return m_mirrorRow; }

    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    // Records one change from the current configuration to a copy changed by `change`.
    void recordChange(const std::function<void(UserCameraConfig&)>& change);
    // Stores a changed copy in the block at once (a slider's movement), without a command.
    void applyLive(const std::function<void(UserCameraConfig&)>& change);
    void gestureStarted();
    void gestureEnded();

    TimelineViewModel& m_model;
    qsizetype m_index;
    UserCameraConfigPtr m_initialConfig; // the configuration when the running drag began
    SidebarSliderRow* m_sizeRow = nullptr;
    SidebarSwitchRow* m_followRow = nullptr;
    SidebarSliderRow* m_cornerRow = nullptr;
    QLabel* m_shapeTitle = nullptr;
    CameraShapePicker* m_shapes = nullptr;
    QLabel* m_positionTitle = nullptr;
    CameraPositionGrid* m_grid = nullptr;
    SidebarSwitchRow* m_mirrorRow = nullptr;
};

} // namespace qv
