#pragma once

#include "editing/edit_command.h"

#include <QList>
#include <QObject>

namespace qv {

// The undo and redo stacks of one editor window. Every executed command is one undo step:
// no limit, no merging, no save point. Lives as long as the editor window; nothing is saved.
//
// changed() is sent twice by every execute, undo and redo (once per stack touched) and by
// clearHistory(); an undo or redo on an empty stack sends nothing. Traces go to standard
// output: "Executed command: ", "Undid command: ", "Redid command: " and the description.
// Main thread only.
class EditHistoryManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY changed)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY changed)

public:
    explicit EditHistoryManager(QObject* parent = nullptr);
    ~EditHistoryManager() override;

    // Runs the command, records it for undo and drops every redoable command. The command is
    // recorded even when it changed nothing.
    void execute(EditCommandPtr command);
    void undo();
    void redo();
    void clearHistory();

    bool canUndo() const { return !m_undoStack.isEmpty(); }
    bool canRedo() const { return !m_redoStack.isEmpty(); }
    // The last element is the most recent (respectively the most recently undone) command.
    const QList<EditCommandPtr>& undoStack() const { return m_undoStack; }
    const QList<EditCommandPtr>& redoStack() const { return m_redoStack; }

signals:
    void changed();

private:
    QList<EditCommandPtr> m_undoStack;
    QList<EditCommandPtr> m_redoStack;
};

} // namespace qv
