#include "ui/settings/settings_sidebar.h"

#include "project/localized_text.h"
#include "ui/common/focus_ring.h"
#include "ui/common/hex_color.h"
#include "ui/common/text_styles.h"
#include "ui/settings/symbol_icon.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace qv {

namespace {

// A page's row as a screen reader reads it: an item of the sidebar's list, selected while its
// page shows.
class SidebarRowAccessible : public QAccessibleInterface {
public:
    SidebarRowAccessible(SettingsSidebar* sidebar, SettingsPage page) : m_sidebar(sidebar), m_page(page) {}

    bool isValid() const override { return m_sidebar; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_sidebar ? m_sidebar->window()->windowHandle() : nullptr; }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation) const override {
        return {};
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_sidebar.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? localizedText(titleKey(m_page)) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_sidebar) return {};
        const QRect row = m_sidebar->rowRect(m_page);
        return {m_sidebar->mapToGlobal(row.topLeft()), row.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.selectable = true;
        state.focusable = true;
        state.selected = m_sidebar && m_sidebar->selectedPage() == m_page;
        state.focused = state.selected && m_sidebar->hasFocus();
        return state;
    }

private:
    QPointer<SettingsSidebar> m_sidebar;
    SettingsPage m_page;
};

// The sidebar as a list of its pages, named for what it chooses.
class SidebarAccessible : public QAccessibleWidget {
public:
    explicit SidebarAccessible(SettingsSidebar* sidebar) : QAccessibleWidget(sidebar, QAccessible::List) {
        for (SettingsPage page : allSettingsPages())
            m_rows.append(QAccessible::registerAccessibleInterface(new SidebarRowAccessible(sidebar, page)));
    }
    ~SidebarAccessible() override {
        for (QAccessible::Id row : std::as_const(m_rows)) QAccessible::deleteAccessibleInterface(row);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return localizedText("settings_pages");
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return int(m_rows.size()); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < m_rows.size() ? QAccessible::accessibleInterface(m_rows[index]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (QAccessible::accessibleInterface(m_rows[i]) == child) return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const auto* sidebar = static_cast<const SettingsSidebar*>(widget());
        const QPoint at = sidebar->mapFromGlobal(QPoint(x, y));
        for (SettingsPage page : allSettingsPages())
            if (sidebar->rowRect(page).contains(at)) return child(int(allSettingsPages().indexOf(page)));
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const auto* sidebar = static_cast<const SettingsSidebar*>(widget());
        return sidebar->hasFocus() ? child(int(allSettingsPages().indexOf(sidebar->selectedPage()))) : nullptr;
    }

private:
    QList<QAccessible::Id> m_rows;
};

QAccessibleInterface* sidebarAccessible(const QString& className, QObject* object) {
    auto* sidebar = qobject_cast<SettingsSidebar*>(object);
    return sidebar && className == QLatin1String(SettingsSidebar::staticMetaObject.className())
               ? new SidebarAccessible(sidebar)
               : nullptr;
}

} // namespace

SettingsSidebar::SettingsSidebar(SettingsPage selected, QWidget* parent) : QWidget(parent), m_selected(selected) {
    static const bool readable = (QAccessible::installFactory(sidebarAccessible), true);
    Q_UNUSED(readable);
    setFixedWidth(width);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFont(fixedSizeFont(16));
}

int SettingsSidebar::symbolSize() const {
    return QFontInfo(font()).pixelSize();
}

void SettingsSidebar::setSelectedPage(SettingsPage page) {
    if (m_selected == page) return;
    m_selected = page;
    update();
    // A screen reader follows the selection (and, with the keyboard here, the focus) to the row.
    const int row = int(allSettingsPages().indexOf(page));
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(row);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(row);
        QAccessible::updateAccessibility(&focus);
    }
}

QRect SettingsSidebar::rowRect(SettingsPage page) const {
    const int index = int(allSettingsPages().indexOf(page));
    return QRect(inset, topMargin + index * rowHeight, width - 2 * inset, rowHeight);
}

void SettingsSidebar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    const int side = symbolSize();
    for (SettingsPage page : allSettingsPages()) {
        const QRect row = rowRect(page);
        if (page == m_selected) {
            QPainterPath path;
            path.addRoundedRect(QRectF(row), 5, 5);
            QColor tint = AppColor::appAccent();
            tint.setAlphaF(0.2);
            painter.fillPath(path, tint);
            if (hasFocus())
                paintFocusRing(painter, QRectF(row), 5);
        }
        const QColor text = palette().color(QPalette::WindowText);
        // The symbol is the title's size, centred in its 20-wide frame.
        painter.drawPixmap(QPoint(row.left() + 10 + (20 - side) / 2, row.center().y() - side / 2),
                           symbolPixmap(iconName(page), side, text, devicePixelRatioF()));
        painter.setPen(text);
        const QRect title = row.adjusted(40, 0, -6, 0);
        painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(localizedText(titleKey(page)), Qt::ElideRight, title.width()));
    }
}

void SettingsSidebar::mousePressEvent(QMouseEvent* event) {
    for (SettingsPage page : allSettingsPages()) {
        if (rowRect(page).contains(event->position().toPoint())) {
            setSelectedPage(page);
            emit pageChosen(page);
            return;
        }
    }
}

void SettingsSidebar::keyPressEvent(QKeyEvent* event) {
    const auto& pages = allSettingsPages();
    const int index = int(pages.indexOf(m_selected));
    int next = index;
    if (event->key() == Qt::Key_Up) next = std::max(0, index - 1);
    else if (event->key() == Qt::Key_Down) next = std::min(int(pages.size()) - 1, index + 1);
    else return QWidget::keyPressEvent(event);
    if (next != index) {
        setSelectedPage(pages[next]);
        emit pageChosen(pages[next]);
    }
}

void SettingsSidebar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) update();
    QWidget::changeEvent(event);
}

} // namespace qv
