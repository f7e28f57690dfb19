#pragma once

#include "library/watermark_position_preset.h"

#include <QPropertyAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qv {

// The preset part of the placement editor: "save current as preset" (a name row while
// naming, a short confirmation after saving) and the list of the user's presets, each with
// apply and delete, named for assistive tools with the preset's name. It follows the preset
// manager's list; a row's button that had the focus hands it to the same button of the row
// taking its place, or of the row before, or to the save button when no row is left. The
// confirmation fades in and out.
class WatermarkPresetsSection : public QWidget {
    Q_OBJECT
public:
    // The confirmation's fade: the default ease-in-out of 0.35 s.
    static constexpr int fadeMilliseconds = 350;
    static constexpr int savedConfirmationMilliseconds = 1500;

    WatermarkPresetsSection(WatermarkPositionPresetManager& presets, QWidget* parent = nullptr);

    void beginPresetNameEntry();
    void cancelPresetNameEntry();
    // Emits saveRequested for a non-empty name, then closes the name row and confirms.
    void submitName();
    void setSavedConfirmationVisible(bool visible);

    QPushButton& saveButton() const { return *m_saveButton; }
    QLineEdit& nameField() const { return *m_nameField; }
    QToolButton& confirmButton() const { return *m_confirmButton; }
    QToolButton& cancelButton() const { return *m_cancelButton; }
    // The apply and delete buttons of the listed presets, row by row.
    QList<QPushButton*> applyButtons() const;
    QList<QPushButton*> deleteButtons() const;
    QLabel& listTitle() const { return *m_listTitle; }
    bool isNameEntryShown() const;
    bool isSavedConfirmationShown() const { return m_saveSucceeded; }
    QWidget& savedConfirmation() const { return *m_savedRow; }
    // The confirmation's opacity, 0 to 1, on the fade's own clock.
    double savedConfirmationOpacity() const;
    QPropertyAnimation& savedConfirmationFade() { return m_savedFade; }

signals:
    void saveRequested(const QString& name);
    void applyRequested(const qv::WatermarkPositionPreset& preset);
    void deleteRequested(const QString& id);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Row {
        QString presetId;
        QPushButton* apply;
        QPushButton* remove;
    };

    void retranslate();
    void rebuildList();

    WatermarkPositionPresetManager& m_presets;
    QPushButton* m_saveButton;
    QWidget* m_nameRow;
    QLineEdit* m_nameField;
    QToolButton* m_confirmButton;
    QToolButton* m_cancelButton;
    QWidget* m_savedRow;
    QLabel* m_savedLabel;
    QGraphicsOpacityEffect* m_savedOpacity;
    QPropertyAnimation m_savedFade;
    bool m_saveSucceeded = false;
    QLabel* m_listTitle;
    QLabel* m_noPresets;
    QVBoxLayout* m_rows;
    QList<Row> m_shownRows;
};

} // namespace qv
