#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace qv::test {

// A PulseAudio server of the test's own, with one 48 kHz float null sink as its default output,
// so tests can load devices, change defaults and play sound without disturbing other tests.
// With `keepOutputBusy`, silence plays into the sink all along: an idle null sink renders in
// two-second blocks, so its monitor would first deliver up to two seconds after a capture
// starts (a real output device does not do that).
// While it lives, PULSE_SERVER of this process (and of the tools it runs) points at it.
class PrivatePulseServer {
public:
    explicit PrivatePulseServer(bool keepOutputBusy = true);
    ~PrivatePulseServer();
    PrivatePulseServer(const PrivatePulseServer&) = delete;
    PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

    bool isRunning() const { return m_running; }
    // Stops the server, so its clients lose it; startServer() starts it anew on the same socket
    // with nothing loaded but its default sink, true once its socket is there.
    void stopServer();
    bool startServer();
    static QString sinkName() { return QStringLiteral("quorvex_test_sink"); }
    // Freezes the server, as a sound server starved of the processor on a busy machine is, and
    // lets it go on; its clients wait for its answers meanwhile.
    void freeze();
    void thaw();

    // Points PULSE_SERVER at a TCP listener of the server on 127.0.0.1 that asks for the
    // server's authentication cookie, and PULSE_COOKIE at one that does not match: the server
    // then refuses every new client of this process with "Access denied", as a sandbox or the
    // server's policy would. Clients connected before keep their connection.
    bool refuseNewClients();
    // Undoes refuseNewClients().
    void acceptNewClients();

    // Runs pactl against the server; its standard output, or a null string when it failed.
    QString pactl(const QStringList& arguments) const;
    // Plays interleaved stereo float samples at 48 kHz into a sink through pacat; returns at once.
    // A player whose buffer is short runs dry on a loaded machine and the sink plays silence
    // meanwhile: a test that needs unbroken sound asks a long latency.
    void play(const std::vector<float>& samples, const QString& sink = sinkName(), int latencyMilliseconds = 20);
    // Waits for every playback started by play() to end.
    void waitForPlayback();

    // Records what a sink plays from its monitor with the server's own recorder, as 48 kHz mono
    // floats, from when it delivers (true then) to stopMonitorRecording(): the sound that was
    // there to record, beside a capture under test.
    bool startMonitorRecording(const QString& sink = sinkName());
    std::vector<float> stopMonitorRecording();

private:
    bool warmUp();

    QTemporaryDir m_folder;
    QProcess m_server;
    QByteArray m_previousServer;
    QByteArray m_previousCookie;
    QString m_refusingModule;
    bool m_running = false;
    std::vector<std::unique_ptr<QProcess>> m_players;
    int m_playCount = 0;
    QProcess m_silence;
    QProcess m_monitorRecorder;
    QString m_monitorRecording;
};

// A sine tone of the amplitude, interleaved stereo at 48 kHz.
std::vector<float> stereoTone(double frequency, double amplitude, double seconds);

} // namespace qv::test
