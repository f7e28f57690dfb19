#pragma once

namespace qv::test {

// The shell's registry makes the application's own windows: the launcher, the settings window
// and the editors.
void installApplicationWindows();
// Closes every window the registry holds and lets them go.
void closeApplicationWindows();

} // namespace qv::test
