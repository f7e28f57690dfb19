#pragma once

#include "base/expected.h"

#include <QString>

namespace qv {

// The hidden file a direct-mode writer fills before it renames it over its target:
// ".<target's name>.<8 hex digits>.writing" beside the target. Its writer holds an exclusive lock
// (flock) on it for as long as the object lives; the kernel drops the lock with the process
// however that ends, so any process, ours or another Quorvex's, tells a work file still being
// written from one whose writer is gone. While it lives it is also noted in the notes folder, so
// a later start finds what a killed writer left in whichever folder it wrote.
class WorkFile {
public:
    // Removes the work files of `target` whose writers are gone, then makes a new one, locked.
    static Expected<WorkFile> create(const QString& target);

    WorkFile(WorkFile&& other) noexcept;
    WorkFile& operator=(WorkFile&& other) noexcept;
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;
    // Releases it (see release()).
    ~WorkFile();

    const QString& path() const { return m_path; }
    // Gives up the lock and the note. The file must be renamed or removed first: a work file
    // left behind unlocked would be taken for one a killed writer left.
    void release();

    // Where work files are noted; set at start-up before the first writer. Nothing is noted
    // while it is empty.
    static void setNotesFolder(const QString& folder);
    // The noted work files whose writers are gone are removed, with their notes (a start after a
    // crash or a kill); those still being written stay. Returns how many files were removed.
    static int removeAbandoned();
    // Removes the work files of `target` whose writers are gone; returns how many.
    static int removeStale(const QString& target);

private:
    WorkFile(QString path, int descriptor, QString note);

    QString m_path;
    int m_descriptor = -1;
    QString m_note; // the note's path; empty when it is not noted
};

} // namespace qv
