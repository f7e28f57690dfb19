#pragma once

#include "project/timeline_group.h"

#include <QList>
#include <QString>

namespace qv {

class ExportFramePlan;
class Scene3D;

enum class AudioSource { microphone, systemAudio };

// One stretch of a recorded audio file placed on the mix's time line.
struct AudioClip {
    double sourceStart = 0;     // seconds in the file
    double sourceDuration = 0;  // seconds of the file
    double placeAt = 0;         // seconds on the mix's time line
    double speed = 1;           // tempo factor, pitch kept: 2 plays the stretch in half the time
    float volume = 1;

    double outputDuration() const { return sourceDuration / speed; }
    double end() const { return placeAt + outputDuration(); }
    bool operator==(const AudioClip&) const = default;
};

// The clips of one recorded file, in time-line order.
struct AudioTrackPlan {
    AudioSource source = AudioSource::microphone;
    QString path;
    QList<AudioClip> clips;
    bool operator==(const AudioTrackPlan&) const = default;
};

// Where the segments' audio lands.
enum class SkippedSegmentPlacement {
    // The export writes the frames of the segments that play back to back, so everything
    // after a skipped segment moves earlier by the time of the frame steps the export drops
    // before it (its frame plan's), and stays with its picture. Without a frame plan, by the
    // skipped length.
    closeGaps,
    // The editor's time line: every segment at its own start; skipped ones are silent.
    timelineTimes,
};

struct AudioMixInputs {
    QString microphonePath;
    bool isMicrophoneMuted = false;
    QString systemAudioPath;
    bool isSystemAudioMuted = false;
};

// The audio of an edited project: the microphone and system-audio recordings cut to the
// timeline's segments, each segment's stretch stretched by its speed and played at its own
// volume for that source. Skipped segments play nothing; a muted source, or one whose file
// is missing, is left out altogether. Used by the export's mix and the editor's preview.
struct AudioMixPlan {
    QList<AudioTrackPlan> tracks;  // the microphone first
    bool hasRecordedAudio = false; // a microphone or system-audio file exists, muted or not
    bool operator==(const AudioMixPlan&) const = default;

    bool isEmpty() const { return tracks.isEmpty(); }
    // The latest clip end, 0 without clips.
    double duration() const;

    static AudioMixPlan make(const QList<TimelineGroup>& timeline, const AudioMixInputs& inputs,
                             SkippedSegmentPlacement placement, const ExportFramePlan* frames = nullptr);
    // The plan of a scene's segments, mutes and recorded files.
    static AudioMixPlan forScene(const Scene3D& scene, SkippedSegmentPlacement placement,
                                 const ExportFramePlan* frames = nullptr);
};

} // namespace qv
