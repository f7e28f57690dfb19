#include "library/dynamic_background_renderer.h"

#include "base/logging.h"
#include "library/built_in_backgrounds.h"
#include "library/watermark_processor.h"

#include <QColorSpace>
#include <QLinearGradient>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace qv {

namespace {

double nowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// `opaque`, when given, tells whether the file's picture has no alpha channel.
QImage decodeImage(const QString& path, bool* opaque = nullptr) {
    const std::optional<LibraryImage> decoded = WatermarkProcessor::readImage(path);
    if (!decoded)
        return {};
    if (opaque)
        *opaque = !decoded->image.hasAlphaChannel();
    return decoded->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// What a built-in picture is made from: equal inputs make equal pixels.
struct PictureInputs {
    BackgroundType type;
    QSize size;
    QString source;  // the wallpaper's or colour's name, the gradient's text

    bool operator==(const PictureInputs&) const = default;
};

// The last built-in picture made. The editor's scene and each export lane's scene make the same
// one; handed out again it is shared, not megabytes more each.
class LastPicture {
public:
    std::optional<QImage> find(const PictureInputs& inputs) {
        std::lock_guard lock(m_mutex);
        if (m_inputs != inputs)
            return std::nullopt;
        return m_image;
    }

    void keep(const PictureInputs& inputs, const QImage& image) {
        std::lock_guard lock(m_mutex);
        m_inputs = inputs;
        m_image = image;
    }

private:
    std::mutex m_mutex;
    std::optional<PictureInputs> m_inputs;
    QImage m_image;
};

LastPicture& lastPicture() {
    static LastPicture picture;
    return picture;
}

} // namespace

DynamicBackgroundRenderer::DynamicBackgroundRenderer(QSizeF size, std::optional<GradientStyle> gradientStyle,
                                                     std::optional<int> gradientIndex) {
    double width = imageHeight / size.height() * size.width();
    if (!std::isfinite(width) || width <= 0) {
        QV_LOG_WARNING("Background size {} × {} has no aspect ratio; using 16:9", size.width(), size.height());
        width = imageHeight * 16 / 9;
    }
    m_imageSize = QSizeF(width, imageHeight);
    const int presetCount = int(GradientStyle::presets().size());
    m_gradientIndex = gradientIndex && *gradientIndex >= 0 && *gradientIndex < presetCount ? *gradientIndex : 5;
    m_gradientStyle = gradientStyle ? *gradientStyle : GradientStyle::presets()[size_t(m_gradientIndex)];
}

QSize DynamicBackgroundRenderer::pixelSize() const {
    return QSize(int(std::lround(m_imageSize.width())), int(m_imageSize.height()));
}

void DynamicBackgroundRenderer::setCustomBackground(const QString& path) {
    // Switching back to Custom (or undo and redo) names the image already held: no new decode.
    if (m_customBackgroundPath != path || m_customBackgroundImage.isNull())
        m_customBackgroundImage = decodeImage(path);
    m_customBackgroundPath = path;
    m_backgroundType = BackgroundType::Custom;
}

void DynamicBackgroundRenderer::clearCustomBackground() {
    m_customBackgroundPath.reset();
    m_customBackgroundImage = QImage();
}

QImage DynamicBackgroundRenderer::updateBackground(double scale) {
    const double t0 = nowSeconds();
    m_scale = scale;
    const double t1 = nowSeconds();
    std::optional<PictureInputs> inputs;
    switch (m_backgroundType) {
    case BackgroundType::Wallpaper: inputs = PictureInputs{m_backgroundType, pixelSize(), m_wallpaperName}; break;
    case BackgroundType::Gradient: inputs = PictureInputs{m_backgroundType, pixelSize(), m_gradientStyle.stringValue()}; break;
    case BackgroundType::Color: inputs = PictureInputs{m_backgroundType, pixelSize(), m_solidColorName}; break;
    case BackgroundType::Custom: break;  // a file of the user's, which may change under the same name
    }
    std::optional<QImage> picture = inputs ? lastPicture().find(*inputs) : std::nullopt;
    const bool made = !picture;
    if (made) {
        switch (m_backgroundType) {
        case BackgroundType::Wallpaper: picture = wallpaperImage(); break;
        case BackgroundType::Gradient: picture = gradientImage(); break;
        case BackgroundType::Color: picture = colorImage(); break;
        case BackgroundType::Custom: picture = customImage(); break;
        }
    }
    const double t2 = nowSeconds();
    if (!picture)
        return {};
    const double t3 = nowSeconds();
    QImage image = std::move(*picture);
    if (made) {
        image.setColorSpace(QColorSpace::SRgb);
        if (inputs)
            lastPicture().keep(*inputs, image);
    }
    const double t4 = nowSeconds();
    const double t5 = nowSeconds();
    std::printf("DynamicBackgroundRenderer.updateBackground completed in %.2fms\n"
                "  - Background generation (%s): %.2fms\n"
                "  - Image conversion: %.2fms\n",
                (t5 - t0) * 1000, qPrintable(backgroundTypeNames.text(m_backgroundType).toLower()), (t2 - t1) * 1000,
                (t4 - t3) * 1000);
    std::fflush(stdout);
    return image;
}

QImage DynamicBackgroundRenderer::blankImage() const {
    QImage image(pixelSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

std::optional<QImage> DynamicBackgroundRenderer::colorImage() const {
    QImage image = blankImage();
    image.fill(colorFromColorString(m_solidColorName));
    return image;
}

std::optional<QImage> DynamicBackgroundRenderer::wallpaperImage() const {
    bool opaque = false;
    const QImage wallpaper = decodeImage(wallpaperResourcePath(m_wallpaperName), &opaque);
    if (wallpaper.isNull())
        return std::nullopt;
    std::optional<QImage> filled = aspectFill(wallpaper);
    if (!filled)
        return std::nullopt;
    // Drawn over white, an opaque wallpaper would not change a pixel.
    if (opaque)
        return filled;
    // Transparent parts of a wallpaper come out white.
    QImage image = blankImage();
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, *filled);
    return image;
}

std::optional<QImage> DynamicBackgroundRenderer::customImage() const {
    QImage source = m_customBackgroundImage;
    if (source.isNull() && m_customBackgroundPath)
        source = decodeImage(*m_customBackgroundPath);
    if (source.isNull())
        return std::nullopt;
    return aspectFill(source); // a custom image keeps its transparency
}

std::optional<QImage> DynamicBackgroundRenderer::aspectFill(const QImage& source) const {
    const QSize target = pixelSize();
    if (source.size() == target)
        return source;
    const double factor = double(source.width()) / source.height() <= double(target.width()) / target.height()
                              ? double(target.width()) / source.width()
                              : double(target.height()) / source.height();
    // Rounded, the scaled side that should match the target matches it exactly.
    const QSize scaledSize(std::max(target.width(), int(std::lround(source.width() * factor))),
                           std::max(target.height(), int(std::lround(source.height() * factor))));
    if (!std::isfinite(factor) || scaledSize.width() > 65536 || scaledSize.height() > 65536)
        return std::nullopt;
    const QImage scaled = source.scaled(scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const int x = (scaled.width() - target.width()) / 2;
    const int y = (scaled.height() - target.height()) / 2;
    return scaled.copy(x, y, target.width(), target.height());
}

std::optional<QImage> DynamicBackgroundRenderer::gradientImage() const {
    const std::vector<GradientColor>& stops = m_gradientStyle.colors;
    if (stops.size() < 2)
        return std::nullopt;
    const QSize size = pixelSize();
    const double theta = m_gradientStyle.angle * M_PI / 180;
    const double w = size.width();
    const double h = size.height();
    const double radius = std::sqrt(w * w + h * h) * 0.5;
    // Position 0 lies half a diagonal before the centre and 100 half a diagonal after it, along
    // (cos θ, −sin θ) with y up: 0° runs left to right, 90° top to bottom (y down here).
    const auto point = [&](double position) {
        const double u = 2 * position / 100 - 1;
        return QPointF(w * 0.5 + std::cos(theta) * radius * u, h * 0.5 + std::sin(theta) * radius * u);
    };

    QImage image = blankImage();
    QPainter painter(&image);
    bool first = true;
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        const QPointF start = point(stops[i].stop);
        const QPointF end = point(stops[i + 1].stop);
        if (start == end)
            continue; // a gradient of no length has no direction
        QLinearGradient gradient(start, end);
        gradient.setColorAt(0, stops[i].color);
        gradient.setColorAt(1, stops[i + 1].color);
        gradient.setSpread(QGradient::PadSpread);
        // Each further pair is merged by keeping the larger value of every channel.
        painter.setCompositionMode(first ? QPainter::CompositionMode_Source : QPainter::CompositionMode_Lighten);
        painter.fillRect(image.rect(), gradient);
        first = false;
    }
    return image;
}

} // namespace qv
