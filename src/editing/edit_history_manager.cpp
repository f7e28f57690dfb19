#include "editing/edit_history_manager.h"

namespace qv {

EditHistoryManager::EditHistoryManager(QObject* parent) : QObject(parent) {}

EditHistoryManager::~EditHistoryManager() {
    printTrace(QStringLiteral("deinit EditHistoryManager (undo: %1, redo: %2)")
                   .arg(m_undoStack.size())
                   .arg(m_redoStack.size()));
}

void EditHistoryManager::execute(EditCommandPtr command) {
    command->execute();
    m_undoStack.append(command);
    emit changed();
    m_redoStack.clear();
    emit changed();
    printTrace(QStringLiteral("Executed command: ") + command->description());
}

void EditHistoryManager::undo() {
    if (m_undoStack.isEmpty()) {
        printTrace(QStringLiteral("Cannot undo: Undo stack is empty."));
        return;
    }
    const EditCommandPtr command = m_undoStack.takeLast();
    emit changed();
    command->undo();
    m_redoStack.append(command);
    emit changed();
    printTrace(QStringLiteral("Undid command: ") + command->description());
}

void EditHistoryManager::redo() {
    if (m_redoStack.isEmpty()) {
        printTrace(QStringLiteral("Cannot redo: Redo stack is empty."));
        return;
    }
    const EditCommandPtr command = m_redoStack.takeLast();
    emit changed();
    command->execute();
    m_undoStack.append(command);
    emit changed();
    printTrace(QStringLiteral("Redid command: ") + command->description());
}

void EditHistoryManager::clearHistory() {
    m_undoStack.clear();
    emit changed();
    m_redoStack.clear();
    emit changed();
    printTrace(QStringLiteral("Edit history cleared."));
}

} // namespace qv
