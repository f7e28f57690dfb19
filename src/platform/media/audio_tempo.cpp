#include "platform/media/audio_tempo.h"

#include "platform/media/ffmpeg_support.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <algorithm>
#include <cstring>

namespace qv {

class AudioTempoGraph {
public:
    ~AudioTempoGraph() { avfilter_graph_free(&graph); }

    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
};

namespace {

Error graphError(int averror) {
    return ffmpeg::error(MediaErrorCode::invalidArgument, QStringLiteral("Cannot set up the tempo filter"), averror);
}

// abuffer -> atempo (one per stage) -> abuffersink, all in interleaved float.
Status buildGraph(AudioTempoGraph& tempo, int sampleRate, int channels, const std::vector<double>& stages) {
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    char layoutName[64] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof layoutName);
    av_channel_layout_uninit(&layout);
    const QByteArray sourceArguments =
        QStringLiteral("time_base=1/%1:sample_rate=%1:sample_fmt=flt:channel_layout=%2").arg(sampleRate).arg(QLatin1String(layoutName)).toLatin1();
    int result = avfilter_graph_create_filter(&tempo.source, avfilter_get_by_name("abuffer"), "in", sourceArguments.constData(),
                                              nullptr, tempo.graph);
    if (result >= 0)
        result = avfilter_graph_create_filter(&tempo.sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, tempo.graph);
    if (result >= 0) {
        const AVSampleFormat formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
        result = av_opt_set_int_list(tempo.sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
    }
    AVFilterContext* previous = tempo.source;
    for (size_t i = 0; result >= 0 && i < stages.size(); ++i) {
        AVFilterContext* stage = nullptr;
        const QByteArray name = QByteArray("tempo") + QByteArray::number(qulonglong(i));
        const QByteArray arguments = QByteArray("tempo=") + QByteArray::number(stages[i], 'g', 17);
        result = avfilter_graph_create_filter(&stage, avfilter_get_by_name("atempo"), name.constData(), arguments.constData(),
                                              nullptr, tempo.graph);
        if (result >= 0)
            result = avfilter_link(previous, 0, stage, 0);
        previous = stage;
    }
    if (result >= 0)
        result = avfilter_link(previous, 0, tempo.sink, 0);
    if (result >= 0)
        result = avfilter_graph_config(tempo.graph, nullptr);
    return result < 0 ? Status(graphError(result)) : Status{};
}

} // namespace

AudioTempo::~AudioTempo() = default;

std::vector<double> AudioTempo::stages(double factor) {
    std::vector<double> result;
    while (factor > 2.0) {
        result.push_back(2.0);
        factor /= 2.0;
    }
    while (factor < 0.5) {
        result.push_back(0.5);
        factor /= 0.5;
    }
    result.push_back(factor);
    return result;
}

Expected<std::unique_ptr<AudioTempo>> AudioTempo::create(int sampleRate, int channels, double factor) {
    if (!std::isfinite(factor) || factor <= 0 || sampleRate <= 0 || channels < 1 || channels > 8)
        return mediaError(MediaErrorCode::invalidArgument,
                          QStringLiteral("Cannot change the tempo by %1 at %2 Hz, %3 channels").arg(factor).arg(sampleRate).arg(channels));
    std::unique_ptr<AudioTempo> tempo(new AudioTempo);
    tempo->m_graph = std::make_unique<AudioTempoGraph>();
    tempo->m_sampleRate = sampleRate;
    tempo->m_channels = channels;
    tempo->m_factor = factor;
    if (!tempo->m_graph->graph)
        return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("Out of memory for the tempo filter"));
    if (Status built = buildGraph(*tempo->m_graph, sampleRate, channels, stages(factor)); !built)
        return built.error();
    return tempo;
}

Expected<AudioSamples> AudioTempo::apply(const AudioSamples& input, double factor) {
    auto tempo = create(input.sampleRate, input.channels, factor);
    if (!tempo)
        return tempo.error();
    auto processed = (*tempo)->process(input.samples.data(), input.frameCount());
    if (!processed)
        return processed.error();
    auto rest = (*tempo)->finish();
    if (!rest)
        return rest.error();
    AudioSamples output;
    output.sampleRate = input.sampleRate;
    output.channels = input.channels;
    output.timeNs = input.timeNs;
    output.samples = std::move(*processed);
    output.samples.insert(output.samples.end(), rest->begin(), rest->end());
    return output;
}

Expected<std::vector<float>> AudioTempo::process(const float* samples, qint64 frames) {
    if (frames <= 0)
        return std::vector<float>();
    return push(samples, frames);
}

Expected<std::vector<float>> AudioTempo::finish() {
    const qint64 producedBefore = m_framesOut;
    auto rest = push(nullptr, 0);
    if (!rest)
        return rest;
    const qint64 total = llround(double(m_framesIn) / m_factor);
    const qint64 restFrames = std::max<qint64>(0, total - producedBefore);
    rest->resize(size_t(restFrames * m_channels), 0.0f);
    m_framesOut = producedBefore + restFrames;
    return rest;
}

// Hands samples (null: the end of the input) to the graph and collects its output.
Expected<std::vector<float>> AudioTempo::push(const float* samples, qint64 frames) {
    ffmpeg::FramePtr frame;
    if (samples) {
        frame = ffmpeg::makeFrame();
        frame->format = AV_SAMPLE_FMT_FLT;
        frame->sample_rate = m_sampleRate;
        frame->nb_samples = int(frames);
        frame->pts = m_framesIn;
        av_channel_layout_default(&frame->ch_layout, m_channels);
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return mediaError(MediaErrorCode::invalidArgument, QStringLiteral("Out of memory for audio"));
        std::memcpy(frame->data[0], samples, size_t(frames) * size_t(m_channels) * sizeof(float));
        m_framesIn += frames;
    }
    if (const int result = av_buffersrc_add_frame(m_graph->source, frame.get()); result < 0)
        return graphError(result);
    std::vector<float> output;
    ffmpeg::FramePtr filtered = ffmpeg::makeFrame();
    while (av_buffersink_get_frame(m_graph->sink, filtered.get()) >= 0) {
        const auto* data = reinterpret_cast<const float*>(filtered->data[0]);
        output.insert(output.end(), data, data + size_t(filtered->nb_samples) * size_t(m_channels));
        av_frame_unref(filtered.get());
    }
    m_framesOut += qint64(output.size()) / m_channels;
    return output;
}

} // namespace qv
