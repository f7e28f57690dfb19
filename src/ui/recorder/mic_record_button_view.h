#pragma once

#include "recording/microphone_status_button.h"

#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace qv {

// The square audio tile of the launcher's device rows: a symbol on a frosted rounded tile, a
// "water" fill following the live level, and, when a chosen microphone hears nothing, a
// pulsing orange frame with a "!" badge. Display only; the creator sets its inputs.
class MicRecordButtonView : public QWidget {
    Q_OBJECT

public:
    // What a tile of the given inputs draws, in its own pixels (y down); tests read it.
    struct Geometry {
        double cornerRadius = 0;
        double fill = 0;          // fraction of the height under water
        double waterHeight = 0;
        double surfaceHeight = 0; // the surface line; drawn only while visible
        bool surfaceVisible = false;
        double glyphSize = 0;
        bool warning = false;
        double badgeDiameter = 0;
        double badgeFontSize = 0;
        QColor symbolColor;
        QString symbolName;
        QString accessibilityKey;
    };
    static Geometry geometry(const MicRecordButtonInputs& inputs, bool circular = false);

    // Changes of state and of the water ease out over this long each.
    static constexpr int changeMilliseconds = 120;
    // The warning frame breathes in and out over this long each way, for as long as it shows.
    static constexpr int breathMilliseconds = 900;

    explicit MicRecordButtonView(QWidget* parent = nullptr);

    void setInputs(const MicRecordButtonInputs& inputs);
    const MicRecordButtonInputs& inputs() const { return m_inputs; }
    void setCircular(bool circular);
    QSize sizeHint() const override;

    // The tile's motion, on the animations' own clocks.
    QVariantAnimation& fillAnimation() { return m_fillAnimation; }
    QVariantAnimation& stateAnimation() { return m_stateAnimation; }
    QVariantAnimation& breathAnimation() { return m_breathAnimation; }
    // The water's height as drawn now, a fraction of the tile.
    double shownFill() const { return m_shownFill; }
    // How much of the silence warning shows now: 0 gone, 1 fully there.
    double warningOpacity() const;
    // The breath of the warning frame: 0 a 2-point glow at its size, 1 an 8-point glow 2 % larger.
    double breath() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    double stateProgress() const;
    void paintWarning(QPainter& painter, const Geometry& g, const QRectF& tile);

    MicRecordButtonInputs m_inputs;
    bool m_circular = false;
    double m_shownFill = 0;
    // What the tile showed when its state last changed, faded out as the new state fades in.
    Geometry m_before;
    double m_warningBefore = 0;
    QVariantAnimation m_fillAnimation;
    QVariantAnimation m_stateAnimation;
    QVariantAnimation m_breathAnimation;
};

// The system-audio tile: on shows the speaker in the accent colour with the level as water,
// off the crossed-out speaker; never warns of silence.
MicRecordButtonInputs systemAudioButtonInputs(bool enabled, RecordingUIState recordingState, double level,
                                              double size = 30, double cornerRadius = 6);

} // namespace qv
