#pragma once

#include <QList>
#include <QWidget>

#include <array>

class QLabel;
class QPushButton;

namespace qv {

class FocusPointCanvas;
class PillButton;
class SidebarSliderRow;
class TimelineViewModel;

// The settings of one zoom block, shown in the sidebar's place while the block is selected:
// back to the sidebar, automatic or manual focus (manual shows the focus-point canvas), and
// the zoom factor from presets or a slider from 1 to 4. Each change is one undo step; zoom
// changes count from a difference of more than 0.001. The block is addressed by its index in
// the scene's zoom list; an index that no longer names a block shows only "back" and a note.
class ZoomConfigPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr std::array<float, 4> presets{1.0f, 1.5f, 2.0f, 3.0f};

    ZoomConfigPanel(TimelineViewModel& model, qsizetype blockIndex, QWidget* parent = nullptr);

    bool isValidIndex() const;
    // The block's zoom, 2 without a valid block.
    float currentZoom() const;
    void setManual(bool manual);
    void applyPreset(float zoom);
    // Clears the selection, which brings the sidebar back. Records nothing.
    void goBack();

    PillButton* backButton() const { return m_back; }
    PillButton* autoButton() const { return m_autoButton; }
    PillButton* manualButton() const { return m_manualButton; }
    FocusPointCanvas* canvas() const { return m_canvas; }
    QLabel* zoomLabel() const { return m_zoomLabel; }
    QLabel* invalidNote() const { return m_invalid; }
    const QList<QPushButton*>& presetButtons() const { return m_presetButtons; }
    SidebarSliderRow* zoomSlider() const { return m_slider; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void refresh();

    TimelineViewModel& m_model;
    qsizetype m_index;
    PillButton* m_back = nullptr;
    QLabel* m_invalid = nullptr;
    QWidget* m_content = nullptr;
    PillButton* m_autoButton = nullptr;
    PillButton* m_manualButton = nullptr;
    FocusPointCanvas* m_canvas = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QList<QPushButton*> m_presetButtons;
    SidebarSliderRow* m_slider = nullptr;
};

} // namespace qv
