#include "ui/recorder/launcher_panels.h"

#include "project/localized_text.h"
#include "recording/audio_manager.h"
#include "recording/camera_manager.h"
#include "ui/common/choice_set.h"
#include "ui/common/focus_ring.h"
#include "ui/common/focused_wheel.h"
#include "ui/common/named_colors.h"
#include "ui/common/text_styles.h"
#include "ui/recorder/mic_record_button_view.h"
#include "ui/recorder/recorder_icons.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {

QLabel* heading(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(textStyleFont(TextStyle::Headline));
    return label;
}

QComboBox* picker(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    combo->setMinimumHeight(28);
    takeWheelOnlyWhenFocused(*combo); // the launcher scrolls on a small screen
    return combo;
}

QLabel* symbolTile(QWidget* parent) {
    auto* tile = new QLabel(parent);
    tile->setFixedSize(30, 30);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;")
                            .arg(styleSheetColor(withAlpha(NamedColor::gray(), 0.1))));
    return tile;
}

void setTileSymbol(QLabel* tile, const QString& name, const QColor& colour) {
    tile->setPixmap(recorderSymbol(name, colour, QSize(18, 18), tile->devicePixelRatioF()));
}

QHBoxLayout* deviceRow(QWidget* tile, QComboBox* combo, int spacing) {
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    row->addWidget(combo, 1, Qt::AlignVCenter);
    return row;
}

// The options of one choice, laid out in `set`, as a radio group: one Tab stop, the arrows choose.
void makeChoices(QWidget& set, std::initializer_list<QAbstractButton*> options) {
    auto* group = new QButtonGroup(&set);
    for (QAbstractButton* option : options)
        group->addButton(option);
    makeChoiceSet(set, *group);
}

// Fills a combo box without reporting the changes as picks.
template <class Fill>
void refill(QComboBox* combo, Fill fill) {
    const QSignalBlocker blocker(combo);
    combo->clear();
    fill();
}

} // namespace

ModeCard::ModeCard(bool withPerson, QWidget* parent) : QAbstractButton(parent), m_withPerson(withPerson) {
    setCheckable(true);
    setFont(textStyleFont(TextStyle::Subheadline));
    setFixedSize(cardSize, cardSize + titleGap + QFontMetrics(font()).height());
    setCursor(Qt::PointingHandCursor);
}

QRect ModeCard::titleRect() const {
    return {0, cardSize + titleGap, cardSize, height() - cardSize - titleGap};
}

void ModeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Faded while a recording runs, as the disabled menus are.
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    const bool selected = isChecked();
    painter.fillPath(path, selected ? withAlpha(AppColor::appAccent(), 0.1) : withAlpha(NamedColor::gray(), 0.1));
    painter.setPen(QPen(selected ? AppColor::appAccent() : withAlpha(NamedColor::gray(), 0.3), 1));
    painter.drawPath(path);
    const QPointF centre = card.center();
    paintRecorderSymbol(painter, QStringLiteral("display"), NamedColor::gray(), QRectF(centre.x() - 25, centre.y() - 25, 50, 50));
    if (m_withPerson)
        paintRecorderSymbol(painter, QStringLiteral("person.fill"), NamedColor::gray(),
                            QRectF(centre.x() - 35 - 10, centre.y() + 10 - 10, 20, 20));
    if (hasFocus())
        paintFocusRing(painter, QRectF(cardRect()).adjusted(2, 2, -2, -2), 10);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(titleRect(), Qt::AlignHCenter | Qt::AlignTop, text());
}

namespace {
// Between an area option's symbol and its title.
constexpr int symbolGap = 6;
} // namespace

AreaOptionButton::AreaOptionButton(const QString& symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(symbol) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(36);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AreaOptionButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const bool selected = isChecked();
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, selected ? withAlpha(AppColor::appAccent(), 0.2) : withAlpha(NamedColor::gray(), 0.1));
    if (selected) {
        painter.setPen(QPen(AppColor::appAccent(), 1));
        painter.drawPath(path);
    }
    // Inside the selection's border, a point apart from it.
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 6);
    const QColor foreground = selected ? AppColor::appAccent() : palette().color(QPalette::WindowText);
    const QFontMetrics metrics(font());
    const int side = symbolSize();
    const int content = side + symbolGap + metrics.horizontalAdvance(text());
    const double left = (width() - content) / 2.0;
    paintRecorderSymbol(painter, m_symbol, foreground, QRectF(left, (height() - side) / 2.0, side, side));
    painter.setPen(foreground);
    const double textLeft = left + side + symbolGap;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// Choosing the custom area opens the area selection over the launcher, so the arrows only move
// the focus between the options, as a screen reader's user explores them; Space chooses.
void AreaOptionButton::keyPressEvent(QKeyEvent* event) {
    const int after = isRightToLeft() ? Qt::Key_Left : Qt::Key_Right;
    const int before = isRightToLeft() ? Qt::Key_Right : Qt::Key_Left;
    const bool forward = event->key() == after || event->key() == Qt::Key_Down;
    const bool backward = event->key() == before || event->key() == Qt::Key_Up;
    if ((!forward && !backward) || !group()) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    const QList<QAbstractButton*> options = group()->buttons();
    const qsizetype next = options.indexOf(this) + (forward ? 1 : -1);
    if (next >= 0 && next < options.size() && options[next]->isEnabled())
        options[next]->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

int AreaOptionButton::symbolSize() const {
    return QFontInfo(font()).pixelSize();
}

DisplayMenuButton::DisplayMenuButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    setFont(textStyleFont(TextStyle::Headline));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMenu(new QMenu(this));
}

QSize DisplayMenuButton::sizeHint() const {
    // Wider only for a label that would not fit even without its side padding: never cut short.
    const QFontMetrics metrics(font());
    return {std::max(boxWidth, metrics.horizontalAdvance(text())), metrics.height() + padding.top() + padding.bottom()};
}

// Drawn here: a style sheet's text alignment does not reach a tool button's label.
void DisplayMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 4, 4);
    painter.fillPath(box, withAlpha(NamedColor::gray(), isDown() ? 0.15 : 0.05));
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), 4);
    // A label longer than the padded box takes the side padding.
    const int inset = std::clamp((width() - QFontMetrics(font()).horizontalAdvance(text())) / 2, 0, padding.right());
    const QRect label = rect().adjusted(inset, padding.top(), -inset, -padding.bottom());
    painter.setPen(isEnabled() ? NamedColor::primaryText() : NamedColor::secondaryText());
    painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, text());
}

LauncherPanels::LauncherPanels(LauncherViewModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    using Mode = LauncherViewModel::RecordingMode;
    using Area = LauncherViewModel::ScreenSelectionMode;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(15);

    // Recording mode.
    m_modeHeading = heading(this);
    auto* modes = new QWidget(this);
    m_portraitCard = new ModeCard(true, modes);
    m_screenCard = new ModeCard(false, modes);
    auto* cards = new QHBoxLayout(modes);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(10);
    cards->addWidget(m_portraitCard);
    cards->addWidget(m_screenCard);
    cards->addStretch(1);
    m_modeHeading->setBuddy(modes); // which names the set
    makeChoices(*modes, {m_portraitCard, m_screenCard});
    auto* modeSection = new QVBoxLayout;
    modeSection->setSpacing(10);
    modeSection->addWidget(m_modeHeading);
    modeSection->addWidget(modes);
    layout->addLayout(modeSection);
    connect(m_portraitCard, &QAbstractButton::clicked, this, [this] { m_model.selectRecordingMode(Mode::portraitAndScreen); });
    connect(m_screenCard, &QAbstractButton::clicked, this, [this] { m_model.selectRecordingMode(Mode::screenOnly); });

    // Display and area.
    m_screenHeading = heading(this);
    m_displayButton = new DisplayMenuButton(this);
    auto* displayRow = new QHBoxLayout;
    displayRow->addWidget(m_screenHeading);
    displayRow->addStretch(1);
    displayRow->addWidget(m_displayButton);
    auto* areas = new QWidget(this);
    m_fullScreen = new AreaOptionButton(QStringLiteral("display"), areas);
    m_customArea = new AreaOptionButton(QStringLiteral("rectangle.dashed"), areas);
    auto* options = new QHBoxLayout(areas);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(10);
    options->addWidget(m_fullScreen);
    options->addWidget(m_customArea);
    m_areaChoices = areas;
    makeChoices(*areas, {m_fullScreen, m_customArea});
    auto* screenSection = new QVBoxLayout;
    screenSection->setSpacing(10);
    screenSection->addLayout(displayRow);
    screenSection->addWidget(areas);
    layout->addLayout(screenSection);
    connect(m_fullScreen, &QAbstractButton::clicked, this, [this] { m_model.selectScreenSelectionMode(Area::fullScreen); });
    connect(m_customArea, &QAbstractButton::clicked, this, [this] { m_model.selectScreenSelectionMode(Area::customArea); });

    // Resolution.
    m_resolutionHeading = heading(this);
    auto* filmTile = symbolTile(this);
    setTileSymbol(filmTile, QStringLiteral("film"), AppColor::appAccent());
    m_resolution = picker(this);
    auto* resolutionSection = new QVBoxLayout;
    resolutionSection->setSpacing(10);
    resolutionSection->addWidget(m_resolutionHeading);
    resolutionSection->addLayout(deviceRow(filmTile, m_resolution, 8));
    layout->addLayout(resolutionSection);
    connect(m_resolution, &QComboBox::activated, this,
            [this](int index) { m_model.pickResolution(allResolutions().value(index, Resolution::Original)); });

    // Devices.
    m_devicesHeading = heading(this);
    m_cameraTile = symbolTile(this);
    m_camera = picker(this);
    m_micTile = new MicRecordButtonView(this);
    m_microphone = picker(this);
    m_systemTile = new MicRecordButtonView(this);
    m_systemAudio = picker(this);
    auto* devices = new QVBoxLayout;
    devices->setSpacing(10);
    devices->addWidget(m_devicesHeading);
    devices->addLayout(deviceRow(m_cameraTile, m_camera, 8));
    devices->addLayout(deviceRow(m_micTile, m_microphone, 8));
    devices->addLayout(deviceRow(m_systemTile, m_systemAudio, 8));
    layout->addLayout(devices);
    connect(m_camera, &QComboBox::activated, this, [this](int index) {
        const QList<CameraDevice> cameras = CameraManager::shared().availableCameras();
        m_model.pickCamera(index <= 0 || index > cameras.size() ? std::nullopt : std::optional(cameras[index - 1]));
    });
    connect(m_microphone, &QComboBox::activated, this, [this](int index) {
        const QList<AudioDevice> microphones = AudioManager::shared().availableMicrophones();
        m_model.pickMicrophone(index <= 0 || index > microphones.size() ? std::nullopt : std::optional(microphones[index - 1]));
    });
    connect(m_systemAudio, &QComboBox::activated, this, [this](int index) { m_model.pickSystemAudio(index == 1); });

    connect(&m_model, &LauncherViewModel::changed, this, &LauncherPanels::refresh);
    connect(&m_model, &LauncherViewModel::microphoneLevelChanged, this, [this] { updateMicrophoneTile(); });
    retranslate();
}

ModeCard* LauncherPanels::modeCard(LauncherViewModel::RecordingMode mode) const {
    return mode == LauncherViewModel::RecordingMode::portraitAndScreen ? m_portraitCard : m_screenCard;
}

AreaOptionButton* LauncherPanels::areaOption(LauncherViewModel::ScreenSelectionMode mode) const {
    return mode == LauncherViewModel::ScreenSelectionMode::fullScreen ? m_fullScreen : m_customArea;
}

void LauncherPanels::retranslate() {
    m_modeHeading->setText(localizedText("record_mode"));
    m_portraitCard->setText(localizedText("portrait_and_screen"));
    m_screenCard->setText(localizedText("screen_only"));
    m_screenHeading->setText(localizedText("screen_selection"));
    m_fullScreen->setText(localizedText("full_screen"));
    m_customArea->setText(localizedText("custom_area"));
    // The area options stand under the display's heading, which names its menu.
    m_areaChoices->setAccessibleName(localizedText("recording_area"));
    m_resolutionHeading->setText(localizedText("resolution_selection"));
    m_devicesHeading->setText(localizedText("recording_settings"));
    // The menus' names: what each one chooses.
    m_resolution->setAccessibleName(localizedText("resolution_selection"));
    m_camera->setAccessibleName(localizedText("camera"));
    m_microphone->setAccessibleName(localizedText("microphone"));
    m_systemAudio->setAccessibleName(localizedText("system_audio"));
    refresh();
}

void LauncherPanels::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LauncherPanels::refresh() {
    // Each set keeps one option chosen: checking it unchecks the other.
    modeCard(m_model.recordingMode())->setChecked(true);
    areaOption(m_model.screenSelectionMode())->setChecked(true);
    m_displayButton->setText(LauncherViewModel::displayLabel(m_model.shownDisplay()));
    m_displayButton->setAccessibleName(localizedFormat("labelled_value", {localizedText("screen_selection"), m_displayButton->text()}));
    rebuildMenus();

    const bool camera = m_model.selectedCamera().has_value();
    m_cameraSymbol = camera ? QStringLiteral("video.fill") : QStringLiteral("video.slash.fill");
    setTileSymbol(m_cameraTile, m_cameraSymbol, camera ? AppColor::appAccent() : NamedColor::secondaryText());
    m_cameraTile->setAccessibleName(localizedText(camera ? "camera_status_on" : "camera_status_off"));
    m_systemTile->setInputs(systemAudioButtonInputs(m_model.recordSystemAudio(), m_model.audioTileState(), 0));
    m_micStatus.setSelectedMic(m_model.selectedMicrophone());
    updateMicrophoneTile();
    // Every control that would act on a running recording; the resolution only sets the next one's.
    for (QWidget* control : std::initializer_list<QWidget*>{m_portraitCard, m_screenCard, m_displayButton, m_fullScreen, m_customArea})
        control->setEnabled(m_model.choicesEnabled());
    for (QWidget* control : std::initializer_list<QWidget*>{m_camera, m_microphone, m_systemAudio})
        control->setEnabled(m_model.devicesEnabled());
}

void LauncherPanels::updateMicrophoneTile() {
    m_micStatus.setRecordingState(m_model.audioTileState());
    // The 0 of a stopped meter is no silence of the microphone (a recording has it now). A level
    // is given at every tick, changed or not, so that a microphone stuck at one value warns too.
    if (m_model.metersMicrophone())
        m_micStatus.setLevel(m_model.microphoneLevel());
    else
        m_micStatus.setUnmeasured();
    m_micTile->setInputs(m_micStatus.buttonInputs());
}

void LauncherPanels::rebuildMenus() {
    QMenu* menu = m_displayButton->menu();
    menu->clear();
    const std::optional<DisplayInfo> selected = m_model.shownDisplay();
    // The selected display's check, as big as its label.
    const QSize check(QFontInfo(menu->font()).pixelSize(), QFontInfo(menu->font()).pixelSize());
    for (const DisplayInfo& display : DisplayState::shared().availableDisplays()) {
        QAction* item = menu->addAction(LauncherViewModel::displayLabel(display));
        if (selected && selected->id == display.id)
            item->setIcon(QIcon(recorderSymbol(QStringLiteral("checkmark"), palette().color(QPalette::WindowText), check)));
        connect(item, &QAction::triggered, this, [this, display] { m_model.selectDisplay(display); });
    }

    refill(m_resolution, [this] {
        for (Resolution resolution : allResolutions())
            m_resolution->addItem(localizedText(displayNameKey(resolution).toLatin1().constData()));
        m_resolution->setCurrentIndex(int(allResolutions().indexOf(m_model.selectedResolution())));
    });
    refill(m_camera, [this] {
        m_camera->addItem(localizedText("camera_disabled"));
        int current = 0;
        const QList<CameraDevice> cameras = CameraManager::shared().availableCameras();
        for (qsizetype index = 0; index < cameras.size(); ++index) {
            m_camera->addItem(cameras[index].name);
            if (m_model.selectedCamera() && m_model.selectedCamera()->id == cameras[index].id)
                current = int(index) + 1;
        }
        m_camera->setCurrentIndex(current);
    });
    refill(m_microphone, [this] {
        m_microphone->addItem(localizedText("mic_disabled"));
        int current = 0;
        const QList<AudioDevice> microphones = AudioManager::shared().availableMicrophones();
        for (qsizetype index = 0; index < microphones.size(); ++index) {
            m_microphone->addItem(microphones[index].name);
            if (m_model.selectedMicrophone() && m_model.selectedMicrophone()->id == microphones[index].id)
                current = int(index) + 1;
        }
        m_microphone->setCurrentIndex(current);
    });
    refill(m_systemAudio, [this] {
        m_systemAudio->addItem(localizedText("dont_record_system_audio"));
        m_systemAudio->addItem(localizedText("record_system_audio"));
        m_systemAudio->setCurrentIndex(m_model.recordSystemAudio() ? 1 : 0);
    });
}

} // namespace qv
