#pragma once

#include "base/expected.h"

#include <QString>

namespace qv {

// Turns a crash-safe recording (fragmented MPEG-4, see WriterMode::crashSafe) into a regular
// MP4/M4A file with its index at the front. MediaFileWriter::finish() uses it when a recording
// stops; the application uses it for files left unfinished by a crash or a power loss.
class RecordingFileFinisher {
public:
    // True when `path` is a recording that was never finished: a fragmented MPEG-4 file, or one
    // without an index at all (a recording killed before its first fragment is empty).
    static bool isUnfinished(const QString& path);

    // True when `path` holds at least one whole sample to read: a regular file with its media, or
    // a crash-safe recording with a whole fragment. A recording whose disk filled before its
    // first fragment was whole holds none, however many bytes it has.
    static bool holdsSamples(const QString& path);

    // Rewrites `path` as a regular file: every complete fragment is kept, a fragment cut short by
    // a kill is dropped. The new file is written beside `path` and renamed over it; on any
    // failure `path` is left untouched. A file that is already regular is left as it is. Fails
    // with nothingWritten when not one sample can be read (the caller may delete such a file),
    // unreadable when the file is not a recording at all.
    static Status finish(const QString& path);
};

} // namespace qv
