#include "ui/timeline/scissors_cursor.h"

#include "ui/timeline/timeline_icons.h"

#include <QFile>
#include <QPainter>

namespace qv {

QCursor makeScissorsCursor() {
    constexpr int canvas = 32;
    constexpr int symbol = 24;
    const QPixmap white = timelineIcon(QStringLiteral("scissors"), Qt::white, symbol);
    const QPixmap rim = timelineIcon(QStringLiteral("scissors"), QColor(0, 0, 0, 200), symbol);
    if (!QFile::exists(QStringLiteral(":/icons/timeline/scissors.svg")))
        return QCursor(Qt::CrossCursor);
    QPixmap image(canvas, canvas);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(canvas / 2.0, canvas / 2.0);
    painter.rotate(-90);
    painter.translate(-canvas / 2.0, -canvas / 2.0);
    const QRect target(4, 4, symbol, symbol);
    for (const QPoint offset : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)})
        painter.drawPixmap(target.translated(offset), rim);
    painter.drawPixmap(target, white);
    painter.end();
    return QCursor(image, canvas / 2, canvas / 2);
}

} // namespace qv
