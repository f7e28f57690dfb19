#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace qv::test {

QString saveScreenshot(QWidget& widget, const QString& name) {
    QApplication::processEvents();
    return saveScreenshot(widget.grab().toImage(), name);
}

QString saveScreenshot(const QImage& picture, const QString& name) {
    const QString folder = QStringLiteral(QV_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return picture.save(path) ? path : QString();
}

} // namespace qv::test
