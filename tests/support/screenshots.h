#pragma once

#include <QString>

class QWidget;

namespace qv::test {

// Grabs the widget as it is drawn now and writes it to the build's screenshots folder as
// <name>.png; returns the file's path, empty when it could not be written.
QString saveScreenshot(QWidget& widget, const QString& name);

} // namespace qv::test
