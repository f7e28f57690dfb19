#pragma once

#include "ui/recorder/aspect_ratio.h"

#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qv {

// The small floating bar beside an area selection: the selection's size as two editable
// numbers, the ratio lock, the camera, microphone and system-audio switches, and the record and
// close buttons. The selection tells it the size (updateSize); it tells the selection what the
// user typed or locked (onResize) and asks it to record or to close (onRecord, onClose).
class AreaControlBar : public QWidget {
    Q_OBJECT

public:
    using ResizeHandler = std::function<void(int width, int height, std::optional<double> ratio)>;

    static constexpr int barWidth = 600;
    static constexpr int barHeight = 36;

    AreaControlBar(int width, int height, QWidget* parent = nullptr);

    // Gives the bar, as a translucent window (under a compositing manager), room around it for
    // its shadow: black at 0.3, 2 points soft, 1 point down. Without that room it has none.
    void castShadow();
    // The room around the bar for its shadow; the bar itself is barWidth × barHeight.
    int shadowMargin() const { return m_shadowMargin; }

    ResizeHandler onResize;
    std::function<void()> onRecord;
    std::function<void()> onClose;

    int areaWidth() const { return m_width; }
    int areaHeight() const { return m_height; }
    AspectRatio selectedRatio() const { return m_ratio; }
    // The size the selection now has; shown in the fields.
    void updateSize(int width, int height);

    // Applies the text of the width or height field as if Return was pressed in it.
    void widthChanged();
    void heightChanged();
    void ratioChanged(int index);

    QLineEdit* widthField() const { return m_widthField; }
    QLineEdit* heightField() const { return m_heightField; }
    QComboBox* ratioMenu() const { return m_ratioMenu; }
    QPushButton* recordButton() const { return m_recordButton; }
    QToolButton* closeButton() const { return m_closeButton; }
    QToolButton* cameraButton() const { return m_cameraButton; }
    QToolButton* microphoneButton() const { return m_microphoneButton; }
    QToolButton* systemAudioButton() const { return m_systemAudioButton; }

    // The symbol the device buttons show now.
    QString cameraSymbol() const;
    QString microphoneSymbol() const;
    QString systemAudioSymbol() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateDeviceButtons();
    void updateEnabled();
    void showFields();
    void applyTypedSize(std::optional<QSize> size);
    void showCameraMenu();
    void showMicrophoneMenu();

    int m_width;
    int m_height;
    int m_shadowMargin = 0;
    AspectRatio m_ratio = AspectRatio::free;
    QToolButton* m_cameraButton;
    QToolButton* m_microphoneButton;
    QToolButton* m_systemAudioButton;
    QLabel* m_sizeLabel;
    QLineEdit* m_widthField;
    QLabel* m_times;
    QLineEdit* m_heightField;
    QLabel* m_ratioLabel;
    QComboBox* m_ratioMenu;
    QPushButton* m_recordButton;
    QToolButton* m_closeButton;
};

} // namespace qv
