#pragma once

#include "app_session.h"
#include "support/xtest_input.h"

#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qv::test {

inline constexpr int toneRate = 48000;

// Power of one frequency in mono samples (Goertzel), normalised by the length.
double tonePower(const std::vector<float>& samples, int rate, double hz);

QStringList folderEntries(const QString& folder, const QStringList& filters = {});

// A new user's machine: the real application on the test's own display and sound server, with
// what a user sets once before recording (system audio on, stop and pause shortcuts, no
// low-storage question), a tone source and real pointer and key input.
class UserPathTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A steady sine of `hz` into the default sink (the null sink) for longer than a recording
    // lasts, in place of the one playing.
    void playTone(double hz);

    // The project a recording made since `before` was listed; empty unless exactly one is new.
    static QString newProject(const QStringList& before);

    // A point of a window's frame; negative offsets count from its right or bottom edge.
    static QPoint at(const QRect& frame, int fromLeft, int fromTop);

    // The launcher's main button spans the bottom of the window; it starts a recording once the
    // launch's update check is over (no network here).
    void startRecordingFromTheLauncher();

    // The launcher's area mode: the Custom Area button, a rectangle dragged on the selection
    // window (display pixels), then the Start Recording button of the bar under it; `screenshot`
    // names a picture of the drawn area when given.
    void startAnAreaRecording(QRect area, const QString& screenshot = {});

    // The application's scale (QT_SCALE_FACTOR, which it inherits): its windows' parts lie that
    // many pixels from their corners for each point.
    static double appScale();

    // File ▸ Open Recent ▸ its first project, from the launcher's menu bar, by the keyboard;
    // `screenshot` names a picture of the open menu when given.
    // File ▸ Open Recent ▸ the first project; `whileListed` runs with the submenu open.
    void openFirstRecentProject(const QRect& launcher, const QString& screenshot = {},
                                const std::function<void()>& whileListed = {});

    // The title bar's Export button, the options sheet's default button, then the save dialog's
    // proposed name in the Videos folder; `exported` is the new file once it is finished.
    void exportFromTheTitleBar(QPoint exportButton, QString& exported);

    // Ctrl+Q in the newest editor and the default answer to the question whose title matches;
    // the editor closes.
    void closeEditorByQuitting(const QString& question);

    QTemporaryDir m_scratch;
    QProcess m_tone;
    XTestInput m_input;
    QString m_videos;
};

} // namespace qv::test
