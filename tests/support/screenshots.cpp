#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace qv::test {

QString saveScreenshot(QWidget& widget, const QString& name) {
    QApplication::processEvents();
    const QString folder = QStringLiteral(QV_SCREENSHOT_DIR);
    if (!QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return widget.grab().save(path) ? path : QString();
}

} // namespace qv::test
