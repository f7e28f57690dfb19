#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace qv::test {

// Time (s) of the first frame of a video in which at least `minimumShare` of the pixels have
// about the colour.
std::optional<double> firstFrameWithColour(const QString& path, QColor colour, double minimumShare);

// Time (s) at which an audio file's tone changes from one frequency to the other, to within
// 5 ms: the first 10 ms window in which the new tone is louder than the old one.
std::optional<double> toneChangeTime(const QString& path, double fromHz, double toHz);

// The time (s) of every frame of a video, in order; empty when the file cannot be read.
std::vector<double> frameTimes(const QString& path);

// Every frame of a video as an image, with its time (s); empty when the file cannot be read.
std::vector<std::pair<double, QImage>> decodedFrames(const QString& path);

// How long (s) an audio file holds a tone: the 10 ms windows in which it sounds.
double toneSeconds(const QString& path, double hz);
// The same for mono samples at a rate.
double toneSeconds(const std::vector<float>& mono, int sampleRate, double hz);

// Length (s) of the longest run of near-silence between the first and the last loud sample.
double longestInnerSilence(const QString& path);
// The same for mono samples at a rate.
double longestInnerSilence(const std::vector<float>& mono, int sampleRate);

} // namespace qv::test
