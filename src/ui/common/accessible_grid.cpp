#include "ui/common/accessible_grid.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QList>
#include <QWidget>

namespace qv {
namespace {

class GridInterface;

// One cell: an item of the grid's list that can be pressed.
class CellInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CellInterface(GridInterface& grid, int index) : m_grid(grid), m_index(index) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return m_index; }
    const GridInterface& grid() const { return m_grid; }

private:
    GridInterface& m_grid;
    int m_index;
};

// The grid: a list whose children are its cells, made as they are asked for and kept, under
// the ids assistive tools know them by, until the grid goes.
class GridInterface : public QAccessibleWidget {
public:
    GridInterface(QWidget* widget, AccessibleGrid& grid) : QAccessibleWidget(widget, QAccessible::List), m_grid(grid) {}
    ~GridInterface() override {
        for (QAccessible::Id id : std::as_const(m_cells))
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    AccessibleGrid& grid() const { return m_grid; }
    QWidget& gridWidget() const { return *widget(); }

    // The widget's own part of the grid is gone once the widget is being destroyed.
    int childCount() const override { return isValid() ? m_grid.accessibleCellCount() : 0; }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (m_cells.size() <= index)
            m_cells.resize(index + 1, 0);
        if (!m_cells[index])
            m_cells[index] = QAccessible::registerAccessibleInterface(
                new CellInterface(*const_cast<GridInterface*>(this), index));
        return QAccessible::accessibleInterface(m_cells[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* cell = dynamic_cast<const CellInterface*>(child);
        return cell && &cell->grid() == this && cell->isValid() ? cell->index() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        if (!isValid())
            return nullptr;
        const QPoint point = widget()->mapFromGlobal(QPoint(x, y));
        for (int index = 0; index < childCount(); ++index)
            if (m_grid.accessibleCellRect(index).contains(point))
                return child(index);
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        if (isValid() && widget()->hasFocus())
            if (QAccessibleInterface* cell = child(m_grid.focusedAccessibleCell()))
                return cell;
        return QAccessibleWidget::focusChild();
    }

private:
    AccessibleGrid& m_grid;
    mutable QList<QAccessible::Id> m_cells;
};

bool CellInterface::isValid() const {
    return m_grid.isValid() && m_index < m_grid.childCount();
}

QWindow* CellInterface::window() const {
    return m_grid.window();
}

QAccessibleInterface* CellInterface::parent() const {
    return &m_grid;
}

QString CellInterface::text(QAccessible::Text type) const {
    return type == QAccessible::Name && isValid() ? m_grid.grid().accessibleCellName(m_index) : QString();
}

QRect CellInterface::rect() const {
    if (!isValid())
        return {};
    const QRect cell = m_grid.grid().accessibleCellRect(m_index);
    return {m_grid.gridWidget().mapToGlobal(cell.topLeft()), cell.size()};
}

QAccessible::State CellInterface::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const AccessibleGrid& grid = m_grid.grid();
    const QWidget& widget = m_grid.gridWidget();
    state.focusable = true;
    state.focused = widget.hasFocus() && grid.focusedAccessibleCell() == m_index;
    state.selectable = true;
    state.selected = grid.isAccessibleCellSelected(m_index);
    // A cell scrolled out of its view. A scroll area paints its cells in its viewport, whose part
    // of the screen the area's own visible region leaves out.
    QRegion shown = widget.visibleRegion();
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(&widget))
        shown = area->viewport()->visibleRegion().translated(area->viewport()->pos());
    state.offscreen = !shown.intersects(grid.accessibleCellRect(m_index));
    return state;
}

void CellInterface::doAction(const QString& name) {
    if (name == pressAction() && isValid())
        m_grid.grid().pressAccessibleCell(m_index);
}

QAccessibleInterface* gridFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* grid = dynamic_cast<AccessibleGrid*>(object);
    return grid ? new GridInterface(static_cast<QWidget*>(object), *grid) : nullptr;
}

} // namespace

void AccessibleGrid::registerAccessibleGrid() {
    static const bool registered = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    Q_UNUSED(registered);
}

void AccessibleGrid::announceFocusedCell(QWidget& grid, int index) {
    if (!QAccessible::isActive() || !grid.hasFocus())
        return;
    if (QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(&grid)->child(index)) {
        QAccessibleEvent event(cell, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void AccessibleGrid::announceCellName(QWidget& grid, int index) {
    if (!QAccessible::isActive())
        return;
    if (QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(&grid)->child(index)) {
        QAccessibleEvent event(cell, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace qv
