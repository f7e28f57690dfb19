#include "ui/timeline/badge_row.h"

#include "ui/timeline/timeline_icons.h"

#include <QFontMetricsF>
#include <QPainter>

namespace qv {

BadgeRow& BadgeRow::icon(const QString& symbol, double size, const QColor& color) {
    m_items.push_back({Item::Kind::Icon, symbol, {}, color, size, nullptr});
    return *this;
}

BadgeRow& BadgeRow::text(const QString& text, const QFont& font, const QColor& color) {
    m_items.push_back({Item::Kind::Text, text, font, color, 0, nullptr});
    return *this;
}

BadgeRow& BadgeRow::separator(double height) {
    m_items.push_back({Item::Kind::Separator, {}, {}, QColor(255, 255, 255, 77), height, nullptr});
    return *this;
}

BadgeRow& BadgeRow::group(const BadgeRow& row, double gap) {
    m_items.push_back({Item::Kind::Group, {}, {}, {}, gap, std::make_shared<BadgeRow>(row)});
    return *this;
}

double BadgeRow::width() const {
    double total = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0)
            total += spacingBefore(i);
        total += itemWidth(m_items[i]);
    }
    return total;
}

double BadgeRow::height() const {
    double tallest = 0;
    for (const Item& item : m_items)
        tallest = std::max(tallest, itemHeight(item));
    return tallest;
}

void BadgeRow::draw(QPainter& painter, QPointF centre) const {
    double x = centre.x() - width() / 2;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0)
            x += spacingBefore(i);
        const Item& item = m_items[i];
        const double w = itemWidth(item);
        const double h = itemHeight(item);
        const QRectF box(x, centre.y() - h / 2, w, h);
        switch (item.kind) {
        case Item::Kind::Icon:
            painter.drawPixmap(box,
                               timelineIcon(item.content, item.color, item.size, painter.device()->devicePixelRatioF()),
                               QRectF());
            break;
        case Item::Kind::Text:
            painter.setFont(item.font);
            painter.setPen(item.color);
            painter.drawText(box, Qt::AlignCenter, item.content);
            break;
        case Item::Kind::Separator:
            painter.fillRect(box, item.color);
            break;
        case Item::Kind::Group:
            item.group->draw(painter, box.center());
            break;
        }
        x += w;
    }
}

double BadgeRow::spacingBefore(size_t i) const {
    return m_items[i].kind == Item::Kind::Group ? m_items[i].size : m_spacing;
}

double BadgeRow::itemWidth(const Item& item) {
    switch (item.kind) {
    case Item::Kind::Icon:
        return item.size;
    case Item::Kind::Text:
        return QFontMetricsF(item.font).horizontalAdvance(item.content);
    case Item::Kind::Separator:
        return 1;
    case Item::Kind::Group:
        return item.group->width();
    }
    return 0;
}

double BadgeRow::itemHeight(const Item& item) {
    switch (item.kind) {
    case Item::Kind::Icon:
    case Item::Kind::Separator:
        return item.size;
    case Item::Kind::Text:
        return QFontMetricsF(item.font).height();
    case Item::Kind::Group:
        return item.group->height();
    }
    return 0;
}

void drawRows(QPainter& painter, const QList<BadgeRow>& rows, QPointF centre) {
    constexpr double rowGap = 2;
    double total = -rowGap;
    for (const BadgeRow& row : rows)
        total += row.height() + rowGap;
    double y = centre.y() - total / 2;
    for (const BadgeRow& row : rows) {
        row.draw(painter, {centre.x(), y + row.height() / 2});
        y += row.height() + rowGap;
    }
}

} // namespace qv
