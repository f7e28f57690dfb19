#include "audio/private_pulse_server.h"

#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cmath>
#include <cstring>
#include <csignal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::test {

PrivatePulseServer::PrivatePulseServer(bool keepOutputBusy) {
    const QString socket = m_folder.filePath(QStringLiteral("native"));
    QFile script(m_folder.filePath(QStringLiteral("default.pa")));
    if (!script.open(QIODevice::WriteOnly))
        return;
    script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                                "load-module module-null-sink sink_name=%2 rate=48000 format=float32le channels=2\n"
                                "set-default-sink %2\n")
                     .arg(socket, sinkName())
                     .toUtf8());
    script.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_folder.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.path());
    environment.remove(QStringLiteral("PULSE_SERVER"));
    m_server.setProcessEnvironment(environment);
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!startServer())
        return;
    m_previousServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + socket.toUtf8());
    m_running = QFileInfo::exists(socket) && !pactl({QStringLiteral("info")}).isNull();
    if (m_running && keepOutputBusy) {
        m_silence.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--raw"),
                                                  QStringLiteral("--format=float32le"), QStringLiteral("--latency-msec=20"),
                                                  QStringLiteral("/dev/zero")});
        m_running = m_silence.waitForStarted(5000) && warmUp();
    }
}

bool PrivatePulseServer::startServer() {
    const QString socket = m_folder.filePath(QStringLiteral("native"));
    QFile::remove(socket); // left by a server that was killed
    m_server.start(QStringLiteral("pulseaudio"),
                   {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                    QStringLiteral("--disallow-exit"), QStringLiteral("--log-level=error"), QStringLiteral("-F"),
                    m_folder.filePath(QStringLiteral("default.pa"))});
    if (!m_server.waitForStarted(5000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(socket) && timer.elapsed() < milliseconds(serverStartTimeout))
        QThread::msleep(20);
    return QFileInfo::exists(socket);
}

void PrivatePulseServer::stopServer() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(3000))
        m_server.kill();
    m_server.waitForFinished(1000);
}

void PrivatePulseServer::freeze() {
    ::kill(pid_t(m_server.processId()), SIGSTOP);
}

void PrivatePulseServer::thaw() {
    ::kill(pid_t(m_server.processId()), SIGCONT);
}

// Waits until the sink renders at the silent player's latency: the first block after start-up
// is a long one.
bool PrivatePulseServer::warmUp() {
    QProcess recorder;
    recorder.start(QStringLiteral("parec"), {QStringLiteral("--raw"), QStringLiteral("--latency-msec=20"),
                                             QStringLiteral("--device=") + sinkName() + QStringLiteral(".monitor")});
    if (!recorder.waitForStarted(5000))
        return false;
    QElapsedTimer timer;
    timer.start();
    qint64 received = 0;
    while (received < 48000 && timer.elapsed() < 5000) { // a quarter of a second of sound
        recorder.waitForReadyRead(100);
        received += recorder.readAll().size();
    }
    recorder.kill();
    recorder.waitForFinished(1000);
    return received >= 48000;
}

namespace {

// A TCP port on 127.0.0.1 that nothing listens on now; 0 when none can be found.
int freeLoopbackPort() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

} // namespace

bool PrivatePulseServer::refuseNewClients() {
    if (!m_refusingModule.isEmpty())
        return true;
    const int port = freeLoopbackPort();
    if (port == 0)
        return false;
    // The listener takes the server's own cookie, made in its home folder.
    m_refusingModule = pactl({QStringLiteral("load-module"), QStringLiteral("module-native-protocol-tcp"),
                              QStringLiteral("listen=127.0.0.1"), QStringLiteral("port=%1").arg(port),
                              QStringLiteral("auth-anonymous=0")})
                           .trimmed();
    if (m_refusingModule.isEmpty())
        return false;
    const QString cookie = m_folder.filePath(QStringLiteral("wrong-cookie"));
    QFile wrong(cookie);
    if (!wrong.open(QIODevice::WriteOnly) || wrong.write(QByteArray(256, '\0')) != 256)
        return false;
    wrong.close();
    m_previousCookie = qgetenv("PULSE_COOKIE");
    qputenv("PULSE_SERVER", QStringLiteral("tcp:127.0.0.1:%1").arg(port).toUtf8());
    qputenv("PULSE_COOKIE", cookie.toUtf8());
    return true;
}

void PrivatePulseServer::acceptNewClients() {
    if (m_refusingModule.isEmpty())
        return;
    qputenv("PULSE_SERVER", "unix:" + m_folder.filePath(QStringLiteral("native")).toUtf8());
    if (m_previousCookie.isNull())
        qunsetenv("PULSE_COOKIE");
    else
        qputenv("PULSE_COOKIE", m_previousCookie);
    pactl({QStringLiteral("unload-module"), m_refusingModule});
    m_refusingModule.clear();
}

PrivatePulseServer::~PrivatePulseServer() {
    acceptNewClients();
    for (auto& player : m_players)
        player->kill();
    m_players.clear();
    m_silence.kill();
    m_silence.waitForFinished(1000);
    m_monitorRecorder.kill();
    m_monitorRecorder.waitForFinished(1000);
    stopServer();
    if (m_previousServer.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", m_previousServer);
}

QString PrivatePulseServer::pactl(const QStringList& arguments) const {
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

void PrivatePulseServer::play(const std::vector<float>& samples, const QString& sink, int latencyMilliseconds) {
    // pacat reads the samples from a file: fed through a pipe, it would run dry whenever the
    // test's thread is busy for longer than the pipe holds (0.17 s), and play silence.
    const QString path = m_folder.filePath(QStringLiteral("played-%1.raw").arg(m_playCount++));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(float))) !=
            qint64(samples.size() * sizeof(float)))
        return;
    file.close();
    auto player = std::make_unique<QProcess>();
    player->start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--raw"),
                                            QStringLiteral("--device=") + sink, QStringLiteral("--format=float32le"),
                                            QStringLiteral("--rate=48000"), QStringLiteral("--channels=2"),
                                            QStringLiteral("--latency-msec=%1").arg(latencyMilliseconds), path});
    if (!player->waitForStarted(5000))
        return;
    m_players.push_back(std::move(player));
}

void PrivatePulseServer::waitForPlayback() {
    for (auto& player : m_players)
        player->waitForFinished(10000);
    m_players.clear();
}

bool PrivatePulseServer::startMonitorRecording(const QString& sink) {
    // Into a file: a pipe fills whenever the test's thread is busy, and the recorder then loses
    // what the sink played meanwhile.
    m_monitorRecording = m_folder.filePath(QStringLiteral("monitor-%1.raw").arg(m_playCount++));
    m_monitorRecorder.start(QStringLiteral("parec"),
                            {QStringLiteral("--raw"), QStringLiteral("--device=") + sink + QStringLiteral(".monitor"),
                             QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                             QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"), m_monitorRecording});
    if (!m_monitorRecorder.waitForStarted(5000))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo(m_monitorRecording).size() == 0 && timer.elapsed() < 5000)
        QThread::msleep(10);
    return QFileInfo(m_monitorRecording).size() > 0;
}

std::vector<float> PrivatePulseServer::stopMonitorRecording() {
    m_monitorRecorder.terminate();
    if (!m_monitorRecorder.waitForFinished(3000))
        m_monitorRecorder.kill();
    m_monitorRecorder.waitForFinished(1000);
    QFile file(m_monitorRecording);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

std::vector<float> stereoTone(double frequency, double amplitude, double seconds) {
    const int frames = int(seconds * 48000);
    std::vector<float> samples(size_t(frames) * 2);
    for (int frame = 0; frame < frames; ++frame) {
        const float value = float(amplitude * std::sin(2 * M_PI * frequency * frame / 48000));
        samples[size_t(frame) * 2] = value;
        samples[size_t(frame) * 2 + 1] = value;
    }
    return samples;
}

} // namespace qv::test
