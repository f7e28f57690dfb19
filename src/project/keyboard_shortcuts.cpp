#include "project/keyboard_shortcuts.h"

#include <QSettings>

namespace qv::KeyboardShortcuts {

namespace {
QString settingsName(const QString& name) {
    return QStringLiteral("KeyboardShortcuts_") + name;
}
} // namespace

const QStringList& names() {
    static const QStringList all{stop, pauseResume, cancel};
    return all;
}

QKeySequence read(const QString& name) {
    return QKeySequence::fromString(QSettings().value(settingsName(name)).toString(), QKeySequence::PortableText);
}

void write(const QString& name, const QKeySequence& sequence) {
    if (sequence.isEmpty()) QSettings().remove(settingsName(name));
    else QSettings().setValue(settingsName(name), sequence.toString(QKeySequence::PortableText));
}

bool isGlobalCombination(QKeyCombination combination) {
    const int key = combination.key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return true;
    return combination.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

bool isGlobalCombination(const QKeySequence& sequence) {
    return sequence.count() == 1 && isGlobalCombination(sequence[0]);
}

} // namespace qv::KeyboardShortcuts
