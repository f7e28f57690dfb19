#pragma once

namespace qv {

// Connects the account's window steps to the window registry; the application calls it once at
// start-up. After either sign-in: "login" closes, then the launcher opens when screen recording
// and accessibility are granted, else the permission window. After the settings side's full
// sign-out: "settings" and "main" close and the login window opens.
void installAccountWindowSteps();

// Everything the application sets up once for the settings, language and account: the in-app
// language's tables, the restore of the signed-in user and its token check, the window steps
// above and the makers of the "settings" and "login" windows. Call it after the QApplication
// exists, before any window.
void installSettingsAndAccount();

// The step after a sign-in, with the permissions as found.
void finishSignIn(bool screenRecordingGranted, bool accessibilityGranted);

} // namespace qv
