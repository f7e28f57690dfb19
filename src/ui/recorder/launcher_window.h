#pragma once

#include "ui/recorder/launcher_view_model.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;
class QToolButton;

namespace qv {

class BusyIndicator;
class ContentScrollArea;
class LauncherPanels;

// The launcher's main button: a 50-point accent bar with a symbol and a text, or a turning
// progress ring (with the update-check text while one runs).
class MainButton : public QAbstractButton {
    Q_OBJECT
    // The side of the symbol drawn before the text.
    Q_PROPERTY(int symbolSize READ symbolSize)

public:
    static constexpr int symbolSize() { return 18; }

    explicit MainButton(QWidget* parent = nullptr);
    void setContent(const LauncherViewModel::MainButton& content);
    const LauncherViewModel::MainButton& content() const { return m_content; }
    BusyIndicator& progressIndicator() const { return *m_indicator; }
    QSize sizeHint() const override { return {300, 50}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the symbol or the progress indicator stands, centred with the text beside it.
    QRectF symbolRect() const;

    LauncherViewModel::MainButton m_content;
    BusyIndicator* m_indicator;
};

// The transient capsule at the top of the launcher, shown when its window moved to another
// display. It moves in from the top edge while it fades in, and leaves the same way by itself
// after its duration.
class ToastView : public QLabel {
    Q_OBJECT

public:
    // The platform's default ease-in-out lasts 0.35 s.
    static constexpr int motionMilliseconds = 350;
    static constexpr int topPadding = 20;

    explicit ToastView(QWidget* parent = nullptr);
    void showMessage(const QString& message, int durationMilliseconds = 3000);
    // Leaves at once, as when its time is up.
    void dismiss();
    // Keeps the toast centred in its parent at the point of its motion.
    void place();

    // The way in (0: above the top edge and clear, 1: in place and opaque); leaving runs it back.
    QVariantAnimation& motion() { return m_motion; }
    double opacity() const;

private:
    QTimer m_timer;
    QVariantAnimation m_motion;
    QGraphicsOpacityEffect* m_fade;
};

// The launcher window ("main"): header, mode cards, display and area options, resolution and
// device rows, and the main button, over a LauncherViewModel of its own.
class LauncherWindow : public QWidget {
    Q_OBJECT

public:
    explicit LauncherWindow(QWidget* parent = nullptr);

    LauncherViewModel& model() { return m_model; }
    LauncherPanels* panels() const { return m_panels; }
    MainButton* mainButton() const { return m_mainButton; }
    ToastView* toast() const { return m_toast; }
    QLabel* developmentLabel() const { return m_development; }
    QToolButton* webButton() const { return m_webButton; }
    QToolButton* settingsButton() const { return m_settingsButton; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void refresh();
    void placeFocus();
    // Scrolls the focused control into sight once the window has its size.
    void keepFocusInSight();

    LauncherViewModel m_model;
    QLabel* m_name;
    QLabel* m_development;
    QToolButton* m_webButton;
    QToolButton* m_settingsButton;
    ContentScrollArea* m_scrollArea;
    LauncherPanels* m_panels;
    MainButton* m_mainButton;
    ToastView* m_toast;
    // Where placeFocus() put the focus: while it stays there, the window may move it on.
    QPointer<QWidget> m_placedFocus;
    bool m_appeared = false;
};

// The launcher the application installs with WindowManager::setLauncherMaker().
QWidget* makeLauncherWindow();

} // namespace qv
