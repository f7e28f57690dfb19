#pragma once

#include "project/timeline_group.h"

#include <QList>

#include <functional>
#include <vector>

namespace qv {

class Scene3D;

// One frame of the exported file: the output step that makes it and what it shows.
struct ExportFrameStep {
    quint64 step = 0;         // output steps are counted skipped ones included
    double timelineTime = 0;  // step / frame rate
    double sourceTime = 0;    // the recording time shown
    bool operator==(const ExportFrameStep&) const = default;
};

// Which output step becomes which frame. Step n lies at timeline time n / frame rate. A step
// inside a skipped segment (the first segment in stored order with start ≤ t ≤ end decides,
// both ends included) makes no frame: the frames of the other steps are written back to back.
// The steps run until the first one past the timeline's end, which gets no picture of its own
// and repeats the frame before it; so the file holds the non-skipped steps up to the end plus
// that repeat.
class ExportFramePlan {
public:
    using SourceTime = std::function<double(double timelineTime)>;

    ExportFramePlan(const QList<TimelineGroup>& timeline, double timelineDuration, double frameRate,
                    const SourceTime& sourceTime);
    // The plan of a scene's segments, with the scene's own source-time rule.
    static ExportFramePlan forScene(const Scene3D& scene, double frameRate);

    double timelineDuration() const { return m_duration; }
    // The frames in file order; the last is the step past the end (the repeat).
    const std::vector<ExportFrameStep>& frames() const { return m_frames; }
    qsizetype frameCount() const { return qsizetype(m_frames.size()); }
    // Frames that show a time on the timeline (all but the repeat).
    qsizetype contentFrameCount() const { return m_frames.empty() ? 0 : frameCount() - 1; }
    // The step past the timeline's end.
    bool isEnd(const ExportFrameStep& step) const { return step.timelineTime > m_duration; }
    // The exported file's length: one frame interval per frame.
    double outputDuration() const { return double(m_frames.size()) / m_frameRate; }
    // The time of the steps dropped at or before timeline time t: how much earlier than t on
    // the timeline what follows t lands in the file.
    double droppedTimeThrough(double timelineTime) const;

private:
    double m_frameRate;
    double m_duration;
    std::vector<ExportFrameStep> m_frames;
};

// Whether timeline time t falls into a skipped segment (the first segment containing t decides).
bool isSkippedTime(const QList<TimelineGroup>& timeline, double t);

} // namespace qv
