#include "export/export_request.h"

#include "export/renderer.h"

namespace qv {

ExportRequest ExportRequest::fromOptions(const ExportOptions& options, const Scene3D& editorScene,
                                         const QString& outputPath) {
    const VideoConfig& config = *editorScene.videoConfig();
    const QSizeF original(config.inputWidth, config.inputHeight);
    const double aspectRatio = config.inputHeight > 0 ? config.inputWidth / config.inputHeight : 16.0 / 9.0;
    return {outputPath, outputSize(options.resolution, aspectRatio, original), double(int(options.frameRate)),
            rawValue(options.quality)};
}

Expected<std::shared_ptr<Renderer>> startExport(const Scene3D& editorScene, const ExportRequest& request,
                                                SceneEnvironment environment, std::function<void()> onStarted) {
    const SceneConfig settings = editorScene.makeSceneConfig();
    std::vector<std::shared_ptr<Scene3D>> scenes;
    for (int lane = 0; lane < Renderer::recommendedLaneCount(); ++lane)
        scenes.push_back(Scene3D::forExport(editorScene.projectDirectory(), settings, editorScene.videoConfig(), environment));
    auto renderer = Renderer::create(std::move(scenes), request.size, request.frameRate, request.quality);
    if (!renderer)
        return renderer.error();
    (*renderer)->startProcessing(request.outputPath, std::move(onStarted));
    return renderer;
}

} // namespace qv
