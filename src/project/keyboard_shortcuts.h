#pragma once

#include <QKeySequence>
#include <QString>
#include <QStringList>

namespace qv {

// The key combinations of the global recording shortcuts, recorded in the settings window and
// grabbed globally while a recording runs. None has a default.
namespace KeyboardShortcuts {
inline const QString stop = QStringLiteral("stop");
inline const QString pauseResume = QStringLiteral("pauseResume");
inline const QString cancel = QStringLiteral("cancel");
const QStringList& names();

// Stored in portable text under "KeyboardShortcuts_<name>"; empty when none is recorded.
QKeySequence read(const QString& name);
// An empty sequence removes the combination.
void write(const QString& name, const QKeySequence& sequence);

// Whether a combination may be a global shortcut: one grabbed for the whole desktop must not
// take a key the user types elsewhere, so it needs Ctrl, Alt or Super, except a function key.
bool isGlobalCombination(QKeyCombination combination);
bool isGlobalCombination(const QKeySequence& sequence);
} // namespace KeyboardShortcuts

} // namespace qv
