#include "ui/sidebar/sidebar_edit.h"

#include "editing/edit_history_manager.h"
#include "editing/timeline_view_model.h"
#include "scene/scene3d.h"

#include <QTimer>

namespace qv {

void runSidebarCommand(TimelineViewModel& model, EditCommandPtr command) {
    if (EditHistoryManager* history = model.editHistoryManager())
        history->execute(std::move(command));
}

void queueRefreshAtPlayhead(TimelineViewModel& model) {
    QTimer::singleShot(0, &model, [model = &model] {
        if (const std::shared_ptr<Scene3D> scene = model->scene()) {
            scene->update(model->currentTime());
            emit model->changed();
        }
    });
}

} // namespace qv
