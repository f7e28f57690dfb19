#include "platform/system/desktop_opener.h"

#include "base/logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <initializer_list>
#include <optional>
#include <utility>

namespace qv {
namespace {

// How long an opener may run before it counts as the opened window itself: openers that cannot
// open the place (no handler for it, no desktop session) end at once.
constexpr int openerPatienceMs = 3000;

struct Opener {
    QString program;
    QStringList arguments;
};

using Outcome = DesktopOpener::Outcome;

// Tells the caller, unless the caller's object is gone.
class Caller {
public:
    Caller(const QObject* context, DesktopOpener::Done done)
        : m_context(context), m_hasContext(context != nullptr), m_done(std::move(done)) {}

    void tell(Outcome outcome) const {
        if (m_done && (!m_hasContext || m_context))
            m_done(outcome);
    }

private:
    QPointer<const QObject> m_context;
    bool m_hasContext;
    DesktopOpener::Done m_done;
};

// Tries the openers one after another until one opens the place, then Qt's own; lives until it
// has told the caller.
class OpenerChain : public QObject {
public:
    OpenerChain(QString what, QList<Opener> openers, std::optional<QUrl> qtFallback, Caller caller)
        : m_what(std::move(what)), m_openers(std::move(openers)), m_qtFallback(std::move(qtFallback)),
          m_caller(std::move(caller)) {
        m_patience.setSingleShot(true);
        m_patience.setInterval(openerPatienceMs);
        connect(&m_patience, &QTimer::timeout, this, [this] { settle(m_current, true); });
    }

    void tryNext() {
        while (!m_openers.isEmpty()) {
            const Opener opener = m_openers.takeFirst();
            const QString program = QStandardPaths::findExecutable(opener.program);
            if (program.isEmpty())
                continue;
            // Without a parent: an opener that is the window itself outlives this chain and the
            // application. Nothing is read from it, so it never blocks on a full pipe.
            auto* process = new QProcess;
            process->setProgram(program);
            process->setArguments(opener.arguments);
            process->setStandardInputFile(QProcess::nullDevice());
            process->setStandardOutputFile(QProcess::nullDevice());
            process->setStandardErrorFile(QProcess::nullDevice());
            connect(process, &QProcess::finished, process, &QObject::deleteLater);
            connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart)
                    process->deleteLater();
            });
            connect(process, &QProcess::finished, this,
                    [this, process, name = opener.program](int code, QProcess::ExitStatus status) {
                        const bool opened = status == QProcess::NormalExit && code == 0;
                        if (!opened)
                            QV_LOG_INFO("{} did not open {} (exit code {})", name, m_what, code);
                        settle(process, opened);
                    });
            connect(process, &QProcess::errorOccurred, this, [this, process, name = opener.program](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                QV_LOG_INFO("{} could not be started to open {}", name, m_what);
                settle(process, false);
            });
            m_current = process;
            m_patience.start();
            process->start();
            return;
        }
        finish(m_qtFallback && QDesktopServices::openUrl(*m_qtFallback) ? Outcome::opened : Outcome::nothingOpened);
    }

private:
    void settle(QProcess* process, bool opened) {
        if (!process || process != m_current)
            return;
        m_patience.stop();
        disconnect(process, nullptr, this, nullptr);
        m_current = nullptr;
        if (opened)
            finish(Outcome::opened);
        else
            tryNext();
    }

    void finish(Outcome outcome) {
        if (outcome != Outcome::opened)
            QV_LOG_WARNING("Nothing on this desktop opened {}", m_what);
        m_caller.tell(outcome);
        deleteLater();
    }

    const QString m_what;
    QList<Opener> m_openers;
    const std::optional<QUrl> m_qtFallback;
    const Caller m_caller;
    QTimer m_patience;
    QProcess* m_current = nullptr;
};

void runChain(const QString& what, QList<Opener> openers, std::optional<QUrl> qtFallback, Caller caller) {
    (new OpenerChain(what, std::move(openers), std::move(qtFallback), std::move(caller)))->tryNext();
}

// Whether the folder is there to be opened; when it is not, the caller is told so on the next
// turn, as it is told of an opener's answer.
bool folderIsThere(const QString& folder, const Caller& caller) {
    if (QFileInfo(folder).isDir())
        return true;
    QV_LOG_WARNING("The folder {} to open does not exist", folder);
    QTimer::singleShot(0, [caller] { caller.tell(Outcome::placeMissing); });
    return false;
}

// The desktop's own openers, which start the program the user chose for the target, then the
// programs named, each given the target alone.
QList<Opener> openersOf(const QString& target, std::initializer_list<const char*> programs) {
    QList<Opener> openers = {
        {QStringLiteral("xdg-open"), {target}},
        {QStringLiteral("gio"), {QStringLiteral("open"), target}},
        {QStringLiteral("kde-open"), {target}},
        {QStringLiteral("kde-open5"), {target}},
        {QStringLiteral("exo-open"), {target}},
    };
    for (const char* program : programs)
        openers.append({QString::fromLatin1(program), {target}});
    return openers;
}

void openFolderFor(const QString& folder, Caller caller) {
    // Absolute, so no opener can read the path as one of its options.
    const QString path = QFileInfo(folder).absoluteFilePath();
    if (!folderIsThere(path, caller))
        return;
    const QList<Opener> openers =
        openersOf(path, {"nautilus", "dolphin", "nemo", "caja", "thunar", "pcmanfm-qt", "pcmanfm"});
    runChain(QStringLiteral("the folder %1").arg(path), openers, QUrl::fromLocalFile(path), std::move(caller));
}

} // namespace

void DesktopOpener::reveal(const QString& path, const QObject* context, Done done) {
    const QString file = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(file).absolutePath();
    Caller caller(context, std::move(done));
    if (!folderIsThere(folder, caller))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderFor(folder, std::move(caller));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(file).toString()} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [file, folder, caller = std::move(caller)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         if (!finished->isError()) {
                             caller.tell(Outcome::opened);
                             return;
                         }
                         QV_LOG_INFO("No file manager service to show {}: {}", file, finished->error().message());
                         openFolderFor(folder, caller);
                     });
}

void DesktopOpener::openFolder(const QString& folder, const QObject* context, Done done) {
    openFolderFor(folder, Caller(context, std::move(done)));
}

void DesktopOpener::openAddress(const QUrl& address, const QObject* context, Done done) {
    const QString text = address.toString(QUrl::FullyEncoded);
    QList<Opener> openers = openersOf(text, {"sensible-browser", "x-www-browser"});
    // The browsers the user named for programs that open pages, the first preferred.
    for (const QString& browser : qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        openers.append({browser, {text}});
    runChain(QStringLiteral("the page %1").arg(text), openers, std::nullopt, Caller(context, std::move(done)));
}

void DesktopOpener::openSoundSettings(const QObject* context, Done done) {
    const QList<Opener> openers = {
        {QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
        {QStringLiteral("systemsettings"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("systemsettings5"), {QStringLiteral("kcm_pulseaudio")}},
        {QStringLiteral("cinnamon-settings"), {QStringLiteral("sound")}},
        {QStringLiteral("mate-volume-control"), {}},
        {QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}},
        {QStringLiteral("pavucontrol-qt"), {}},
    };
    runChain(QStringLiteral("the sound settings"), openers, std::nullopt, Caller(context, std::move(done)));
}

} // namespace qv
