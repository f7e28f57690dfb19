#pragma once

namespace qv {

class WindowManager;

// Hands the recording engine its optional sources (microphone, camera, input tracker), keeps the
// display's window contents for the windows a recording leaves out, and lets the camera
// selection open and close the floating camera preview. Called before the first window shows.
void wireRecordingEngine(WindowManager& windows);

} // namespace qv
