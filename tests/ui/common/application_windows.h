#pragma once

#include <QString>

class QObject;

namespace qv::test {

// The shell's registry makes the application's own windows: the launcher, the settings window
// and the editors.
void installApplicationWindows();
// Closes every window the registry holds and lets them go.
void closeApplicationWindows();
// A control or action as a failure message names it: its class, object name and text.
QString describeControl(const QObject* object);

} // namespace qv::test
