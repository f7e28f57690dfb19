#pragma once

#include "base/expected.h"
#include "base/json_reader.h"
#include "project/record_meta_data.h"
#include "project/scene_config.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace qv {

// The domain of the project layer's own errors.
inline const QString projectErrorDomain = QStringLiteral("ProjectManager");

inline const QString currentFormatVersion = QStringLiteral("1.0.0");
inline const QString projectFileName = QStringLiteral("project.json");

// The whole content of "project.json". The recording date is kept to whole seconds; a copy of a
// project keeps it, so it tells nothing about which folder a project is.
struct ProjectInfo {
    QDateTime recordingDate;
    QString name;
    SceneConfig sceneConfig;
    std::optional<QString> formatVersion;
    std::optional<RecordMetaData> recordMetaData;

    // No editor has saved the project yet: its settings are still those a new project starts
    // with (a save writes the scene's, a segment and a camera anchor among them). Such a
    // recording opens as a just-stopped one does, whichever way it is opened.
    bool isUnsavedRecording() const;

    QJsonObject toJson() const; // throws JsonEncodeError
    static ProjectInfo fromJson(const JsonObjectReader& reader); // throws JsonDecodeError

    // The file's bytes, pretty-printed; fails on a non-finite number.
    Expected<QByteArray> encode() const;
    // All or nothing; the error names the key path that failed.
    static Expected<ProjectInfo> decode(const QByteArray& data);
};

// The record of a new project: placeholder recording metadata (3456 × 2234, scale 2, screen)
// until the capture is set up.
ProjectInfo makeNewProjectInfo(const QString& name, const QDateTime& now = QDateTime::currentDateTime());

// "project.json" of a project folder: reading and atomic rewriting.
Expected<ProjectInfo> readProjectInfo(const QString& projectDirectory);
Status writeProjectInfo(const QString& projectDirectory, const ProjectInfo& info);

} // namespace qv
