#pragma once

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace qv {

class EditSidebar;
class LayoutConfigPanel;
class TimelineViewModel;
class ZoomConfigPanel;

// The editor window's side column, 320 points wide. It shows exactly one of:
// - the settings of the selected zoom block, while the view model's zoom selection names a
//   block of the scene (this wins over a layout selection);
// - else the settings of the selected layout block, while the layout selection names one;
// - else the tabbed sidebar (background, cursor, camera, watermarks, audio), which starts on
//   the background page each time it comes back;
// - nothing once the scene is gone.
// The choice is made again whenever the selection or the scene's block lists change.
class Sidebar : public QWidget {
    Q_OBJECT

public:
    enum class Shown { Nothing, Tabs, ZoomBlock, LayoutBlock };

    explicit Sidebar(TimelineViewModel& model, QWidget* parent = nullptr);

    Shown shown() const { return m_shown; }
    // The view for what is shown (null for the other kinds).
    EditSidebar* tabs() const;
    ZoomConfigPanel* zoomPanel() const;
    LayoutConfigPanel* layoutPanel() const;

private:
    struct Choice {
        Shown shown = Shown::Nothing;
        qsizetype index = -1;
        QString id;
        bool operator==(const Choice&) const = default;
    };
    Choice choose() const;
    void showChoice();

    TimelineViewModel& m_model;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_view = nullptr;
    QWidget* m_content = nullptr; // the view's own panel inside its scroll area
    Shown m_shown = Shown::Nothing;
    std::optional<Choice> m_choice;
};

} // namespace qv
