#pragma once

#include "project/file_path_manager.h"
#include "project/project_info.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv::test {

// 07:08:09 on 6 May 2024 in the local time zone.
inline QDateTime fixedTime() {
    return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::LocalTime);
}

// A private recording root in a temporary folder and a path manager with a fixed clock.
class ProjectStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        root = m_temp.filePath(QStringLiteral("root"));
        ProjectSettingsKeys::customRecordingDirectory.write(root);
    }
    void TearDown() override { ProjectSettingsKeys::customRecordingDirectory.reset(); }

    QString path(const QString& relative) const { return m_temp.filePath(relative); }
    QString projects() const { return root + QStringLiteral("/projects"); }

    // A package folder holding a readable "project.json" with the given name.
    QString makeProject(const QString& location, const QString& name) const {
        QDir().mkpath(location);
        EXPECT_TRUE(writeProjectInfo(location, makeNewProjectInfo(name, fixedTime())));
        return location;
    }

    static void writeText(const QString& file, const QByteArray& text) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }
    static QByteArray readText(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    FilePathManager paths{fixedTime};
    QString root;

private:
    QTemporaryDir m_temp;
};

} // namespace qv::test
