#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace qv::test {

// How long a test waits for what a busy two-core machine may be slow to do (a thread's answer, a
// process's start, an X server's or sound server's round trip, an encoder): a few seconds are
// spent there by a machine running the whole suite beside other work.
inline constexpr std::chrono::seconds busyMachineTimeout{30};
// How long the application started as a process may take to show a window or to end: alone it
// took ten seconds to show its launcher on two cores shared with other work.
inline constexpr std::chrono::seconds applicationStartTimeout{120};
// How long a private X or sound server may take to accept clients: at the start of a whole run,
// beside a build on every core, the first servers took more than thirty seconds.
inline constexpr std::chrono::seconds serverStartTimeout{90};

// A duration in the milliseconds Qt's own waits take (QProcess, QSignalSpy, QThreadPool).
constexpr int milliseconds(std::chrono::milliseconds duration) {
    return int(duration.count());
}

// Runs the main event loop until the condition holds or the time runs out; returns the condition.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = busyMachineTimeout);

// How many descriptors of this process are open on files inside the folder (from /proc/self/fd).
int openFilesUnder(const QString& folder);

// The private per-run home of the test process (settings, data and logs live below it).
QString testHome();

// The words of Latin letters in a text, leaving out the allowed ones (a product name, a file name):
// what a Chinese text must not show.
QStringList latinWords(QString text, const QStringList& allowed = {});

// A folder whose entries can be neither added, removed nor replaced while the object lives: the
// immutable flag on the folder for the superuser, whom permissions do not bind, a read-only folder
// for everyone else. isLocked() is false when this file system allows neither; error() is the
// errno a removal in it then meets.
class LockedFolder {
public:
    explicit LockedFolder(const QString& path);
    ~LockedFolder();
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    bool isLocked() const { return m_locked; }
    int error() const;
    // Lets the folder change again (the destructor does it too).
    void unlock();

private:
    QString m_path;
    bool m_locked = false;
};

// A file system of its own (tmpfs) of a few megabytes, to run out of space on; unmounted when
// it goes. Mounting needs root or CAP_SYS_ADMIN: without, path() is empty and why() says so.
class SmallDisk {
public:
    explicit SmallDisk(int megabytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    QString path() const { return m_path; }
    QString why() const { return m_why; }
    // Writes a file of that name until the disk is full, or until it holds `bytes` (when given).
    void fill(const QString& name, qint64 bytes = -1) const;
    qint64 freeBytes() const;

private:
    QTemporaryDir m_parent;
    QString m_path;
    QString m_why;
};

// A PATH holding only the programs a test puts there, for the duration of the object: each
// writes a line of its name and arguments when called, so a test sees which of a desktop's
// programs were run and how.
class FakePrograms {
public:
    FakePrograms();
    ~FakePrograms();
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    // A program that writes its line, runs `seconds`, writes "<name> ended" and exits with the code.
    void add(const QString& name, int exitCode, int seconds = 0);
    // "<name> <arguments>" of each call so far, in order.
    QStringList calls() const;
    bool ended(const QString& name) const;

private:
    QString calledFile() const;

    QTemporaryDir m_folder;
    const QByteArray m_savedPath;
};

} // namespace qv::test
