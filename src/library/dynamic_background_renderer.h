#pragma once

#include "library/gradient_style.h"
#include "project/background_type.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

namespace qv {

// Makes the still picture behind the screen card: 1080 pixels high, as wide as the output's
// aspect ratio asks, from a built-in wallpaper, a gradient, a solid colour or an image of the
// user's library. Pictures are sRGB. Each scene owns one; it is used on the thread that drives
// that scene. The last built-in picture made is handed to every renderer asking for the same one,
// so scenes of one project share its pixels.
class DynamicBackgroundRenderer {
public:
    static constexpr double imageHeight = 1080;

    // Only the size's aspect ratio counts. Without a style the gradient is preset
    // `gradientIndex`, and without an index preset 5.
    explicit DynamicBackgroundRenderer(QSizeF size, std::optional<GradientStyle> gradientStyle = std::nullopt,
                                       std::optional<int> gradientIndex = std::nullopt);

    QSizeF imageSize() const { return m_imageSize; }
    QSize pixelSize() const;

    BackgroundType backgroundType() const { return m_backgroundType; }
    void setBackgroundType(BackgroundType type) { m_backgroundType = type; }
    const QString& solidColorName() const { return m_solidColorName; }
    void setSolidColorName(const QString& name) { m_solidColorName = name; }
    const QString& wallpaperName() const { return m_wallpaperName; }
    void setWallpaperName(const QString& name) { m_wallpaperName = name; }
    const GradientStyle& gradientStyle() const { return m_gradientStyle; }
    void setGradientStyle(const GradientStyle& style) { m_gradientStyle = style; }
    int gradientIndex() const { return m_gradientIndex; }
    double scale() const { return m_scale; }

    // Decodes a library image once, remembers it and switches to a custom background. An image
    // that cannot be decoded is tried again at every update.
    void setCustomBackground(const QString& path);
    void clearCustomBackground();
    const std::optional<QString>& customBackgroundPath() const { return m_customBackgroundPath; }

    // The picture for the current settings, of pixelSize(); a null image when none can be made
    // (missing wallpaper, unreadable file, fewer than two gradient stops). `scale` is the
    // card's scale, remembered only. Prints its timing to standard output.
    QImage updateBackground(double scale = 0.8);

private:
    std::optional<QImage> colorImage() const;
    std::optional<QImage> wallpaperImage() const;
    std::optional<QImage> gradientImage() const;
    std::optional<QImage> customImage() const;
    std::optional<QImage> aspectFill(const QImage& source) const;
    QImage blankImage() const;

    QSizeF m_imageSize;
    double m_scale = 0.8;
    QString m_solidColorName = QStringLiteral("#FFD966");
    QString m_wallpaperName = QStringLiteral("custom_1");
    GradientStyle m_gradientStyle;
    int m_gradientIndex = 5;
    BackgroundType m_backgroundType = BackgroundType::Wallpaper;
    std::optional<QString> m_customBackgroundPath;
    QImage m_customBackgroundImage;
};

} // namespace qv
