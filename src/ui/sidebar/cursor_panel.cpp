#include "ui/sidebar/cursor_panel.h"

#include "editing/appearance_commands.h"
#include "project/localized_text.h"
#include "ui/common/choice_set.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/sidebar/scene_setting_row.h"
#include "ui/sidebar/sidebar_style.h"
#include "ui/sidebar/sidebar_switch_row.h"
#include "ui/sidebar/value_text.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr double defaultCursorScale = 2.0;
constexpr float defaultRotation = sidebarPi / 8.0f;
constexpr double maximumRotation = 1.5707963267948966;

// One forced-shape choice: a 32-point picture over its caption.
class CursorTile : public QAbstractButton {
public:
    CursorTile(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFont(textStyleFont(TextStyle::Caption));
    }
    void setPicture(const QImage& image, const QString& symbol, int symbolSize) {
        m_image = image;
        m_symbol = symbol;
        m_symbolSize = symbolSize;
        update();
    }
    // The owner checks the chosen one; a click leaves the state to what it sets.
    void setSelected(bool selected) { setChecked(selected); }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return {std::max(40, metrics.horizontalAdvance(text()) + 4), 32 + 4 + metrics.height()};
    }

protected:
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box((width() - 32) / 2.0, 0, 32, 32);
        const QColor fill = isChecked() ? withAlpha(AppColor::appAccent(), 0.2) : withAlpha(NamedColor::gray(), 0.1);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        painter.fillPath(path, fill);
        if (hasFocus()) {
            painter.setPen(QPen(AppColor::appAccent(), 1.5));
            painter.drawPath(path);
        }
        if (!m_image.isNull()) {
            const QSizeF fitted = QSizeF(m_image.size()).scaled(24, 24, Qt::KeepAspectRatio);
            painter.drawImage(QRectF(box.center() - QPointF(fitted.width(), fitted.height()) / 2, fitted), m_image);
        } else {
            const QPixmap symbol =
                sidebarSymbol(m_symbol, m_symbolSize, palette().color(QPalette::ButtonText), devicePixelRatioF());
            painter.drawPixmap(box.center() - QPointF(m_symbolSize, m_symbolSize) / 2, symbol);
        }
        painter.setPen(NamedColor::secondaryText());
        painter.drawText(QRectF(0, 36, width(), height() - 36), Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    QImage m_image;
    QString m_symbol;
    int m_symbolSize = 20;
};

} // namespace

const QList<CursorType>& CursorPanel::builtInCursors() {
    static const QList<CursorType> cursors{CursorType(CursorType::Kind::Touch)};
    return cursors;
}

CursorPanel::CursorPanel(TimelineViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_title = makeSidebarTitle(this);
    layout->addWidget(m_title);

    m_hideRow = new SidebarSwitchRow(
        "hide_cursor",
        [&model] {
            const std::shared_ptr<Scene3D> scene = model.scene();
            return scene && scene->isCursorHidden();
        },
        [&model](bool hidden) {
            const std::shared_ptr<Scene3D> scene = model.scene();
            if (scene && scene->isCursorHidden() != hidden)
                runSidebarCommand(model,
                                  std::make_shared<CursorVisibilityCommand>(scene.get(), scene->isCursorHidden(), hidden));
        },
        this);
    layout->addWidget(m_hideRow);

    m_sections = new QWidget(this);
    auto* sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(16);
    m_sizeRow = new SidebarSliderRow(
        sceneSettingRow<CursorScaleCommand>(model, "cursor_size", 1.0, 8.0, &Scene3D::mouseBaseScale,
                                            &Scene3D::setMouseBaseScale, oneDecimalText,
                                            [] { return defaultCursorScale; }),
        m_sections);
    sections->addWidget(m_sizeRow);

    auto* preview = new QVBoxLayout;
    preview->setSpacing(8);
    m_previewTitle = makeSidebarNote(m_sections);
    m_previewTitle->setFont(textStyleFont(TextStyle::Subheadline));
    preview->addWidget(m_previewTitle);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(16);
    tiles->setContentsMargins(0, 4, 0, 4);
    auto* none = new CursorTile(m_sections);
    none->setPicture({}, QStringLiteral("xmark.circle"), 20);
    connect(none, &QAbstractButton::clicked, this, [this] { chooseForcedCursor(std::nullopt); });
    m_tiles.append(none);
    tiles->addWidget(none);
    for (const CursorType& type : builtInCursors()) {
        auto* tile = new CursorTile(m_sections);
        // Named by its type's raw value, the same in every language.
        tile->setText(type.rawValue());
        connect(tile, &QAbstractButton::clicked, this, [this, type] { chooseForcedCursor(type); });
        m_tiles.append(tile);
        tiles->addWidget(tile);
    }
    tiles->addStretch(1);
    markChoices(m_tiles);
    preview->addLayout(tiles);
    sections->addLayout(preview);

    m_rotationRow = new SidebarSliderRow(
        sceneSettingRow<RotationIntensityCommand>(model, "rotation_intensity", 0.0, maximumRotation,
                                                  &Scene3D::rotationIntensity, &Scene3D::setRotationIntensity,
                                                  [](double value) { return degreesText(float(value)); },
                                                  [] { return double(defaultRotation); }),
        m_sections);
    sections->addWidget(m_rotationRow);
    layout->addWidget(m_sections);
    layout->addStretch(1);

    if (const std::shared_ptr<Scene3D> scene = model.scene()) {
        for (auto signal : {&Scene3D::isCursorHiddenChanged, &Scene3D::mouseBaseScaleChanged,
                            &Scene3D::rotationIntensityChanged, &Scene3D::forcedCursorTypeChanged})
            connect(scene.get(), signal, this, &CursorPanel::refresh);
    }
    retranslate();
    refresh();
}

void CursorPanel::chooseForcedCursor(const std::optional<CursorType>& type) {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    if (!scene)
        return;
    const std::optional<CursorType> current = scene->forcedCursorType();
    if (current.has_value() == type.has_value() && (!current || current->rawValue() == type->rawValue()))
        return;
    runSidebarCommand(m_model, std::make_shared<ForcedCursorTypeCommand>(scene.get(), current, type));
}

void CursorPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CursorPanel::retranslate() {
    m_title->setText(localizedText("cursor"));
    m_previewTitle->setText(localizedText("cursor_preview"));
    m_tiles.first()->setText(localizedText("none"));
    m_tiles.first()->updateGeometry();
}

void CursorPanel::refresh() {
    const std::shared_ptr<Scene3D> scene = m_model.scene();
    if (!scene)
        return;
    m_hideRow->refresh();
    m_sections->setVisible(!scene->isCursorHidden());
    m_sizeRow->refresh();
    m_rotationRow->refresh();
    const std::optional<CursorType> forced = scene->forcedCursorType();
    for (qsizetype k = 1; k < m_tiles.size(); ++k) {
        const CursorType& type = builtInCursors()[k - 1];
        auto* tile = static_cast<CursorTile*>(m_tiles[k]);
        tile->setSelected(forced && forced->rawValue() == type.rawValue());
        const SceneNodePtr node = scene->cursorNodes().value(type);
        tile->setPicture(node && node->material ? node->material->image : QImage(), QStringLiteral("hand.tap"), 18);
    }
}

} // namespace qv
