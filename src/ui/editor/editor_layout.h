#pragma once

#include "ui/editor/preview_widget.h"

#include <QSizeF>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;

namespace qv {

class EditorTitleBar;
class PreviewFrameRenderer;
class Scene3D;
class TimelineViewModel;

// The editor's measures, in pixels.
struct EditorMetrics {
    static constexpr double padding = 16;
    static constexpr double sidebarWidth = 320;
    static constexpr double dropdownHeight = 20;
    static constexpr double spacing = 16;
    static constexpr int minimumWidth = 900;
    static constexpr int minimumHeight = 600;
};

// The largest box of `aspect` (width ÷ height) that the preview may take in an editor area of
// `area` with a timeline `timelineHeight` high below it and the sidebar beside it.
QSizeF previewSize(QSizeF area, double timelineHeight, double aspect);

// The preview column: the preview-rate row ("pfps" and its menu) and the preview itself, sized
// to the recording's aspect and centred; a placeholder until the scene is there. The rate is the
// application's: a rate chosen in one editor window shows in the menus of the others.
class PreviewColumn : public QWidget {
    Q_OBJECT
public:
    PreviewColumn(TimelineViewModel& model, std::shared_ptr<Scene3D> scene, PreviewFrameRenderer& renderer,
                  PreviewFrameSources sources = {}, QWidget* parent = nullptr);

    PreviewWidget* preview() const { return m_preview; }
    QComboBox& rateMenu() const { return *m_rateMenu; }
    double aspect() const { return m_aspect; }
    QSize minimumSizeHint() const override;
    // The preview's box inside the column, as the editor's measures give it.
    void setPreviewBox(QSizeF size);
    // The menu's action: stores the rate, sets the preview clock to it and logs it, unless it
    // is the rate in effect.
    void choosePreviewRate(int framesPerSecond);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placePreview();
    void retranslate();
    void showRates();

    QLabel* m_rateLabel;
    QComboBox* m_rateMenu;
    QWidget* m_rateRow;
    PreviewWidget* m_preview = nullptr;
    QWidget* m_placeholder = nullptr;
    QSizeF m_box;
    double m_aspect;
};

// The ready editor: the title bar on top; below it the preview column with the sidebar to its
// right, and the timeline along the bottom. The timeline and the sidebar areas are made in
// makeTimelineArea() and makeSidebarArea(), the one place where their widgets are chosen.
class EditorLayout : public QWidget {
    Q_OBJECT
public:
    EditorLayout(TimelineViewModel& model, std::shared_ptr<Scene3D> scene, EditorTitleBar* titleBar,
                 PreviewFrameRenderer& previewRenderer, PreviewFrameSources previewSources = {},
                 QWidget* parent = nullptr);

    EditorTitleBar& titleBar() const { return *m_titleBar; }
    PreviewColumn& previewColumn() const { return *m_previewColumn; }
    QWidget& sidebarArea() const { return *m_sidebar; }
    QWidget& timelineArea() const { return *m_timeline; }

    static QWidget* makeTimelineArea(TimelineViewModel& model, QWidget* parent);
    static QWidget* makeSidebarArea(TimelineViewModel& model, QWidget* parent);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    TimelineViewModel& m_model;
    EditorTitleBar* m_titleBar;
    QWidget* m_body;
    PreviewColumn* m_previewColumn;
    QWidget* m_sidebar;
    QWidget* m_timeline;
    double m_arrangedTimelineHeight = -1;
};

} // namespace qv
