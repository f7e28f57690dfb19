#pragma once

#include "project/background_type.h"

#include <QList>
#include <QWidget>

#include <array>

class QLabel;
class QVBoxLayout;

namespace qv {

class PillButton;
class SidebarSliderRow;
class TimelineViewModel;

// The sidebar's background page: the kind of background (wallpaper, gradient, colour, the
// user's own image) with the picker of that kind, and the screen card's shadow size, opacity
// and blur, corner radius and size. Every choice and every slider gesture is one undo step;
// the page keeps no selection of its own, so undo moves its buttons and picker back.
class BackgroundPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr std::array<BackgroundType, 4> kinds{BackgroundType::Wallpaper, BackgroundType::Gradient,
                                                         BackgroundType::Color, BackgroundType::Custom};

    explicit BackgroundPanel(TimelineViewModel& model, QWidget* parent = nullptr);

    // Records one kind change unless `type` is the scene's kind already.
    void chooseKind(BackgroundType type);

    PillButton* kindButton(BackgroundType type) const;
    // Shadow size, opacity, blur, corner radius, screen size, in that order.
    const QList<SidebarSliderRow*>& rows() const { return m_rows; }
    QWidget* picker() const { return m_picker; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    // One centred row of four where their texts fit the page, else rows of two (or of one),
    // each button as wide as its text.
    void arrangeKindButtons();
    void showKind();
    void refreshRows();

    TimelineViewModel& m_model;
    QLabel* m_title = nullptr;
    std::array<PillButton*, 4> m_kindButtons{};
    QVBoxLayout* m_kindRows = nullptr;
    int m_kindColumns = 0;
    QVBoxLayout* m_pickerHolder = nullptr;
    QWidget* m_picker = nullptr;
    std::optional<BackgroundType> m_pickerKind;
    QList<SidebarSliderRow*> m_rows;
};

} // namespace qv
