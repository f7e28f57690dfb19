#pragma once

#include "project/cursor_type.h"

#include <QList>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

namespace qv {

class SidebarSliderRow;
class SidebarSwitchRow;
class TimelineViewModel;

// The sidebar's cursor page: hide the cursor, its size, one shape forced over the whole video
// in place of the recorded shapes ("none" or the built-in touch cursor), and how strongly it
// tilts while it moves. Each change is one undo step; a choice equal to the current one
// records nothing.
class CursorPanel : public QWidget {
    Q_OBJECT

public:
    // The forced shapes offered after "none".
    static const QList<CursorType>& builtInCursors();

    explicit CursorPanel(TimelineViewModel& model, QWidget* parent = nullptr);

    // Records a forced shape change (none: the recorded shapes) unless it is in force already.
    void chooseForcedCursor(const std::optional<CursorType>& type);

    SidebarSwitchRow* hideRow() const { return m_hideRow; }
    SidebarSliderRow* sizeRow() const { return m_sizeRow; }
    SidebarSliderRow* rotationRow() const { return m_rotationRow; }
    QLabel* previewTitle() const { return m_previewTitle; }
    // "none" first, then one tile per built-in cursor.
    const QList<QAbstractButton*>& tiles() const { return m_tiles; }
    // The size, shape and tilt sections, shown while the cursor is.
    QWidget* settingsSection() const { return m_sections; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();

    TimelineViewModel& m_model;
    QLabel* m_title = nullptr;
    QLabel* m_previewTitle = nullptr;
    SidebarSwitchRow* m_hideRow = nullptr;
    QWidget* m_sections = nullptr;
    SidebarSliderRow* m_sizeRow = nullptr;
    SidebarSliderRow* m_rotationRow = nullptr;
    QList<QAbstractButton*> m_tiles;
};

} // namespace qv
