#pragma once

// Internal to the media layer: the output file of a MediaFileWriter.

#include "base/expected.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/media_file_writer.h"

#include <QString>

#include <memory>
#include <mutex>

namespace qv {

class Muxer {
public:
    ~Muxer();

    // Creates the output at `path`; `fragmented` writes fragments of recordingFragmentDuration
    // and hands them to the kernel at once, so a killed process loses little. Its errors name the
    // file as `name`: the file the caller asked for, which a hidden work file becomes.
    static Expected<std::unique_ptr<Muxer>> create(const QString& path, const QString& name, MediaContainer container,
                                                   bool fragmented);

    // Adds a stream described by an opened encoder; returns its index.
    Expected<int> addStream(const AVCodecContext* encoder);

    Status writeHeader();

    // Writes one encoded packet (time stamps in `encoderTimeBase`). Safe from several threads.
    Status write(AVPacket* packet, int streamIndex, AVRational encoderTimeBase);

    // Writes the index and closes the file, then makes it durable.
    Status finish();

    // Closes the file as it is.
    void close();

private:
    Muxer(QString path, QString name, bool fragmented)
        : m_path(std::move(path)), m_name(std::move(name)), m_fragmented(fragmented) {}

    QString m_path;
    QString m_name;
    bool m_fragmented;
    AVFormatContext* m_context = nullptr;
    std::mutex m_mutex;
};

// Flushes a closed file's data to the disk, so a rename over an older file cannot leave an
// empty file after a power loss. The error names the file as `name` when one is given.
Status syncFile(const QString& path, const QString& name = {});

// Renames `from` over `to` in one step (both in one directory).
Status replaceFile(const QString& from, const QString& to);

} // namespace qv
