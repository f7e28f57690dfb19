#include "ui/recorder/area_control_bar.h"

#include "base/notification_center.h"
#include "project/localized_text.h"
#include "recording/audio_manager.h"
#include "recording/camera_manager.h"
#include "recording/record_engine.h"
#include "ui/common/hex_color.h"
#include "ui/common/named_colors.h"
#include "ui/common/soft_shadow.h"
#include "ui/common/text_styles.h"
#include "ui/recorder/recorder_icons.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <functional>

namespace qv {

namespace {

QToolButton* deviceButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(18, 18));
    return button;
}

QLineEdit* sizeField(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setFixedSize(50, 22);
    field->setAlignment(Qt::AlignCenter);
    return field;
}

void setSymbol(QToolButton* button, const QString& name, bool on) {
    button->setIcon(QIcon(recorderSymbol(name, on ? AppColor::appAccent() : NamedColor::secondaryText(), QSize(18, 18),
                                         button->devicePixelRatioF())));
    button->setProperty("symbol", name);
}

// The menu under a device button: "none" first, then every device, the selected one checked.
template <typename Device>
void showDeviceMenu(QToolButton* button, const QString& none, const std::optional<Device>& selected,
                    const QList<Device>& devices, const std::function<void(const std::optional<Device>&)>& select) {
    QMenu menu(button);
    QAction* noneItem = menu.addAction(none);
    noneItem->setCheckable(true);
    noneItem->setChecked(!selected);
    QObject::connect(noneItem, &QAction::triggered, [select] { select(std::nullopt); });
    menu.addSeparator();
    for (const Device& device : devices) {
        QAction* item = menu.addAction(device.name);
        item->setCheckable(true);
        item->setChecked(selected && selected->id == device.id);
        QObject::connect(item, &QAction::triggered, [select, device] { select(device); });
    }
    menu.exec(button->mapToGlobal(QPoint(0, button->height() + 4)));
}

} // namespace

AreaControlBar::AreaControlBar(int width, int height, QWidget* parent) : QWidget(parent), m_width(width), m_height(height) {
    setFixedSize(barWidth, barHeight);
    setFont(fixedSizeFont(12));

    m_cameraButton = deviceButton(this);
    m_microphoneButton = deviceButton(this);
    m_systemAudioButton = deviceButton(this);
    // A switch: a screen reader tells whether the system audio is recorded.
    m_systemAudioButton->setCheckable(true);
    m_sizeLabel = new QLabel(this);
    m_widthField = sizeField(this);
    m_times = new QLabel(QStringLiteral("×"), this);
    m_heightField = sizeField(this);
    m_ratioLabel = new QLabel(this);
    m_ratioMenu = new QComboBox(this);
    m_ratioMenu->setFixedWidth(80);
    for (qsizetype i = 0; i < allAspectRatios().size(); ++i)
        m_ratioMenu->addItem(QString());
    // The platform's own push button, with its bezel.
    m_recordButton = new QPushButton(this);
    m_recordButton->setFixedHeight(24);
    m_closeButton = new QToolButton(this);
    m_closeButton->setAutoRaise(true);
    m_closeButton->setFixedSize(20, 20);
    m_closeButton->setText(QStringLiteral("×"));
    m_closeButton->setFont(fixedSizeFont(16, QFont::Medium));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 8, 0);
    layout->setSpacing(0);
    auto* devices = new QHBoxLayout;
    devices->setSpacing(8);
    devices->addWidget(m_cameraButton);
    devices->addWidget(m_microphoneButton);
    devices->addWidget(m_systemAudioButton);
    layout->addLayout(devices);
    layout->addSpacing(16);
    layout->addWidget(m_sizeLabel);
    layout->addSpacing(8);
    layout->addWidget(m_widthField);
    layout->addSpacing(8);
    layout->addWidget(m_times);
    layout->addSpacing(8);
    layout->addWidget(m_heightField);
    layout->addSpacing(20);
    layout->addWidget(m_ratioLabel);
    layout->addSpacing(8);
    layout->addWidget(m_ratioMenu);
    layout->addSpacing(20);
    layout->addStretch(1);
    layout->addWidget(m_recordButton);
    layout->addSpacing(8);
    layout->addWidget(m_closeButton);
    // The keyboard comes to the bar's main action, not to the first device button.
    m_recordButton->setFocus();

    // Return applies a typed size; leaving the field any other way shows the size again.
    connect(m_widthField, &QLineEdit::returnPressed, this, &AreaControlBar::widthChanged);
    connect(m_heightField, &QLineEdit::returnPressed, this, &AreaControlBar::heightChanged);
    connect(m_widthField, &QLineEdit::editingFinished, this, &AreaControlBar::showFields);
    connect(m_heightField, &QLineEdit::editingFinished, this, &AreaControlBar::showFields);
    connect(m_ratioMenu, &QComboBox::activated, this, &AreaControlBar::ratioChanged);
    connect(m_recordButton, &QPushButton::clicked, this, [this] {
        if (onRecord)
            onRecord();
    });
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
    connect(m_cameraButton, &QToolButton::clicked, this, &AreaControlBar::showCameraMenu);
    connect(m_microphoneButton, &QToolButton::clicked, this, &AreaControlBar::showMicrophoneMenu);
    connect(m_systemAudioButton, &QToolButton::clicked, this, [this] {
        AudioManager::shared().toggleSystemAudio();
        updateDeviceButtons();
    });
    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(NotificationName::cameraDidChange, this, [this](const Notification&) { updateDeviceButtons(); });
    center.addObserver(NotificationName::audioDidChange, this, [this](const Notification&) { updateDeviceButtons(); });
    connect(&RecordEngine::shared(), &RecordEngine::stateChanged, this, &AreaControlBar::updateEnabled);

    showFields();
    updateDeviceButtons();
    updateEnabled();
    retranslate();
}

void AreaControlBar::castShadow() {
    constexpr int margin = panelShadowMargin;
    if (m_shadowMargin == margin)
        return;
    m_shadowMargin = margin;
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(barWidth + 2 * margin, barHeight + 2 * margin);
    layout()->setContentsMargins(layout()->contentsMargins() + QMargins(margin, margin, margin, margin));
    update();
}

void AreaControlBar::updateSize(int width, int height) {
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    showFields();
}

void AreaControlBar::showFields() {
    m_widthField->setText(QString::number(m_width));
    m_heightField->setText(QString::number(m_height));
}

void AreaControlBar::widthChanged() {
    applyTypedSize(TypedSize::afterTypedWidth(m_widthField->text(), {m_width, m_height}, widthToHeight(m_ratio)));
}

void AreaControlBar::heightChanged() {
    applyTypedSize(TypedSize::afterTypedHeight(m_heightField->text(), {m_width, m_height}, widthToHeight(m_ratio)));
}

// A rejected entry shows the size in force again.
void AreaControlBar::applyTypedSize(std::optional<QSize> size) {
    if (size) {
        m_width = size->width();
        m_height = size->height();
    }
    showFields();
    if (size && onResize)
        onResize(m_width, m_height, widthToHeight(m_ratio));
}

void AreaControlBar::ratioChanged(int index) {
    if (index < 0 || index >= allAspectRatios().size())
        return;
    m_ratio = allAspectRatios()[index];
    m_ratioMenu->setCurrentIndex(index);
    const std::optional<QSize> size = TypedSize::afterRatio({m_width, m_height}, m_ratio);
    if (!size)
        return;
    updateSize(size->width(), size->height());
    if (onResize)
        onResize(m_width, m_height, widthToHeight(m_ratio));
}

QString AreaControlBar::cameraSymbol() const {
    return m_cameraButton->property("symbol").toString();
}

QString AreaControlBar::microphoneSymbol() const {
    return m_microphoneButton->property("symbol").toString();
}

QString AreaControlBar::systemAudioSymbol() const {
    return m_systemAudioButton->property("symbol").toString();
}

void AreaControlBar::updateDeviceButtons() {
    const bool camera = CameraManager::shared().isCameraEnabled();
    const bool microphone = AudioManager::shared().isMicrophoneEnabled();
    const bool systemAudio = AudioManager::shared().isSystemAudioEnabled();
    setSymbol(m_cameraButton, camera ? QStringLiteral("video.fill") : QStringLiteral("video.slash.fill"), camera);
    setSymbol(m_microphoneButton, microphone ? QStringLiteral("mic.fill") : QStringLiteral("mic.slash.fill"), microphone);
    setSymbol(m_systemAudioButton, systemAudio ? QStringLiteral("speaker.wave.3.fill") : QStringLiteral("speaker.slash.fill"),
              systemAudio);
    m_systemAudioButton->setChecked(systemAudio);
}

void AreaControlBar::updateEnabled() {
    // A recording started elsewhere (the launcher was opened again over the selection) runs: one
    // at a time, and a device switched here would change only the stored choices, not what it
    // records. A start waiting for the storage answer records the area outlined now: its size
    // and ratio stay as they are until the answer.
    // The × closes the selection during another recording, but would leave a waiting start
    // recording an area no longer outlined.
    const RecordEngine::State state = RecordEngine::shared().state();
    const bool idle = state == RecordEngine::State::idle;
    for (QWidget* control : std::initializer_list<QWidget*>{m_cameraButton, m_microphoneButton, m_systemAudioButton,
                                                            m_recordButton, m_widthField, m_heightField, m_ratioMenu})
        control->setEnabled(idle);
    m_closeButton->setEnabled(state != RecordEngine::State::askingForStorage);
    if (!idle)
        showFields();
}

void AreaControlBar::showCameraMenu() {
    CameraManager& cameras = CameraManager::shared();
    showDeviceMenu<CameraDevice>(m_cameraButton, localizedText("camera_disabled"), cameras.selectedCamera(),
                                 cameras.availableCameras(),
                                 [](const std::optional<CameraDevice>& camera) { CameraManager::shared().selectCamera(camera); });
}

void AreaControlBar::showMicrophoneMenu() {
    AudioManager& audio = AudioManager::shared();
    showDeviceMenu<AudioDevice>(m_microphoneButton, localizedText("mic_disabled"), audio.selectedMicrophone(),
                                audio.availableMicrophones(),
                                [](const std::optional<AudioDevice>& device) { AudioManager::shared().selectMicrophone(device); });
}

void AreaControlBar::retranslate() {
    // The window's name, as a screen reader tells it.
    setAccessibleName(localizedText("area_control_bar"));
    m_sizeLabel->setText(localizedText("size"));
    m_ratioLabel->setText(localizedText("ratio"));
    // The raw values are the translation keys: "16:9" reads the same in every language, the
    // free ratio does not.
    for (qsizetype i = 0; i < allAspectRatios().size(); ++i)
        m_ratioMenu->setItemText(int(i), localizedText(rawValue(allAspectRatios()[i]).toUtf8().constData()));
    m_recordButton->setText(localizedText("start_recording"));
    // The symbols' and fields' names, for a screen reader, and as tool tips.
    const std::pair<QWidget*, const char*> names[] = {
        {m_cameraButton, "camera"},   {m_microphoneButton, "microphone"}, {m_systemAudioButton, "record_system_audio"},
        {m_widthField, "width"},      {m_heightField, "height"},          {m_ratioMenu, "ratio"},
        {m_closeButton, "close"}};
    for (const auto& [control, key] : names) {
        control->setAccessibleName(localizedText(key));
        if (qobject_cast<QToolButton*>(control))
            control->setToolTip(localizedText(key));
    }
}

void AreaControlBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void AreaControlBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int m = m_shadowMargin;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect().adjusted(m, m, -m, -m)), 6, 6);
    if (m > 0)
        paintPanelShadow(painter, path);
    painter.fillPath(path, palette().window());
}

} // namespace qv
