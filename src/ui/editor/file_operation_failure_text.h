#pragma once

#include "base/error.h"
#include "project/project_manager.h"

#include <QString>

namespace qv {

// What the editor's alerts tell of a save or a deletion that did not go as asked, in the
// interface's language: what was done and where, what could not be done, and its cause (one this
// program knows in a sentence of its own, else the system's own words, else that the log has the
// details; our own English stays in the log). Folders are shown as alerts wrap them.

// The system's words for a failure's cause (strerror, Qt's errorString, FFmpeg's text) as the
// user reads them: a cause the user can bring about (no permission, a locked file, a full or
// read-only disk, a missing or existing name, too long a name, too many open files, a disk error,
// a used-up quota) in a sentence of our own in the interface's language, recognised by the
// system's text for that error number; any other words as they are (empty stays empty).
QString localizedSystemReason(const QString& systemWords);

// A deletion that could not remove the project whole: kept in its folder, or gone from it with a
// rest left in a hidden folder.
QString deletionFailureText(const Error& error);
// The folder a deletion's alert names, for its Copy Path button; none for other failures.
QString deletionFailurePath(const Error& error);

// A save that stopped at a step of writing the project's settings and images.
QString sceneSaveFailureText(const SceneSaveStatus& failure, const QString& projectDirectory);
// A save that could not move the project's folder to the place its error names: saved where it is.
QString folderNotPlacedText(const QString& projectDirectory, const Error& error);
// A save that put the package in place but could not remove what it was before (leftOver's path).
QString earlierCopyLeftText(const QString& package, const Error& leftOver);

} // namespace qv
