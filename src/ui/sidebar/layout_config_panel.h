#pragma once

#include "project/layout_group.h"

#include <QWidget>

#include <array>
#include <optional>

class QLabel;

namespace qv {

class LayoutCameraSettings;
class PillButton;
class SidebarSwitchRow;
class TimelineViewModel;

// The settings of one layout block, shown in the sidebar's place while the block is selected:
// back to the sidebar, the block's mode as three tabs ("默认", "关闭", "全屏"), and the mode's
// page: the block's own camera overlay for the default mode, a switch that enables or disables
// the block for the other two. Each change is one undo step. An index that no longer names a
// block shows only "back" and a note.
class LayoutConfigPanel : public QWidget {
    Q_OBJECT

public:
    // The tabs in order and the mode each stands for.
    static constexpr std::array<LayoutGroupType, 3> tabTypes{LayoutGroupType::Normal, LayoutGroupType::Closed,
                                                             LayoutGroupType::Fullscreen};

    LayoutConfigPanel(TimelineViewModel& model, qsizetype blockIndex, QWidget* parent = nullptr);

    bool isValidIndex() const;
    // The tab of the block's mode (the base mode shows as the default tab).
    LayoutGroupType selectedTab() const;
    // Records the mode change, also to the mode in force (one step that changes nothing).
    void chooseTab(LayoutGroupType type);
    void goBack();

    PillButton* backButton() const { return m_back; }
    PillButton* tabButton(LayoutGroupType type) const;
    QLabel* invalidNote() const { return m_invalid; }
    LayoutCameraSettings* cameraSettings() const { return m_cameraSettings; }
    SidebarSwitchRow* enabledRow() const { return m_enabledRow; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();

    TimelineViewModel& m_model;
    qsizetype m_index;
    PillButton* m_back = nullptr;
    QLabel* m_invalid = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_title = nullptr;
    std::array<PillButton*, 3> m_tabs{};
    LayoutCameraSettings* m_cameraSettings = nullptr;
    SidebarSwitchRow* m_enabledRow = nullptr;
};

} // namespace qv
