#include "ui/timeline/track_visibility_button.h"

#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/timeline/menu_row.h"
#include "ui/timeline/timeline_icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

namespace qv {
namespace {

// The check symbol's and the track symbol's sizes, in points.
constexpr int checkSymbolSize = 16;
constexpr int trackSymbolSize = 13;

QString rowText(const char* title, bool hasData) {
    QString text = localizedText(title);
    if (hasData)
        text += QStringLiteral("  ") + localizedText("(有数据)");
    return text;
}

// One entry of the track menu as a row of its own: the check symbol (filled in the track's
// colour while the track is shown), the track's symbol, the title and, for a track with blocks,
// a note in the caption style.
class TrackMenuRow : public MenuRow {
public:
    TrackMenuRow(QMenu& menu, QAction& action, const QString& symbol, const QColor& colour, const char* title,
                 bool hasData)
        : MenuRow(menu, action) {
        const qreal ratio = menu.devicePixelRatioF();
        const QColor secondary = NamedColor::secondaryText();
        const bool shown = action.isChecked();
        auto* check = new QLabel(this);
        check->setObjectName(QStringLiteral("checkSymbol"));
        check->setPixmap(timelineIcon(shown ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                                      shown ? colour : secondary, checkSymbolSize, ratio));
        auto* track = new QLabel(this);
        track->setPixmap(timelineIcon(symbol, colour, trackSymbolSize, ratio));
        auto* name = new QLabel(localizedText(title), this);
        name->setObjectName(QStringLiteral("trackTitle"));
        QHBoxLayout* row = makeRowLayout(6);
        row->addWidget(check);
        row->addWidget(track);
        row->addWidget(name);
        if (hasData) {
            auto* note = new QLabel(localizedText("(有数据)"), this);
            note->setObjectName(QStringLiteral("trackNote"));
            note->setFont(textStyleFont(TextStyle::Caption));
            QPalette colours = note->palette();
            colours.setColor(QPalette::WindowText, secondary);
            note->setPalette(colours);
            row->addWidget(note);
        }
        row->addStretch(1);
    }
};

// Adds the row of one track; checked while the track is shown.
QWidgetAction* addTrackRow(QMenu& menu, const QString& symbol, const QColor& colour, const char* title, bool hasData,
                           bool shown) {
    auto* action = new QWidgetAction(&menu);
    action->setText(rowText(title, hasData));
    action->setCheckable(true);
    action->setChecked(shown);
    action->setDefaultWidget(new TrackMenuRow(menu, *action, symbol, colour, title, hasData));
    menu.addAction(action);
    return action;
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
        "#trackVisibility { background: palette(button); border: 0.5px solid %1; border-radius: 6px;"
        " padding: 0 16px 0 10px; }"
        "#trackVisibility:focus { border: 1px solid palette(highlight); }"
        "#trackVisibility::menu-indicator { image: none; width: 0px; }").arg(styleSheetColor(NamedColor::separator())));
    m_menu = new QMenu(this);
    // A greyed-out entry says in its tooltip why it cannot be chosen.
    m_menu->setToolTipsVisible(true);
    setMenu(m_menu);
    connect(m_menu, &QMenu::aboutToShow, this, &TrackVisibilityButton::rebuildMenu);
    retranslate();
    rebuildMenu();
}

// The style's own arrow would be in the text's colour and size: the small grey chevron instead.
void TrackVisibilityButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter painter(this);
    const QPixmap chevron = timelineIcon(QStringLiteral("chevron.down"), NamedColor::secondaryText(),
                                         chevronSize, devicePixelRatioF());
    painter.drawPixmap(QPointF(width() - chevronInset - chevronSize, (height() - chevronSize) / 2.0), chevron);
}

void TrackVisibilityButton::rebuildMenu() {
    m_menu->clear();
    const auto scene = m_model.scene();
    const bool hasZoomBlocks = scene && !scene->scenes().isEmpty();
    const bool hasLayoutBlocks = scene && !scene->layoutGroups().isEmpty();

    // Checked: the track is shown (because of its blocks, or switched on).
    QAction* zoom = addTrackRow(*m_menu, QStringLiteral("magnifyingglass"), NamedColor::blue(), "缩放轨道", hasZoomBlocks,
                                m_model.isZoomTrackVisible());
    zoom->setObjectName(QStringLiteral("zoomTrack"));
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

    QAction* layout = addTrackRow(*m_menu, QStringLiteral("person.crop.rectangle"), NamedColor::purple(), "布局轨道",
                                  hasLayoutBlocks, m_model.isLayoutTrackVisible());
    layout->setObjectName(QStringLiteral("layoutTrack"));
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
