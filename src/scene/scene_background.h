#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

namespace qv {

class DynamicBackgroundRenderer;

// The picture behind the screen card, made by the background generator of the library: one
// per scene, used on the thread that drives that scene.
class SceneBackground {
public:
    // Only the size's aspect ratio counts.
    explicit SceneBackground(QSizeF size);
    ~SceneBackground();
    SceneBackground(const SceneBackground&) = delete;
    SceneBackground& operator=(const SceneBackground&) = delete;

    void showWallpaper(const QString& name);
    // A text that is not a gradient shows the first built-in gradient.
    void showGradient(const QString& gradientText);
    void showSolidColor(const QString& colorName);
    void showCustomImage(const QString& path);
    // Forgets the custom image; what is shown otherwise stays.
    void clearCustomImage();

    // The picture for the current choice; a null image when none can be made.
    QImage updateBackground(double scale);

private:
    std::unique_ptr<DynamicBackgroundRenderer> m_renderer;
};

} // namespace qv
