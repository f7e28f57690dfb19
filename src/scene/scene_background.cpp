#include "scene/scene_background.h"

#include "library/dynamic_background_renderer.h"

namespace qv {

SceneBackground::SceneBackground(QSizeF size) : m_renderer(std::make_unique<DynamicBackgroundRenderer>(size)) {}

SceneBackground::~SceneBackground() = default;

void SceneBackground::showWallpaper(const QString& name) {
    m_renderer->setBackgroundType(BackgroundType::Wallpaper);
    m_renderer->setWallpaperName(name);
}

void SceneBackground::showGradient(const QString& gradientText) {
    m_renderer->setBackgroundType(BackgroundType::Gradient);
    m_renderer->setGradientStyle(GradientStyle::fromString(gradientText).value_or(GradientStyle::presets().front()));
}

void SceneBackground::showSolidColor(const QString& colorName) {
    m_renderer->setBackgroundType(BackgroundType::Color);
    m_renderer->setSolidColorName(colorName);
}

void SceneBackground::showCustomImage(const QString& path) {
    m_renderer->setCustomBackground(path);
}

void SceneBackground::clearCustomImage() {
    m_renderer->clearCustomBackground();
}

QImage SceneBackground::updateBackground(double scale) {
    return m_renderer->updateBackground(scale);
}

} // namespace qv
