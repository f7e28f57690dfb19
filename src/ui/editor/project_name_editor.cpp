#include "ui/editor/project_name_editor.h"

#include "project/file_path_manager.h"
#include "project/localized_text.h"
#include "project/middle_elided_text.h"
#include "ui/common/named_colors.h"
#include "ui/common/plain_text.h"
#include "ui/common/svg_symbol.h"
#include "ui/common/text_field_focus_manager.h"
#include "ui/common/text_styles.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace qv {

RenameProjectDialog::RenameProjectDialog(const QString& currentName, QWidget* parent,
                                         std::optional<ProjectPackagePlace> place)
    : QDialog(parent), m_place(std::move(place)), m_message(new QLabel(this)), m_field(new QLineEdit(currentName, this)),
      m_folderNote(new QLabel(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setObjectName(QStringLiteral("renameProjectDialog"));
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_field);
    layout->addWidget(m_folderNote);
    layout->addWidget(m_buttons);
    m_field->selectAll();
    TextFieldFocusManager::shared().track(m_field);
    m_folderNote->setObjectName(QStringLiteral("folderNameNote"));
    m_folderNote->setTextFormat(Qt::PlainText);
    m_folderNote->setWordWrap(true);
    m_folderNote->setFont(textStyleFont(TextStyle::Subheadline));
    setTextColor(*m_folderNote, NamedColor::secondaryText());
    connect(m_field, &QLineEdit::textChanged, this, &RenameProjectDialog::showFolderNote);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    retranslate();
}

void RenameProjectDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void RenameProjectDialog::retranslate() {
    setWindowTitle(localizedText("重命名项目"));
    m_message->setText(localizedText("输入新的项目名称"));
    m_field->setPlaceholderText(localizedText("项目名称"));
    m_field->setAccessibleName(localizedText("项目名称"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(localizedText("取消"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(localizedText("确定"));
    showFolderNote();
}

void RenameProjectDialog::setNamesInUse(QStringList names) {
    m_namesInUse = std::move(names);
    showFolderNote();
}

void RenameProjectDialog::showFolderNote() {
    const QString name = FilePathManager::typedProjectName(m_field->text());
    m_plannedFolder.clear();
    setFolderNote(name, FilePathManager::packageFolderName(name));
    if (!m_place || name.isEmpty())
        return;
    // Whether another folder has that place is asked of the disk, away from the window's thread.
    QtConcurrent::run([place = *m_place, name] {
        return FilePathManager::shared().plannedPackageLocation(place.projectDirectory, place.originalFile, name);
    }).then(this, [this, name](const QString& planned) {
        if (FilePathManager::typedProjectName(m_field->text()) != name)
            return;
        m_plannedFolder = QFileInfo(planned).fileName();
        setFolderNote(name, m_plannedFolder);
    });
}

void RenameProjectDialog::setFolderNote(const QString& name, const QString& folder) {
    const QString base = FilePathManager::packageBaseName(name);
    const QString wanted = FilePathManager::packageFolderName(name);
    const bool taken = folder != wanted;
    const bool keptAsTyped = name.isEmpty() || (base == name && !taken);
    // Another project may show the name while its folder has another (a rename that could not
    // move its folder), so the folders alone do not tell.
    const bool inUse = !name.isEmpty() && m_namesInUse.contains(name);
    m_folderNote->setVisible(!keptAsTyped || inUse);
    if (keptAsTyped && !inUse) {
        describeField({});
        fitHeight();
        return;
    }
    // The part named after the project is isolated, so a number and the extension stay after it.
    const auto shown = [&base](const QString& folderName) {
        return folderName.startsWith(base) ? isolatedText(base) + folderName.mid(base.size()) : isolatedText(folderName);
    };
    QStringList notes;
    if (inUse)
        notes << localizedFormat("rename_name_in_use_note", {isolatedText(name)});
    if (!keptAsTyped)
        notes << (taken ? localizedFormat("rename_folder_name_taken_note", {shown(folder), shown(wanted)})
                        : localizedFormat("rename_folder_name_note", {shown(folder)}));
    m_folderNote->setText(notes.join(QLatin1Char('\n')));
    describeField(m_folderNote->text());
    fitHeight();
}

void RenameProjectDialog::describeField(const QString& description) {
    if (m_field->accessibleDescription() == description)
        return;
    // The note is read with the field, and told as it changes.
    m_field->setAccessibleDescription(description);
    QAccessibleEvent changed(m_field, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

void RenameProjectDialog::fitHeight() {
    // The dialog grows to show the whole note at its width, and shrinks back when it goes.
    if (!isVisible())
        return;
    // Measured without the note just hidden or shown.
    layout()->invalidate();
    layout()->activate();
    resize(width(), hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height());
}

ElidedNameLabel::ElidedNameLabel(QWidget* parent) : QLabel(parent) {
    // A name is shown as typed, never read as markup.
    setTextFormat(Qt::PlainText);
}

void ElidedNameLabel::setName(const QString& name, const QString& tail) {
    m_name = name;
    m_tail = tail;
    updateGeometry();
    elide();
}

QSize ElidedNameLabel::sizeHint() const {
    return {fontMetrics().horizontalAdvance(middleElidedText(m_name, fontMetrics(), QWIDGETSIZE_MAX, m_tail)),
            QLabel::sizeHint().height()};
}

QSize ElidedNameLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(middleElidedText(m_name, fontMetrics(), 0, m_tail)),
            QLabel::minimumSizeHint().height()};
}

void ElidedNameLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedNameLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    elide();
}

void ElidedNameLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedNameLabel::elide() {
    // Until it is shown, no layout has given the label its width.
    const int width = isVisible() ? contentsRect().width() : QWIDGETSIZE_MAX;
    const QString shown = middleElidedText(m_name, fontMetrics(), width, m_tail);
    const QString whole = middleElidedText(m_name, fontMetrics(), QWIDGETSIZE_MAX, m_tail);
    setText(shown);
    // The whole name, when it is not all shown.
    setToolTip(shown == whole ? QString() : plainToolTip(whole));
}

ProjectNameEditor::ProjectNameEditor(const QString& currentName, QWidget* parent)
    : QWidget(parent), m_currentName(currentName), m_label(new ElidedNameLabel(this)), m_editButton(new QToolButton(this)) {
    setObjectName(QStringLiteral("projectNameEditor"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label->setFont(textStyleFont(TextStyle::Headline));
    m_label->setObjectName(QStringLiteral("projectNameLabel"));
    m_editButton->setObjectName(QStringLiteral("editProjectNameButton"));
    m_editButton->setIcon(tintedSvgIcon(QStringLiteral(":/icons/editor/pencil.svg"), NamedColor::secondaryText(), 10));
    m_editButton->setIconSize(QSize(10, 10));
    m_editButton->setAutoRaise(true);
    m_editButton->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_label);
    layout->addWidget(m_editButton);
    connect(m_editButton, &QToolButton::clicked, this, &ProjectNameEditor::openDialog);
    setCursor(Qt::PointingHandCursor);
    retranslate();
}

std::optional<QString> ProjectNameEditor::acceptedName(const QString& entered, const QString& currentName) {
    const QString name = FilePathManager::typedProjectName(entered);
    if (name.isEmpty() || name == currentName)
        return std::nullopt;
    return name;
}

void ProjectNameEditor::openDialog() {
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    // Each opening starts from the present name, never from an abandoned entry.
    m_dialog = new RenameProjectDialog(m_currentName, this, m_place);
    if (m_namesInUse)
        m_dialog->setNamesInUse(m_namesInUse());
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QDialog::accepted, this, [this] { commitRename(m_dialog->field().text()); });
    m_dialog->open();
}

void ProjectNameEditor::commitRename(const QString& entered) {
    const auto name = acceptedName(entered, m_currentName);
    if (!name)
        return;
    m_currentName = *name;
    retranslate();
    emit nameChanged(*name);
}

void ProjectNameEditor::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    openDialog();
}

void ProjectNameEditor::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ProjectNameEditor::retranslate() {
    m_label->setName(m_currentName, QLatin1Char('.') + projectPackageExtension);
    m_editButton->setToolTip(localizedText("编辑项目名称"));
    m_editButton->setAccessibleName(m_editButton->toolTip());
}

} // namespace qv
