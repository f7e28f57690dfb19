#include "export/audio_mix_plan.h"

#include "base/logging.h"
#include "export/export_frame_plan.h"
#include "scene/scene3d.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

float volumeOf(const TimelineGroup& segment, AudioSource source) {
    return source == AudioSource::microphone ? segment.microphoneVolume : segment.systemVolume;
}

QList<AudioClip> clipsOf(const QList<TimelineGroup>& timeline, AudioSource source, SkippedSegmentPlacement placement,
                         const ExportFramePlan* frames) {
    QList<AudioClip> clips;
    double skippedBefore = 0;
    for (const TimelineGroup& segment : timeline) {
        if (segment.isSkipped) {
            if (placement == SkippedSegmentPlacement::closeGaps && !frames)
                skippedBefore += segment.endTime - segment.startTime;
            continue;
        }
        // The frames drop whole steps: the sound follows what they dropped, not the exact
        // skipped time, or each off-grid skip would move it against the picture.
        if (placement == SkippedSegmentPlacement::closeGaps && frames)
            skippedBefore = frames->droppedTimeThrough(segment.startTime);
        const double duration = segment.originalEndTime - segment.originalStartTime;
        const double speed = segment.speed;
        if (!(duration > 0) || !(speed > 0) || !std::isfinite(duration) || !std::isfinite(speed) ||
            !std::isfinite(segment.startTime)) {
            QV_LOG_WARNING("Segment {} has no playable audio stretch ({} s at speed {})", segment.id, duration, speed);
            continue;
        }
        clips.append({segment.originalStartTime, duration, segment.startTime - skippedBefore, speed,
                      volumeOf(segment, source)});
    }
    std::stable_sort(clips.begin(), clips.end(),
                     [](const AudioClip& a, const AudioClip& b) { return a.placeAt < b.placeAt; });
    return clips;
}

} // namespace

double AudioMixPlan::duration() const {
    double end = 0;
    for (const AudioTrackPlan& track : tracks)
        for (const AudioClip& clip : track.clips)
            end = std::max(end, clip.end());
    return end;
}

AudioMixPlan AudioMixPlan::make(const QList<TimelineGroup>& timeline, const AudioMixInputs& inputs,
                                SkippedSegmentPlacement placement, const ExportFramePlan* frames) {
    AudioMixPlan plan;
    const auto add = [&](AudioSource source, const QString& path, bool muted) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return;
        plan.hasRecordedAudio = true;
        if (muted)
            return;
        QList<AudioClip> clips = clipsOf(timeline, source, placement, frames);
        if (!clips.isEmpty())
            plan.tracks.append({source, path, std::move(clips)});
    };
    add(AudioSource::microphone, inputs.microphonePath, inputs.isMicrophoneMuted);
    add(AudioSource::systemAudio, inputs.systemAudioPath, inputs.isSystemAudioMuted);
    return plan;
}

AudioMixPlan AudioMixPlan::forScene(const Scene3D& scene, SkippedSegmentPlacement placement,
                                    const ExportFramePlan* frames) {
    const VideoConfig::FilePaths& paths = scene.videoConfig()->filePaths;
    return make(scene.timeline(),
                {paths.microphoneAudioPath(), scene.isMicrophoneMuted(), paths.systemAudioPath(),
                 scene.isSystemAudioMuted()},
                placement, frames);
}

} // namespace qv
