#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace qv {

// A row of icons and texts drawn centred on a point: the labels and badges of timeline blocks.
class BadgeRow {
public:
    explicit BadgeRow(double spacing) : m_spacing(spacing) {}
    BadgeRow& icon(const QString& symbol, double size, const QColor& color = Qt::white);
    BadgeRow& text(const QString& text, const QFont& font, const QColor& color = Qt::white);
    // A thin upright bar, as between the parts of a label.
    BadgeRow& separator(double height);
    // Another row, `gap` points after the items so far.
    BadgeRow& group(const BadgeRow& row, double gap);

    double width() const;
    double height() const;
    void draw(QPainter& painter, QPointF centre) const;

private:
    struct Item {
        enum class Kind { Icon, Text, Separator, Group } kind = Kind::Icon;
        QString content; // the symbol or the text
        QFont font;
        QColor color;
        double size = 0; // an icon's size, a separator's height, a group's gap
        std::shared_ptr<BadgeRow> group;
    };

    double spacingBefore(size_t i) const;
    static double itemWidth(const Item& item);
    static double itemHeight(const Item& item);

    double m_spacing;
    std::vector<Item> m_items;
};

// Rows stacked 2 points apart, centred on a point.
void drawRows(QPainter& painter, const QList<BadgeRow>& rows, QPointF centre);

} // namespace qv
