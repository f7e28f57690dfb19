#include "support/measured_child.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qv::bench {

ChildResult runMeasured(const QString& program, const QStringList& arguments) {
    QList<QByteArray> storage{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        storage.append(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QTemporaryDir folder;
    const QByteArray outputPath = folder.filePath(QStringLiteral("output")).toLocal8Bit();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ChildResult result;
    QElapsedTimer timer;
    timer.start();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.wallSeconds = double(timer.nsecsElapsed()) / 1e9;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.peakMemoryMB = double(usage.ru_maxrss) / 1024.0;
    QFile output(QString::fromLocal8Bit(outputPath));
    if (output.open(QIODevice::ReadOnly))
        result.output = output.readAll();
    return result;
}

std::map<QByteArray, double> figuresOf(const QByteArray& output) {
    std::map<QByteArray, double> figures;
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon <= 0 || line.left(colon).contains(' '))
            continue;
        const QByteArray value = line.mid(colon + 2).trimmed();
        qsizetype end = 0;
        while (end < value.size() && value[end] != ' ' && value[end] != ',' && value[end] != ';')
            ++end;
        bool ok = false;
        const double number = value.left(end).toDouble(&ok);
        if (ok)
            figures[line.left(colon)] = number;
    }
    return figures;
}

} // namespace qv::bench
