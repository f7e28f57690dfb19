#pragma once

namespace qv {

// The preview's player of the mixed microphone and system audio. It plays on its own clock;
// the timeline moves it to the playhead (seconds on the edited timeline) at every play, pause
// and jump.
class PreviewAudioPlayer {
public:
    virtual ~PreviewAudioPlayer() = default;
    virtual void seek(double seconds) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
};

} // namespace qv
