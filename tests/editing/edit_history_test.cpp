#include "editing/edit_history_manager.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

using namespace qv;

namespace {

// Records its runs in a shared log: "+A" for an execute of A, "-A" for an undo.
class LoggingCommand : public EditCommand {
public:
    LoggingCommand(QString name, std::shared_ptr<QStringList> log) : m_name(std::move(name)), m_log(std::move(log)) {}
    QString description() const override { return QStringLiteral("Command ") + m_name; }
    void execute() override { m_log->append(QStringLiteral("+") + m_name); }
    void undo() override { m_log->append(QStringLiteral("-") + m_name); }

private:
    QString m_name;
    std::shared_ptr<QStringList> m_log;
};

QStringList names(const QList<EditCommandPtr>& stack) {
    QStringList result;
    for (const EditCommandPtr& command : stack)
        result.append(command->description().mid(8));
    return result;
}

// A history with a log of its commands' runs and a count of its change signals.
struct Harness {
    Harness() {
        QObject::connect(&history, &EditHistoryManager::changed, [this] { ++changes; });
    }

    EditCommandPtr command(const char* name) {
        return std::make_shared<LoggingCommand>(QString::fromLatin1(name), log);
    }

    // Runs one step of a script: "x<name>" executes, "u" undoes, "r" redoes, "c" clears.
    void step(const QString& action) {
        switch (action.front().toLatin1()) {
        case 'x': history.execute(command(action.mid(1).toLatin1().constData())); break;
        case 'u': history.undo(); break;
        case 'r': history.redo(); break;
        case 'c': history.clearHistory(); break;
        }
    }

    std::shared_ptr<QStringList> log = std::make_shared<QStringList>();
    EditHistoryManager history;
    int changes = 0;
};

} // namespace

// Each script runs on a new history; the stacks are listed bottom first.
TEST(EditHistory, StacksFollowExecuteUndoAndRedo) {
    const struct {
        QStringList script;
        QStringList undoStack;
        QStringList redoStack;
        QStringList runs;
        int changes;
    } cases[] = {
        {{"xA", "xB", "u", "u"}, {}, {"B", "A"}, {"+A", "+B", "-B", "-A"}, 8},
        {{"xA", "xB", "u", "u", "r"}, {"A"}, {"B"}, {"+A", "+B", "-B", "-A", "+A"}, 10},
        {{"xA", "u", "xC"}, {"C"}, {}, {"+A", "-A", "+C"}, 6},
        {{"xA", "u", "r", "u", "r"}, {"A"}, {}, {"+A", "-A", "+A", "-A", "+A"}, 10},
        {{"u", "r"}, {}, {}, {}, 0},
        {{"xA", "xB", "u", "c"}, {}, {}, {"+A", "+B", "-B"}, 8},
    };
    for (const auto& c : cases) {
        Harness fresh;
        for (const QString& action : c.script)
            fresh.step(action);
        const QString script = c.script.join(QLatin1Char(' '));
        EXPECT_EQ(names(fresh.history.undoStack()), c.undoStack) << script.toStdString();
        EXPECT_EQ(names(fresh.history.redoStack()), c.redoStack) << script.toStdString();
        EXPECT_EQ(*fresh.log, c.runs) << script.toStdString();
        EXPECT_EQ(fresh.changes, c.changes) << script.toStdString();
        EXPECT_EQ(fresh.history.canUndo(), !c.undoStack.isEmpty());
        EXPECT_EQ(fresh.history.canRedo(), !c.redoStack.isEmpty());
    }
}

TEST(EditHistory, TracesGoToStandardOutput) {
    const struct {
        QStringList script;
        const char* output;
    } cases[] = {
        {{"xA"}, "Executed command: Command A\n"},
        {{"xA", "u", "r"}, "Executed command: Command A\nUndid command: Command A\nRedid command: Command A\n"},
        {{"u"}, "Cannot undo: Undo stack is empty.\n"},
        {{"r"}, "Cannot redo: Redo stack is empty.\n"},
        {{"c"}, "Edit history cleared.\n"},
    };
    for (const auto& c : cases) {
        Harness fresh;
        testing::internal::CaptureStdout();
        for (const QString& action : c.script)
            fresh.step(action);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    }
}

TEST(EditHistory, SaysHowMuchItHeldWhenItEnds) {
    testing::internal::CaptureStdout();
    {
        Harness ending;
        ending.step(QStringLiteral("xA"));
        ending.step(QStringLiteral("xB"));
        ending.step(QStringLiteral("u"));
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("deinit EditHistoryManager (undo: 1, redo: 1)\n"), std::string::npos) << output;
}

TEST(EditHistory, KeepsEveryCommandWithoutLimit) {
    Harness h;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 10000; ++i)
        h.history.execute(h.command("A"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(h.history.undoStack().size(), 10000);
    EXPECT_EQ(h.changes, 20000);
}

TEST(EditHistory, PublishesCanUndoAndCanRedoAsProperties) {
    Harness h;
    h.step(QStringLiteral("xA"));
    EXPECT_TRUE(h.history.property("canUndo").toBool());
    EXPECT_FALSE(h.history.property("canRedo").toBool());
    h.step(QStringLiteral("u"));
    EXPECT_FALSE(h.history.property("canUndo").toBool());
    EXPECT_TRUE(h.history.property("canRedo").toBool());
}
