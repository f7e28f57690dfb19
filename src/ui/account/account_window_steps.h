#pragma once

namespace qv {

// Connects the account's window steps to the window registry; the application calls it once at
// start-up. After either sign-in: "login" closes, then the launcher opens when screen recording
// and accessibility are granted, else the permission window. After the settings side's full
// sign-out: "settings" and "main" close and the login window opens.
void installAccountWindowSteps();

// The step after a sign-in, with the permissions as found.
void finishSignIn(bool screenRecordingGranted, bool accessibilityGranted);

} // namespace qv
