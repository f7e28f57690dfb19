#include "ui/sidebar/camera_shape_picker.h"

#include "project/localized_text.h"
#include "ui/sidebar/symbol_button.h"
#include "ui/common/choice_set.h"
#include "ui/common/named_colors.h"

#include <QEvent>
#include <QHBoxLayout>

namespace qv {

const char* rawName(CameraShape shape) {
    switch (shape) {
    case CameraShape::Circle: return "circle";
    case CameraShape::Square: return "square";
    case CameraShape::Horizontal: return "horizontal";
    case CameraShape::Vertical: return "vertical";
    case CameraShape::Original: return "original";
    }
    return "vertical";
}

std::optional<CameraShape> cameraShapeFromRawName(const QString& name) {
    for (CameraShape shape : cameraShapes)
        if (name == QLatin1String(rawName(shape)))
            return shape;
    return std::nullopt;
}

QString symbolName(CameraShape shape) {
    switch (shape) {
    case CameraShape::Circle: return QStringLiteral("circle.fill");
    case CameraShape::Square: return QStringLiteral("square.fill");
    case CameraShape::Horizontal: return QStringLiteral("rectangle.fill");
    case CameraShape::Vertical: return QStringLiteral("rectangle.portrait.fill");
    case CameraShape::Original: return QStringLiteral("xmark.circle.fill");
    }
    return {};
}

CameraShapePicker::CameraShapePicker(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    SymbolButton::Look look;
    look.symbolSize = 16;
    look.selectedFill = withAlpha(NamedColor::blue(), 0.3);
    look.restOpacity = 0.5;
    for (std::size_t k = 0; k < cameraShapes.size(); ++k) {
        auto* button = new SymbolButton(symbolName(cameraShapes[k]), look, this);
        connect(button, &QAbstractButton::clicked, this, [this, shape = cameraShapes[k]] { emit shapeClicked(shape); });
        m_buttons[k] = button;
        layout->addWidget(button);
    }
    layout->addStretch(1);
    markChoices({m_buttons.begin(), m_buttons.end()});
    retranslate();
}

void CameraShapePicker::setCurrent(std::optional<CameraShape> shape) {
    for (std::size_t k = 0; k < cameraShapes.size(); ++k)
        m_buttons[k]->setSelected(shape == cameraShapes[k]);
}

SymbolButton* CameraShapePicker::button(CameraShape shape) const {
    return m_buttons[std::size_t(shape)];
}

void CameraShapePicker::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CameraShapePicker::retranslate() {
    for (std::size_t k = 0; k < cameraShapes.size(); ++k) {
        const QString text = localizedText(rawName(cameraShapes[k]));
        m_buttons[k]->setToolTip(text);
        m_buttons[k]->setAccessibleName(text);
    }
}

} // namespace qv
