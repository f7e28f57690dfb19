#pragma once

namespace qv {

class WindowManager;

// Hands the recording engine its optional sources (microphone, camera, input tracker) and lets
// the camera selection open and close the floating camera preview.
void wireRecordingEngine(WindowManager& windows);

} // namespace qv
