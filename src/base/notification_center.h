#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace qv {

struct Notification {
    QString name;
    QVariant object;
    QVariantMap userInfo;
};

// Names of the notifications the subsystems exchange.
namespace NotificationName {
inline const QString timeUpdate = QStringLiteral("TimeUpdate");
inline const QString viewModelUpdate = QStringLiteral("viewmodelUpdate");
inline const QString recordingStarted = QStringLiteral("RecordingStarted");
inline const QString recordingStopProcessing = QStringLiteral("RecordingStopProcessing");
inline const QString recordingCanceled = QStringLiteral("RecordingCanceled");
inline const QString videoEditWindowOpened = QStringLiteral("VideoEditWindowOpened");
inline const QString switchToSettingsPage = QStringLiteral("SwitchToSettingsPage");
inline const QString languageChanged = QStringLiteral("LanguageChanged");
// The preview frame rate ("pfps") was chosen anew.
inline const QString previewFpsDidChange = QStringLiteral("PreviewFPSDidChange");
inline const QString audioDidChange = QStringLiteral("AudioDidChange");
inline const QString audioDevicesDidChange = QStringLiteral("AudioDevicesDidChange");
inline const QString cameraDidChange = QStringLiteral("CameraDidChange");
inline const QString cameraDevicesDidChange = QStringLiteral("CameraDevicesDidChange");
// A scene's camera video was switched on or off; the object is the scene.
inline const QString cameraFileStatusDidChange = QStringLiteral("CameraFileStatusDidChange");
inline const QString videoProcessingProgress = QStringLiteral("VideoProcessingProgress");
inline const QString videoProcessingComplete = QStringLiteral("VideoProcessingComplete");
// We deleted a project's folder or moved it elsewhere; the object is its former path.
inline const QString projectFolderRemoved = QStringLiteral("ProjectFolderRemoved");
inline const QString showExitConfirmation = QStringLiteral("ShowExitConfirmation");
inline const QString loginSuccess = QStringLiteral("LoginSuccessNotification");
inline const QString systemAudioSampleReceived = QStringLiteral("SystemAudioSampleReceived");
// Developer mode (the "isDev" setting) was switched.
inline const QString developerModeDidChange = QStringLiteral("DeveloperModeDidChange");
} // namespace NotificationName

// Named notifications with an object and a user-info map. An observer runs in the thread of
// its context object (the main thread for every view and view model): directly when the post
// comes from that thread, queued otherwise. Observers end with their context.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    static NotificationCenter& defaultCenter();

    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

    QMetaObject::Connection addObserver(const QString& name, QObject* context,
                                        std::function<void(const Notification&)> handler);
    void removeObserver(const QMetaObject::Connection& connection);

signals:
    void posted(const qv::Notification& notification);

private:
    NotificationCenter();
};

} // namespace qv

Q_DECLARE_METATYPE(qv::Notification)
