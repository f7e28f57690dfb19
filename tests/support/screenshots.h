#pragma once

#include <QString>

class QImage;
class QWidget;

namespace qv::test {

// Grabs the widget as it is drawn now and writes it to the build's screenshots folder as
// <name>.png; returns the file's path, empty when it could not be written.
QString saveScreenshot(QWidget& widget, const QString& name);
// Writes a picture made otherwise (a rendered frame) there in the same way.
QString saveScreenshot(const QImage& picture, const QString& name);

} // namespace qv::test
