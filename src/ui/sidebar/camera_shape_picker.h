#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <optional>

namespace qv {

class SymbolButton;

// The camera overlay's shapes as the pages offer them, in button order; a configuration
// stores the raw name ("circle", …) and the display text is the lookup of that name.
enum class CameraShape { Circle, Square, Horizontal, Vertical, Original };

inline constexpr std::array<CameraShape, 5> cameraShapes{CameraShape::Circle, CameraShape::Square,
                                                         CameraShape::Horizontal, CameraShape::Vertical,
                                                         CameraShape::Original};
const char* rawName(CameraShape shape);
// Exactly the five names, case-sensitive.
std::optional<CameraShape> cameraShapeFromRawName(const QString& name);
QString symbolName(CameraShape shape);

// A row of the five shape buttons; the one whose shape is current is tinted blue.
class CameraShapePicker : public QWidget {
    Q_OBJECT

public:
    explicit CameraShapePicker(QWidget* parent = nullptr);

    // The shape to highlight (none: no button).
    void setCurrent(std::optional<CameraShape> shape);
    SymbolButton* button(CameraShape shape) const;

signals:
    void shapeClicked(qv::CameraShape shape);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    std::array<SymbolButton*, 5> m_buttons{};
};

} // namespace qv
