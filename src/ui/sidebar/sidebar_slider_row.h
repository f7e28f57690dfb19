#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace qv {

class PillButton;

// One numeric setting of a sidebar page: its name and value text over a slider and a reset
// control. The preview follows a drag live (setLive) and the drag records one command at its
// end (record, from the value at its start to the value at its end); a change made without a
// drag (keys, wheel, a click beside the handle) is a gesture of its own and records at once.
// The wheel moves only a focused slider; over any other it scrolls the page.
// Reset records one command from the current value to the default. Nothing is recorded when
// the values do not differ (exactly, or by more than `tolerance`).
//
// The slider has `steps` positions over the range; the value text and the comparisons always
// use the stored value, which a position never re-quantises.
class SidebarSliderRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int steps = 10000;

    struct Spec {
        // The title, also the slider's name where the title line is hidden.
        const char* labelKey = "";
        double minimum = 0;
        double maximum = 1;
        std::function<double()> value;
        std::function<QString(double)> format;
        std::function<void(double)> setLive;
        std::function<void(double from, double to)> record;
        std::function<double()> defaultValue;
        double tolerance = 0;
        // A drag that ends at its start still records (the camera panel's own rows).
        bool recordUnchangedDrag = false;
        // The smaller title line of the camera shadow rows.
        bool smallTitle = false;
        // The zoom panel's slider stands alone: its own text and presets take these places.
        bool showTitle = true;
        bool showReset = true;
        // Rows whose gesture holds more than the number (a layout block's whole camera set-up)
        // replace the row's own start value, drag end and reset.
        std::function<void()> gestureStarted;
        std::function<void()> gestureEnded;
        std::function<void()> reset;
    };

    explicit SidebarSliderRow(Spec spec, QWidget* parent = nullptr);

    // Reads the value again (after any change of its owner, undo and redo included).
    void refresh();

    QSlider* slider() const { return m_slider; }
    PillButton* resetButton() const { return m_reset; }
    QLabel* valueLabel() const { return m_value; }
    QString valueText() const;
    int positionOf(double value) const;
    double valueAt(int position) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    bool differs(double a, double b) const;
    void beginGesture();
    void endGesture();
    void moved(int position);
    void resetToDefault();

    Spec m_spec;
    QLabel* m_title = nullptr;
    QLabel* m_value = nullptr;
    QSlider* m_slider = nullptr;
    PillButton* m_reset = nullptr;
    // From a press (or a key step) to its end: the value it began with. Back on the position
    // where a drag began, the row gives that value back, so such a drag changes nothing.
    bool m_inGesture = false;
    double m_gestureStartValue = 0;
    int m_gestureStartPosition = -1;
};

} // namespace qv
