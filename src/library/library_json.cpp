#include "library/library_json.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <QUrl>

namespace qv::LibraryJson {
namespace {

const QDateTime& referenceDate() {
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

std::pair<double, double> pairFrom(const JsonValueReader& value) {
    const QList<double> numbers = value.toList<double>([](const JsonValueReader& number) { return number.toDouble(); });
    if (numbers.size() != 2)
        value.fail(QStringLiteral("expected two numbers"));
    return {numbers[0], numbers[1]};
}

} // namespace

QString fileUrlText(const QString& path) {
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded(QUrl::FullyEncoded));
}

QString pathFromFileUrl(const JsonValueReader& value) {
    const QUrl url = QUrl::fromEncoded(value.toString().toUtf8(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        value.fail(QStringLiteral("expected a file URL"));
    return url.toLocalFile();
}

QJsonArray pairArray(double first, double second) {
    return QJsonArray{first, second};
}

QSizeF sizeFrom(const JsonValueReader& value) {
    const auto [width, height] = pairFrom(value);
    return {width, height};
}

QPointF pointFrom(const JsonValueReader& value) {
    const auto [x, y] = pairFrom(value);
    return {x, y};
}

double referenceSeconds(const QDateTime& date) {
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime dateFromReferenceSeconds(double seconds) {
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

QByteArray compactWithEscapedSlashes(const QJsonDocument& document) {
    // A slash can only stand inside a string in JSON text, so this touches strings alone.
    return document.toJson(QJsonDocument::Compact).replace("/", "\\/");
}

} // namespace qv::LibraryJson
