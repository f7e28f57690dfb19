#include "ui/library/scene_library_adapters.h"

#include "library/background_manager.h"
#include "library/watermark_manager.h"

#include <QPointer>

namespace qv {
namespace {

WatermarkPlacement placementOf(const CustomWatermark& watermark) {
    return {watermark.id, watermark.originalPath, WatermarkPlacement::Position(int(watermark.position)),
            watermark.customPosition, watermark.scale, watermark.opacity};
}

std::optional<QString> projectFolder(const QString& directory) {
    return directory.isEmpty() ? std::nullopt : std::optional<QString>(directory);
}

// Held by scenes that may outlive a panel, so the libraries are watched, not owned.
class WatermarkLibraryAdapter final : public WatermarkLibrary {
public:
    explicit WatermarkLibraryAdapter(WatermarkManager& library) : m_library(&library) {
        connect(&library, &WatermarkManager::watermarkDeleted, this, &WatermarkLibrary::removed);
    }
    std::optional<WatermarkPlacement> loadWatermark(const QString& id, const QString& projectDirectory) override {
        if (!m_library)
            return std::nullopt;
        const std::optional<CustomWatermark> entry = m_library->loadWatermark(id, projectFolder(projectDirectory));
        return entry ? std::optional(placementOf(*entry)) : std::nullopt;
    }
    std::optional<WatermarkPlacement> watermark(const QString& id) const override {
        if (!m_library)
            return std::nullopt;
        const std::optional<CustomWatermark> entry = m_library->watermark(id);
        return entry ? std::optional(placementOf(*entry)) : std::nullopt;
    }

private:
    QPointer<WatermarkManager> m_library;
};

class BackgroundLibraryAdapter final : public BackgroundLibrary {
public:
    explicit BackgroundLibraryAdapter(BackgroundManager& library) : m_library(&library) {
        connect(&library, &BackgroundManager::backgroundDeleted, this, &BackgroundLibrary::removed);
    }
    std::optional<QString> loadBackground(const QString& id, const QString& projectDirectory) override {
        if (!m_library)
            return std::nullopt;
        const std::optional<CustomBackground> entry = m_library->loadBackground(id, projectFolder(projectDirectory));
        return entry ? std::optional(entry->originalPath) : std::nullopt;
    }

private:
    QPointer<BackgroundManager> m_library;
};

} // namespace

SceneEnvironment librarySceneEnvironment(BackgroundManager& backgrounds, WatermarkManager& watermarks) {
    return {std::make_shared<WatermarkLibraryAdapter>(watermarks), std::make_shared<BackgroundLibraryAdapter>(backgrounds)};
}

SceneEnvironment librarySceneEnvironment() {
    return librarySceneEnvironment(BackgroundManager::shared(), WatermarkManager::shared());
}

} // namespace qv
