#pragma once

#include <QScrollArea>

namespace qv {

// Holds a window's content so that a window smaller than its content scrolls it instead of
// squeezing it over itself: a screen smaller than a window gets the window fitted to it
// (WindowManager::fitOnScreen), below the size its layout asks for. Where the window has room,
// it shows the content as it would stand without it: no frame, no background of its own, no
// scroll bars, the content's size hints and minimum as the window's, and no stop in the
// keyboard's focus chain (a control the focus moves to is scrolled into sight).
// A window of a fixed width whose content would scroll sideways only because the vertical scroll
// bar takes its room widens by the bar while it shows, where its screen has the room.
class ContentScrollArea : public QScrollArea {
    Q_OBJECT

public:
    explicit ContentScrollArea(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize contentMinimum() const;
    void fitWindowToBar();

    // What the window was widened by for the vertical bar.
    int m_widened = 0;
};

} // namespace qv
