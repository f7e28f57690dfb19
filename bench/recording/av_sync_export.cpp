#include "av_sync_export.h"

#include "export/export_request.h"
#include "export/renderer.h"
#include "project/project_manager.h"

#include <QDir>
#include <QEventLoop>

#include <cstdio>
#include <optional>

using namespace qv;

QString exportForAvSync(const QString& projectDirectory, int frameRate) {
    auto editor = Scene3D::forOpenedProject(projectDirectory, ProjectManager::loadVideoConfig(projectDirectory));
    if (!editor)
        return {};
    const QString output = QDir(projectDirectory).filePath(QStringLiteral("av_sync_export.mp4"));
    auto renderer = startExport(*editor, {output, QSizeF(0, 0), double(frameRate), 0.7});
    if (!renderer) {
        std::fprintf(stderr, "av_sync_bench: %s\n", qPrintable(renderer.error().description()));
        return {};
    }
    std::optional<ExportResult> result;
    QEventLoop loop;
    QObject::connect(renderer->get(), &Renderer::finished, &loop, [&](const ExportResult& r) {
        result = r;
        loop.quit();
    });
    loop.exec();
    if (!result || !result->succeeded()) {
        std::fprintf(stderr, "av_sync_bench: the export failed\n");
        return {};
    }
    return output;
}
