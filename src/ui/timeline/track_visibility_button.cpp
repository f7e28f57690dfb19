#include "ui/timeline/track_visibility_button.h"

#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/common/text_styles.h"
#include "ui/timeline/timeline_icons.h"

#include <QEvent>
#include <QMenu>

namespace qv {
namespace {

const QColor systemBlue(0, 122, 255);
const QColor systemPurple(175, 82, 222);

QString rowText(const char* title, bool hasData) {
    QString text = localizedText(title);
    if (hasData)
        text += QStringLiteral("  ") + localizedText("(有数据)");
    return text;
}

} // namespace

TrackVisibilityButton::TrackVisibilityButton(TimelineViewModel& model, QWidget* parent)
    : QToolButton(parent), m_model(model) {
    setObjectName(QStringLiteral("trackVisibility"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::InstantPopup);
    setFixedHeight(32);
    setMaximumWidth(140);
    setIcon(timelineIcon(QStringLiteral("rectangle.3.offgrid")));
    setIconSize(QSize(14, 14));
    setFont(fixedSizeFont(13, QFont::Medium));
    setStyleSheet(QStringLiteral(
        "#trackVisibility { background: palette(button); border: 0.5px solid palette(mid); border-radius: 6px;"
        " padding: 0 16px 0 10px; }"
        "#trackVisibility::menu-indicator { subcontrol-origin: padding; subcontrol-position: right center;"
        " right: 4px; }"));
    m_menu = new QMenu(this);
    // A greyed-out entry says in its tooltip why it cannot be chosen.
    m_menu->setToolTipsVisible(true);
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &TrackVisibilityButton::rebuildMenu);
    retranslate();
    rebuildMenu();
}

void TrackVisibilityButton::rebuildMenu() {
    m_menu->clear();
    const auto scene = m_model.scene();
    const bool hasZoomBlocks = scene && !scene->scenes().isEmpty();
    const bool hasLayoutBlocks = scene && !scene->layoutGroups().isEmpty();

    // Checked: the track is shown (because of its blocks, or switched on).
    QAction* zoom = m_menu->addAction(timelineIcon(QStringLiteral("magnifyingglass"), systemBlue, 16),
                                      rowText("缩放轨道", hasZoomBlocks));
    zoom->setObjectName(QStringLiteral("zoomTrack"));
    zoom->setCheckable(true);
    zoom->setChecked(m_model.isZoomTrackVisible());
    zoom->setEnabled(scene && !hasZoomBlocks && !m_model.hasNoZoomOrLayoutGroups());
    zoom->setToolTip(!scene          ? localizedText("loading_project_workspace")
                     : hasZoomBlocks ? localizedText("track_has_blocks")
                     : m_model.hasNoZoomOrLayoutGroups() ? localizedText("zoom_track_shown_without_blocks")
                                                         : QString());
    connect(zoom, &QAction::triggered, this, [this] {
        const auto live = m_model.scene();
        if (!live || !live->scenes().isEmpty() || m_model.hasNoZoomOrLayoutGroups())
            return;
        m_model.setIsZoomTrackEnabled(!m_model.isZoomTrackEnabled());
    });

    QAction* layout = m_menu->addAction(timelineIcon(QStringLiteral("person.crop.rectangle"), systemPurple, 16),
                                        rowText("布局轨道", hasLayoutBlocks));
    layout->setObjectName(QStringLiteral("layoutTrack"));
    layout->setCheckable(true);
    layout->setChecked(m_model.isLayoutTrackVisible());
    layout->setEnabled(m_model.canCreateLayoutTrack());
    layout->setToolTip(!scene                          ? localizedText("loading_project_workspace")
                       : hasLayoutBlocks               ? localizedText("track_has_blocks")
                       : !scene->cameraVideoPlaneNode() ? localizedText("track_needs_camera")
                                                        : QString());
    connect(layout, &QAction::triggered, this, [this] {
        if (m_model.canCreateLayoutTrack())
            m_model.setIsLayoutTrackEnabled(!m_model.isLayoutTrackEnabled());
    });
}

void TrackVisibilityButton::retranslate() {
    setText(localizedText("add_timeline"));
    rebuildMenu();
}

void TrackVisibilityButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_menu)
        retranslate();
    QToolButton::changeEvent(event);
}

} // namespace qv
