#pragma once

#include "base/json_reader.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QPointF>
#include <QSizeF>
#include <QString>

namespace qv::LibraryJson {

// A path as the absolute, percent-encoded file URL the list files keep ("file:///...").
QString fileUrlText(const QString& path);
// The local path of such a URL; a text that is not a file URL fails the read.
QString pathFromFileUrl(const JsonValueReader& value);

QJsonArray pairArray(double first, double second); // [first, second]
QSizeF sizeFrom(const JsonValueReader& value);     // exactly two numbers
QPointF pointFrom(const JsonValueReader& value);   // exactly two numbers

// Dates as seconds since 2001-01-01 00:00:00 UTC, fractions kept.
double referenceSeconds(const QDateTime& date);
QDateTime dateFromReferenceSeconds(double seconds);

// Compact JSON with every "/" written as "\/".
QByteArray compactWithEscapedSlashes(const QJsonDocument& document);

} // namespace qv::LibraryJson
