#pragma once

#include <QString>

// The export half of av_sync_bench, apart: the export's audio names clash with the recorder's.
// Exports the project at its own size and `frameRate`; the file's path, or an empty string.
QString exportForAvSync(const QString& projectDirectory, int frameRate);
