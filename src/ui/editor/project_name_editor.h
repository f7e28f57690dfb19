#pragma once

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QDialogButtonBox;
class QLineEdit;
class QToolButton;

namespace qv {

// Where a project lies and the file it was opened from: what its saved folder's name depends on
// besides its name.
struct ProjectPackagePlace {
    QString projectDirectory;
    std::optional<QString> originalFile;
};

// The rename dialog of the project name: a text field filled with the present name, "取消"
// (Escape) and "确定" (Return). Not modal to the application: the editor stays usable. Where a
// folder name cannot hold the entry as typed, or (given the project's place) another folder
// has that name, a note under the field names the folder it will be saved in before the user
// confirms; it also tells a name another project is shown under.
class RenameProjectDialog : public QDialog {
    Q_OBJECT
public:
    RenameProjectDialog(const QString& currentName, QWidget* parent, std::optional<ProjectPackagePlace> place = {});

    QLineEdit& field() const { return *m_field; }
    // The note on the folder name; hidden while the folder carries the entry as typed.
    QLabel& folderNote() const { return *m_folderNote; }
    // The name of the folder the entry would be saved in, once the disk has been asked (given
    // the project's place); empty meanwhile.
    const QString& plannedFolder() const { return m_plannedFolder; }
    // The names other projects are shown under (open editors, recent projects): an entry that is
    // one of them is told, whatever its folder.
    void setNamesInUse(QStringList names);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showFolderNote();
    // The note for the name when its folder is to be `folder`.
    void setFolderNote(const QString& name, const QString& folder);
    // The note as the field's description while it shows; empty without it.
    void describeField(const QString& description);
    void fitHeight();

    std::optional<ProjectPackagePlace> m_place;
    QStringList m_namesInUse;
    QString m_plannedFolder;
    QLabel* m_message;
    QLineEdit* m_field;
    QLabel* m_folderNote;
    QDialogButtonBox* m_buttons;
};

// One line of a name and its extension, shortened in the middle of the name to the width the
// label is given; it asks for the whole name's width and makes do with the first character.
class ElidedNameLabel : public QLabel {
public:
    explicit ElidedNameLabel(QWidget* parent = nullptr);
    void setName(const QString& name, const QString& tail);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString m_name;
    QString m_tail;
};

// The project's name with the package extension in the middle of the title bar, and the
// control that renames it. It only validates and reports a new name (nameChanged); what a new
// name changes is the owner's business. A click on the name or the pencil opens the dialog.
class ProjectNameEditor : public QWidget {
    Q_OBJECT
public:
    ProjectNameEditor(const QString& currentName, QWidget* parent = nullptr);

    const QString& currentName() const { return m_currentName; }
    // Lets the dialog tell the folder a new name takes where another folder has that name.
    void setPackagePlace(ProjectPackagePlace place) { m_place = std::move(place); }
    // Lets the dialog tell a name another project is shown under (asked as the dialog opens).
    void setNamesInUse(std::function<QStringList()> names) { m_namesInUse = std::move(names); }
    // The dialog while it is open.
    RenameProjectDialog* dialog() const { return m_dialog; }
    void openDialog();

    // The name a rename accepts: the entry trimmed of white space at both ends and of a typed
    // ".qvrx" (FilePathManager::typedProjectName), when that is not empty and differs
    // (case-sensitively) from the present name.
    static std::optional<QString> acceptedName(const QString& entered, const QString& currentName);

signals:
    void nameChanged(const QString& name);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void commitRename(const QString& entered);
    void retranslate();

    QString m_currentName;
    std::optional<ProjectPackagePlace> m_place;
    std::function<QStringList()> m_namesInUse;
    ElidedNameLabel* m_label;
    QToolButton* m_editButton;
    QPointer<RenameProjectDialog> m_dialog;
};

} // namespace qv
