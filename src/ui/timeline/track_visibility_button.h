#pragma once

#include <QToolButton>

class QMenu;

namespace qv {

class TimelineViewModel;

// The pull-down that shows or hides an empty zoom or layout track. A track holding blocks is
// always shown; the layout track can be added only to a project with a camera recording.
class TrackVisibilityButton : public QToolButton {
    Q_OBJECT

public:
    explicit TrackVisibilityButton(TimelineViewModel& model, QWidget* parent = nullptr);

    // Fills the menu from the model's current state (also done whenever it opens).
    void rebuildMenu();
    QMenu* trackMenu() const { return m_menu; }

    static constexpr int chevronSize = 10;
    static constexpr int chevronInset = 4; // from the right edge

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    TimelineViewModel& m_model;
    QMenu* m_menu = nullptr;
};

} // namespace qv
