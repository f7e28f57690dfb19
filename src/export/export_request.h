#pragma once

#include "base/expected.h"
#include "export/export_options.h"
#include "scene/scene3d.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

namespace qv {

class Renderer;

// What the editor asks of one export.
struct ExportRequest {
    QString outputPath;
    QSizeF size;             // outputSize() of the chosen resolution; 0 × 0 for the recording's own
    double frameRate = 60;
    double quality = 0.7;    // rawValue() of the chosen VideoQuality

    // The request for the stored options of the sheet and the editor scene's recording.
    static ExportRequest fromOptions(const ExportOptions& options, const Scene3D& editorScene, const QString& outputPath);
};

// Starts an export of the editor's scene: builds the export scenes from the editor scene's
// settings (separate scenes, one per render lane, so later edits never reach the running
// export), the renderer, and starts it. `onStarted` runs on the main thread once writing has begun. Main thread only;
// the returned renderer reports progress and the outcome (Renderer::finished) and can be
// cancelled; it keeps itself alive until it has finished.
Expected<std::shared_ptr<Renderer>> startExport(const Scene3D& editorScene, const ExportRequest& request,
                                                SceneEnvironment environment = {},
                                                std::function<void()> onStarted = {});

} // namespace qv
