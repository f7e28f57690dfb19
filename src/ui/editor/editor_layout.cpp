#include "ui/editor/editor_layout.h"

#include "base/logging.h"
#include "base/notification_center.h"
#include "base/settings_keys.h"
#include "editing/timeline_view_model.h"
#include "project/localized_text.h"
#include "scene/scene3d.h"
#include "shell/time_updater.h"
#include "ui/common/busy_indicator.h"
#include "ui/common/named_colors.h"
#include "ui/editor/editor_title_bar.h"
#include "ui/editor/preview_widget.h"
#include "ui/sidebar/sidebar.h"
#include "ui/timeline/timeline_panel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr std::array<int, 3> previewRates{30, 40, 60};

QString rateText(int framesPerSecond) {
    return localizedText("%lld FPS").replace(QStringLiteral("%lld"), QString::number(framesPerSecond));
}

// Closed, the menu reads the rate alone ("60 FPS"); an item may say more ("60 FPS (high CPU)").
class PreviewRateMenu : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        option.currentText = rateText(currentData().toInt());
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

} // namespace

QSizeF previewSize(QSizeF area, double timelineHeight, double aspect) {
    const double availableHeight = area.height() - 2 * EditorMetrics::padding - timelineHeight;
    const double availableWidth =
        area.width() - 2 * EditorMetrics::padding - (EditorMetrics::sidebarWidth + 2 * EditorMetrics::spacing);
    if (availableHeight <= 0 || availableWidth <= 0 || !(aspect > 0))
        return {};
    const double w1 = std::min(availableWidth, availableHeight * aspect);
    const double h1 = w1 / aspect;
    const double h2 = std::min(availableHeight, availableWidth / aspect);
    const double w2 = aspect * h2;
    return w2 * h2 <= w1 * h1 ? QSizeF(w1, h1) : QSizeF(w2, h2);
}

// --- The timeline and sidebar areas ------------------------------------------------------------

QWidget* EditorLayout::makeTimelineArea(TimelineViewModel& model, QWidget* parent) {
    return new TimelinePanel(model, parent);
}

QWidget* EditorLayout::makeSidebarArea(TimelineViewModel& model, QWidget* parent) {
    return new Sidebar(model, parent);
}

// --- Preview column ----------------------------------------------------------------------------

PreviewColumn::PreviewColumn(TimelineViewModel& model, std::shared_ptr<Scene3D> scene, PreviewFrameRenderer& renderer,
                             PreviewFrameSources sources, QWidget* parent)
    : QWidget(parent), m_rateLabel(new QLabel(this)), m_rateMenu(new PreviewRateMenu(this)), m_rateRow(new QWidget(this)) {
    setObjectName(QStringLiteral("previewColumn"));
    m_aspect = 16.0 / 9.0;
    if (scene) {
        const VideoConfig& config = *scene->videoConfig();
        if (config.inputWidth > 0 && config.inputHeight > 0)
            m_aspect = config.inputWidth / config.inputHeight;
        m_preview = new PreviewWidget(model, scene, renderer, std::move(sources), this);
        m_preview->setObjectName(QStringLiteral("preview"));
    } else {
        m_placeholder = new QWidget(this);
        auto* layout = new QVBoxLayout(m_placeholder);
        layout->addWidget(new BusyIndicator(BusyIndicator::regularSide, m_placeholder), 0, Qt::AlignCenter);
        m_placeholder->setStyleSheet(QStringLiteral("background: white; border-radius: 12px;"));
    }

    auto* row = new QHBoxLayout(m_rateRow);
    row->setContentsMargins(0, 8, 0, 0);
    setTextColor(*m_rateLabel, NamedColor::secondaryText());
    row->addStretch();
    row->addWidget(m_rateLabel);
    m_rateMenu->setObjectName(QStringLiteral("previewRateMenu"));
    m_rateMenu->setFocusPolicy(Qt::TabFocus);
    m_rateLabel->setBuddy(m_rateMenu); // which names it
    row->addWidget(m_rateMenu);
    row->addStretch();
    retranslate();
    connect(m_rateMenu, &QComboBox::activated, this,
            [this](int index) { choosePreviewRate(m_rateMenu->itemData(index).toInt()); });
    // A rate chosen in another editor window.
    NotificationCenter::defaultCenter().addObserver(NotificationName::previewFpsDidChange, this,
                                                    [this](const Notification&) { showRates(); });
}

void PreviewColumn::choosePreviewRate(int framesPerSecond) {
    if (framesPerSecond == SettingsKeys::previewFps.read())
        return;
    SettingsKeys::previewFps.write(framesPerSecond);
    TimeUpdater::shared().setFramesPerSecond(framesPerSecond);
    QV_LOG_INFO("Preview FPS changed to: {}", framesPerSecond);
    NotificationCenter::defaultCenter().post(NotificationName::previewFpsDidChange);
}

QSize PreviewColumn::minimumSizeHint() const {
    // The rate row and, under it, the smallest preview.
    const QSize row = m_rateRow->minimumSizeHint();
    const QSize preview = m_preview ? m_preview->minimumSize() : QSize(64, 36);
    return {std::max(row.width(), preview.width()), m_rateRow->sizeHint().height() + 8 + preview.height()};
}

void PreviewColumn::setPreviewBox(QSizeF size) {
    m_box = size;
    placePreview();
}

void PreviewColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePreview();
}

void PreviewColumn::placePreview() {
    const int rowHeight = m_rateRow->sizeHint().height();
    m_rateRow->setGeometry(0, 0, width(), rowHeight);
    // The preview keeps the recording's aspect inside the box, under the rate row.
    const double height = std::max(0.0, std::min(m_box.height() - EditorMetrics::dropdownHeight,
                                                 double(this->height() - rowHeight - 8)));
    const double width = std::min(height * m_aspect, double(this->width()));
    const QSize size(int(width), int(width / m_aspect));
    const QRect box(QPoint((this->width() - size.width()) / 2,
                           rowHeight + 8 + (this->height() - rowHeight - 8 - size.height()) / 2),
                    size);
    if (m_preview)
        m_preview->setGeometry(box);
    if (m_placeholder)
        m_placeholder->setGeometry(box);
}

void PreviewColumn::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PreviewColumn::retranslate() {
    m_rateLabel->setText(localizedText("pfps"));
    showRates();
}

void PreviewColumn::showRates() {
    const int current = SettingsKeys::previewFps.read();
    const QSignalBlocker blocker(m_rateMenu);
    m_rateMenu->clear();
    for (int rate : previewRates) {
        QString text = rateText(rate);
        if (rate == 60)
            text += QStringLiteral(" (") + localizedText("cpu_h") + QLatin1Char(')');
        m_rateMenu->addItem(text, rate);
    }
    const int index = m_rateMenu->findData(current);
    if (index >= 0) {
        m_rateMenu->setCurrentIndex(index);
    } else {
        // A stored rate outside the menu is still shown as it is.
        m_rateMenu->addItem(rateText(current), current);
        m_rateMenu->setCurrentIndex(m_rateMenu->count() - 1);
    }
    // 100 wide, or as wide as the closed menu's longest rate needs; the open list as wide as
    // its longest item.
    const QFontMetrics metrics(m_rateMenu->font());
    int textWidth = 0;
    for (int i = 0; i < m_rateMenu->count(); ++i)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(rateText(m_rateMenu->itemData(i).toInt())));
    QStyleOptionComboBox option;
    option.initFrom(m_rateMenu);
    const QSize closed = m_rateMenu->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                               QSize(textWidth, metrics.height()), m_rateMenu);
    m_rateMenu->setFixedWidth(std::max(100, closed.width()));
    m_rateMenu->view()->setMinimumWidth(m_rateMenu->view()->sizeHintForColumn(0) +
                                        2 * m_rateMenu->view()->frameWidth());
}

// --- Editor layout -----------------------------------------------------------------------------

EditorLayout::EditorLayout(TimelineViewModel& model, std::shared_ptr<Scene3D> scene, EditorTitleBar* titleBar,
                           PreviewFrameRenderer& previewRenderer, PreviewFrameSources previewSources, QWidget* parent)
    : QWidget(parent), m_model(model), m_titleBar(titleBar), m_body(new QWidget(this)),
      m_previewColumn(new PreviewColumn(model, std::move(scene), previewRenderer, std::move(previewSources), m_body)),
      m_sidebar(makeSidebarArea(model, m_body)), m_timeline(makeTimelineArea(model, m_body)) {
    setObjectName(QStringLiteral("editorLayout"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    m_titleBar->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_body, 1);
    connect(&m_model, &TimelineViewModel::changed, this, &EditorLayout::arrange);
}

QSize EditorLayout::minimumSizeHint() const {
    // The preview shrinks; the title bar, the sidebar and the timeline keep what they need. The
    // window asks for more where its screen has room; on a smaller screen it scrolls below this.
    const int padding = int(EditorMetrics::padding);
    const int spacing = int(EditorMetrics::spacing);
    const auto smallest = [](const QWidget* part) { return QLayout::closestAcceptableSize(part, QSize(0, 0)); };
    const QSize title = smallest(m_titleBar);
    const QSize preview = smallest(m_previewColumn);
    const QSize sidebar = smallest(m_sidebar);
    const QSize timeline = smallest(m_timeline);
    const int width = std::max({title.width(), 2 * padding + preview.width() + spacing + int(EditorMetrics::sidebarWidth),
                                2 * padding + timeline.width()});
    const int upper = std::max(preview.height(), sidebar.height());
    const int timelineHeight = int(std::ceil(std::max(0.0, m_model.totalTimelineHeight())));
    return {width, title.height() + 2 * padding + upper + spacing + timelineHeight};
}

void EditorLayout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

void EditorLayout::arrange() {
    const double padding = EditorMetrics::padding;
    const QSizeF area = m_body->size();
    const double timelineHeight = std::max(0.0, m_model.totalTimelineHeight());
    if (timelineHeight != m_arrangedTimelineHeight) {
        m_arrangedTimelineHeight = timelineHeight;
        updateGeometry();
    }
    const int upperHeight = std::max(0, int(area.height() - timelineHeight - EditorMetrics::spacing - 2 * padding));
    const int sidebarX = int(area.width() - padding - EditorMetrics::sidebarWidth);
    m_previewColumn->setGeometry(int(padding), int(padding), std::max(0, sidebarX - int(EditorMetrics::spacing) - int(padding)),
                                 upperHeight);
    m_previewColumn->setPreviewBox(previewSize(area, timelineHeight, m_previewColumn->aspect()));
    m_sidebar->setGeometry(sidebarX, int(padding), int(EditorMetrics::sidebarWidth), upperHeight);
    m_timeline->setGeometry(int(padding), int(padding) + upperHeight + int(EditorMetrics::spacing),
                            int(area.width() - 2 * padding), int(timelineHeight));
}

} // namespace qv
