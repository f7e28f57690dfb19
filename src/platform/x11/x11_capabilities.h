#pragma once

#include <QString>

namespace qv {

// What an X server offers the recorder. On X11 nothing asks the user for permission: a
// capability is granted when the server has what the feature needs.
struct X11Capabilities {
    bool connected = false;     // the X server answered
    bool sharedMemory = false;  // MIT-SHM 1.2, for cheap frame reads
    bool getImage = false;      // a GetImage of the root window succeeds
    bool xinput2 = false;       // XInputExtension 2.x, for the listen-only input tap
    bool xtest = false;         // XTEST, for synthetic pointer events

    // "Screen recording": frames can be read, fast or not.
    bool screenRecordingGranted() const { return sharedMemory || getImage; }
    // "Accessibility": input can be observed and synthesised.
    bool accessibilityGranted() const { return xinput2 && xtest; }

    // Asks the server; xDisplay is an X display name, empty means $DISPLAY. All false when the
    // server cannot be reached.
    static X11Capabilities probe(const QString& xDisplay = {});
};

} // namespace qv
