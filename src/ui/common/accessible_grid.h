#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace qv {

// A custom-painted grid of cells as assistive tools see it: the widget is a list and each cell
// an item of it, with its name, place and state, that a screen reader moves through and presses.
// A widget derives from this beside QWidget, calls registerAccessibleGrid() when it is made and
// announceFocusedCell() when its focused cell moves. The widget's own accessible name names the
// whole grid.
class AccessibleGrid {
public:
    virtual ~AccessibleGrid() = default;

    virtual int accessibleCellCount() const = 0;
    virtual QString accessibleCellName(int index) const = 0;
    // In the widget's coordinates.
    virtual QRect accessibleCellRect(int index) const = 0;
    virtual bool isAccessibleCellSelected(int index) const = 0;
    // The cell that the arrow keys move from; -1 without one.
    virtual int focusedAccessibleCell() const = 0;
    // What a click on the cell does.
    virtual void pressAccessibleCell(int index) = 0;

protected:
    // Lets assistive tools see such grids: once per process, from the first grid made.
    static void registerAccessibleGrid();
    // Tells assistive tools that the focus ring of `grid`, which has the keyboard focus, went to
    // the cell.
    static void announceFocusedCell(QWidget& grid, int index);
    // Tells assistive tools that the cell's name changed (what it stands for changed).
    static void announceCellName(QWidget& grid, int index);
};

} // namespace qv
