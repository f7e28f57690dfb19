#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace qv {

class CameraPositionGrid;
class CameraShapePicker;
class SidebarSliderRow;
class SidebarSwitchRow;
class TimelineViewModel;

// The sidebar's camera page: the project's own camera overlay (hidden or shown, size, zoom
// following, corner radius, shape, anchor, mirror) and the overlay's shadow. Edits the
// scene's saved camera configuration, which is in force wherever no layout block brings one
// of its own. Each click and each slider gesture is one undo step. A project recorded without
// a camera shows only a note.
class CameraPanel : public QWidget {
    Q_OBJECT

public:
    explicit CameraPanel(TimelineViewModel& model, QWidget* parent = nullptr);

    QLabel* noCameraNote() const { return m_noCamera; }
    SidebarSwitchRow* hideRow() const { return m_hideRow; }
    // The controls shown while the overlay is.
    QWidget* cameraBlock() const { return m_block; }
    SidebarSliderRow* sizeRow() const { return m_sizeRow; }
    SidebarSwitchRow* followZoomRow() const { return m_followRow; }
    SidebarSliderRow* cornerRadiusRow() const { return m_cornerRow; }
    CameraShapePicker* shapePicker() const { return m_shapes; }
    CameraPositionGrid* positionGrid() const { return m_grid; }
    SidebarSwitchRow* mirrorRow() const { return m_mirrorRow; }
    // Shadow opacity, blur and size.
    const QList<SidebarSliderRow*>& shadowRows() const { return m_shadowRows; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();
    void buildCameraControls(QWidget* content);

    TimelineViewModel& m_model;
    QLabel* m_title = nullptr;
    QLabel* m_noCamera = nullptr;
    QWidget* m_content = nullptr;
    SidebarSwitchRow* m_hideRow = nullptr;
    QWidget* m_block = nullptr;
    SidebarSliderRow* m_sizeRow = nullptr;
    SidebarSwitchRow* m_followRow = nullptr;
    SidebarSliderRow* m_cornerRow = nullptr;
    QLabel* m_shapeTitle = nullptr;
    CameraShapePicker* m_shapes = nullptr;
    QLabel* m_positionTitle = nullptr;
    CameraPositionGrid* m_grid = nullptr;
    SidebarSwitchRow* m_mirrorRow = nullptr;
    QLabel* m_shadowTitle = nullptr;
    QList<SidebarSliderRow*> m_shadowRows;
};

} // namespace qv
