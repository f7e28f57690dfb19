#pragma once

#include "ui/recorder/launcher_view_model.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QWidget>

class QComboBox;
class QLabel;

namespace qv {

class MicRecordButtonView;

// A recording-mode tile of the launcher: a 149-point rounded card with its picture, and the
// mode's title (the button's text) 5 points under it. A click anywhere on it chooses the mode.
class ModeCard : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int cardSize = 149;
    static constexpr int titleGap = 5;

    ModeCard(bool withPerson, QWidget* parent = nullptr);
    QRect cardRect() const { return {0, 0, cardSize, cardSize}; }
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_withPerson;
};

// The full-display and custom-area options.
class AreaOptionButton : public QAbstractButton {
    Q_OBJECT
    // The side of the symbol drawn before the title: the title's size.
    Q_PROPERTY(int symbolSize READ symbolSize)

public:
    AreaOptionButton(const QString& symbol, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {140, 36}; }
    int symbolSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_symbol;
};

// The display menu's button: the selected display's label, in the headline style, trailing in
// its 80-point box on a faint grey (wider only for a label that would not fit). The whole box
// opens the menu.
class DisplayMenuButton : public QToolButton {
    Q_OBJECT

public:
    static constexpr int boxWidth = 80;
    static constexpr QMargins padding{6, 2, 6, 2};

    explicit DisplayMenuButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The mode cards, the display menu with the area options, the resolution menu and the three
// device rows of the launcher. Every control calls the view model; refresh() shows its state.
class LauncherPanels : public QWidget {
    Q_OBJECT

public:
    explicit LauncherPanels(LauncherViewModel& model, QWidget* parent = nullptr);

    void refresh();

    ModeCard* modeCard(LauncherViewModel::RecordingMode mode) const;
    AreaOptionButton* areaOption(LauncherViewModel::ScreenSelectionMode mode) const;
    DisplayMenuButton* displayMenuButton() const { return m_displayButton; }
    QComboBox* resolutionMenu() const { return m_resolution; }
    QComboBox* cameraMenu() const { return m_camera; }
    QComboBox* microphoneMenu() const { return m_microphone; }
    QComboBox* systemAudioMenu() const { return m_systemAudio; }
    MicRecordButtonView* microphoneTile() const { return m_micTile; }
    MicRecordButtonView* systemAudioTile() const { return m_systemTile; }
    QLabel* cameraTile() const { return m_cameraTile; }
    QString cameraTileSymbol() const { return m_cameraSymbol; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void rebuildMenus();
    void updateMicrophoneTile();

    LauncherViewModel& m_model;
    MicStatusButton m_micStatus;
    QLabel* m_modeHeading;
    ModeCard* m_portraitCard;
    ModeCard* m_screenCard;
    QLabel* m_screenHeading;
    DisplayMenuButton* m_displayButton;
    QWidget* m_areaChoices;
    AreaOptionButton* m_fullScreen;
    AreaOptionButton* m_customArea;
    QLabel* m_resolutionHeading;
    QComboBox* m_resolution;
    QLabel* m_devicesHeading;
    QLabel* m_cameraTile;
    QString m_cameraSymbol;
    QComboBox* m_camera;
    MicRecordButtonView* m_micTile;
    QComboBox* m_microphone;
    MicRecordButtonView* m_systemTile;
    QComboBox* m_systemAudio;
};

} // namespace qv
