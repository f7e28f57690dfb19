#pragma once

#include "library/watermark_position_preset.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace qv {

// The preset part of the placement editor: "save current as preset" (a name row while
// naming, a short confirmation after saving) and the list of the user's presets, each with
// apply and delete. It follows the preset manager's list.
class WatermarkPresetsSection : public QWidget {
    Q_OBJECT
public:
    WatermarkPresetsSection(WatermarkPositionPresetManager& presets, QWidget* parent = nullptr);

    void beginPresetNameEntry();
    void cancelPresetNameEntry();
    // Emits saveRequested for a non-empty name, then closes the name row and confirms.
    void submitName();
    void setSavedConfirmationVisible(bool visible);

    QLineEdit& nameField() const { return *m_nameField; }
    bool isNameEntryShown() const;
    bool isSavedConfirmationShown() const;

signals:
    void saveRequested(const QString& name);
    void applyRequested(const qv::WatermarkPositionPreset& preset);
    void deleteRequested(const QString& id);

protected:
    void changeEvent(QEvent* event) override;

private:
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
    QLabel* m_listTitle;
    QLabel* m_noPresets;
    QVBoxLayout* m_rows;
};

} // namespace qv
