#include "timeline_fixture.h"

namespace qv::test {

void TimelineTest::SetUp() {
    EditingTest::SetUp();
    scene->setTimeline({segment(0, 2, 0, 2, QStringLiteral("V1")), segment(2, 6, 2, 6, QStringLiteral("V2"))});
    scene->setScenes({zoomBlock(0.5, 1.5, 1.5f, QStringLiteral("Z1")), zoomBlock(2, 4, 2, QStringLiteral("Z2")),
                      zoomBlock(5, 5.8, 1.2f, QStringLiteral("Z3"))});
    scene->setLayoutGroups({layoutBlock(1, 3, LayoutGroupType::Normal, QStringLiteral("L1")),
                            layoutBlock(4, 6, LayoutGroupType::Closed, QStringLiteral("L2"))});
    viewModel->setDuration(6);
}

QString TimelineTest::lastCommand() const {
    return history.undoStack().isEmpty() ? QString() : history.undoStack().last()->description();
}

QAction* findEntry(QMenu& menu, const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'));
    QMenu* current = &menu;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QAction* found = nullptr;
        for (QAction* action : current->actions()) {
            if (action->objectName() == parts[i]) {
                found = action;
                break;
            }
        }
        if (!found)
            return nullptr;
        if (i + 1 == parts.size())
            return found;
        current = found->menu();
        if (!current)
            return nullptr;
    }
    return nullptr;
}

QStringList entryNames(const QMenu& menu) {
    QStringList names;
    for (const QAction* action : menu.actions())
        names.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
    return names;
}

} // namespace qv::test
