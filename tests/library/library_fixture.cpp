#include "library/library_fixture.h"

#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QUuid>

namespace qv::test {

QString writeTestImage(const QString& path, QSize size, QColor color, int dotsPerInch) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, std::max(1, size.height() / 8)));
    painter.drawLine(0, size.height(), size.width(), 0);
    painter.end();
    if (dotsPerInch > 0) {
        const int dotsPerMeter = int(std::lround(dotsPerInch / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    image.save(path);
    return path;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QString sha256Hex(const QString& path) {
    return QString::fromLatin1(QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex());
}

QString freshFolder(const QString& name) {
    const QString path = QDir(testHome()).filePath(name + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(path);
    return path;
}

} // namespace qv::test
