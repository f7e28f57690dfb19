#include "ui/recorder/recording_alerts.h"

#include "base/logging.h"
#include "project/localized_text.h"
#include "recording/record_engine.h"
#include "shell/window_manager.h"
#include "ui/recorder/recording_failure_alerts.h"
#include "ui/recorder/recording_starter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace qv {

QString localizedFormat(const char* key, const QStringList& arguments) {
    QString text = localizedText(key);
    for (int index = 0; index < arguments.size(); ++index) {
        const QString numbered = QStringLiteral("%") + QString::number(index + 1);
        if (text.contains(numbered))
            text.replace(numbered, arguments[index]);
        else if (const qsizetype at = text.indexOf(QStringLiteral("%@")); at >= 0)
            text.replace(at, 2, arguments[index]);
    }
    return text;
}

void RecordingAlerts::install() {
    static RecordingAlerts* alerts =
        new RecordingAlerts(RecordEngine::shared(), RecordingStarter::shared(), QCoreApplication::instance());
    static RecordingFailureAlerts* failures = new RecordingFailureAlerts(RecordEngine::shared(), QCoreApplication::instance());
    Q_UNUSED(alerts);
    Q_UNUSED(failures);
}

RecordingAlerts::RecordingAlerts(RecordEngine& engine, RecordingStarter& starter, QObject* parent)
    : QObject(parent), m_engine(engine), m_starter(starter) {
    connect(&m_engine, &RecordEngine::storageWarningRequested, this, &RecordingAlerts::showStorageWarning);
    connect(&m_engine, &RecordEngine::sourceFailed, this, [this](const QString& source, const Error&) {
        if (source == QStringLiteral("microphone"))
            showMicrophoneAlert();
    });
}

void RecordingAlerts::showStorageWarning(const QString& availableSpace, const QString& threshold) {
    if (m_storageWarning)
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvex"), localizedText("storage_insufficient_title"));
    box->setInformativeText(localizedFormat("storage_insufficient_message", {availableSpace, threshold}));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    using Answer = RecordEngine::StorageWarningAnswer;
    const std::pair<const char*, Answer> buttons[] = {{"continue_anyway", Answer::continueAnyway},
                                                      {"cancel_recording", Answer::cancelRecording},
                                                      {"open_settings", Answer::openSettings},
                                                      {"open_directory", Answer::openDirectory}};
    for (const auto& [key, answer] : buttons) {
        QPushButton* button = box->addButton(localizedText(key), answer == Answer::continueAnyway ? QMessageBox::AcceptRole
                                                                                                   : QMessageBox::RejectRole);
        button->setProperty("answer", int(answer));
    }
    box->setDefaultButton(qobject_cast<QPushButton*>(box->buttons().value(1)));
    box->setEscapeButton(box->buttons().value(1));
    // One answer per alert, whichever way it closes.
    auto answered = std::make_shared<bool>(false);
    connect(box, &QMessageBox::buttonClicked, this, [this, answered](QAbstractButton* button) {
        *answered = true;
        m_starter.answerStorageWarning(Answer(button->property("answer").toInt()));
    });
    connect(box, &QObject::destroyed, this, [this, answered] {
        if (!*answered)
            m_starter.answerStorageWarning(Answer::cancelRecording);
    });
    m_storageWarning = box;
    WindowManager::shared().showInFront(box);
}

void RecordingAlerts::showMicrophoneAlert() {
    if (m_microphoneAlert)
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvex"), localizedText("permission_request"));
    box->setInformativeText(QStringLiteral("Quorvex") + localizedText("permission_request_message"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    QPushButton* settings = box->addButton(localizedText("open_settings"), QMessageBox::AcceptRole);
    if (const QString cancel = localizedText("cancel"); !cancel.isEmpty())
        box->addButton(cancel, QMessageBox::RejectRole);
    connect(box, &QMessageBox::buttonClicked, this, [settings](QAbstractButton* button) {
        if (button == settings && !openSoundSettings())
            QV_LOG_WARNING("No sound settings application was found to open");
    });
    m_microphoneAlert = box;
    WindowManager::shared().showInFront(box);
}

bool RecordingAlerts::openSoundSettings() {
    // Fixed programs with fixed arguments, found on the PATH; never a shell.
    const std::pair<const char*, QStringList> candidates[] = {
        {"gnome-control-center", {QStringLiteral("sound")}},
        {"systemsettings", {QStringLiteral("kcm_pulseaudio")}},
        {"pavucontrol", {QStringLiteral("--tab=4")}},
    };
    for (const auto& [program, arguments] : candidates) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty() && QProcess::startDetached(path, arguments))
            return true;
    }
    return false;
}

} // namespace qv
