#include "base/application_identity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef QV_TEST_WIDGETS
#include "ui/common/accessible_combo_box.h"
#include "ui/common/own_keys.h"
#include "ui/common/text_styles.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

// Every test process gets its own settings, data and log folders, so tests never touch the
// user's files and can run in parallel.
int main(int argc, char** argv) {
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/quorvex-test-XXXXXX"));
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        const QString path = home.filePath(QString::fromLatin1(variable).toLower());
        QDir().mkpath(path);
        qputenv(variable, path.toUtf8());
    }
    // QStandardPaths finds Documents and Videos through the user-dirs file of the config home.
    QFile userDirs(home.filePath(QStringLiteral("xdg_config_home/user-dirs.dirs")));
    userDirs.open(QIODevice::WriteOnly);
    for (const char* name : {"Documents", "Videos"}) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        const QByteArray variable = QByteArrayLiteral("XDG_") + QByteArray(name).toUpper();
        userDirs.write(variable + "_DIR=\"" + folder.toUtf8() + "\"\n");
    }
    userDirs.close();
    qputenv("QUORVEX_TEST_HOME", home.path().toUtf8());

    qv::setApplicationIdentity();
    TestApplication application(argc, argv);
#ifdef QV_TEST_WIDGETS
    // As the application sets them: windows are tested with the fonts they are shown in and the
    // names assistive tools read.
    qv::useBodyAsApplicationFont();
    qv::registerNamedComboBoxes();
    // And they answer the keyboard as they do there.
    qv::followKeyboardFocus();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
