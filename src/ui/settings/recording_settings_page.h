#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class MiddleElidedLabel;
class SettingsRow;

// The settings the recording engine and project storage read: leaving desktop icons out of a
// capture, keeping the display awake, the recording folder and the low-storage threshold; with
// the free space of the recording folder's volume.
class RecordingSettingsPage : public QWidget {
    Q_OBJECT
public:
    // Asks the user for a folder; an empty text means cancelled.
    using DirectoryPicker = std::function<QString(QWidget* parent)>;

    explicit RecordingSettingsPage(QWidget* parent = nullptr);

    void setDirectoryPicker(DirectoryPicker picker) { m_picker = std::move(picker); }
    void showDirectoryPicker();
    void resetToDefaultDirectory();

    QCheckBox* desktopFilesToggle() const { return m_desktopFiles; }
    QCheckBox* preventSleepToggle() const { return m_preventSleep; }
    // At most two lines; a longer path loses its middle.
    MiddleElidedLabel* folderPath() const { return m_path; }
    // "└── projects/    # …": what the folder holds.
    QLabel* folderTree() const { return m_tree; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* resetButton() const { return m_reset; }
    QLineEdit* thresholdField() const { return m_threshold; }
    QLabel* freeSpace() const { return m_freeSpace; }
    // Shown while a start waits for the storage answer; the folder cannot change meanwhile.
    QLabel* folderWaits() const { return m_folderWaits; }
    // Empty unless choosing a folder failed.
    QLabel* folderError() const { return m_folderError; }

signals:
    // The free space has been measured and shown.
    void freeSpaceShown();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showFolder();
    static bool folderMayChange();
    void measureFreeSpace();
    void showThreshold();

    DirectoryPicker m_picker;
    QCheckBox* m_desktopFiles;
    QCheckBox* m_preventSleep;
    QLabel* m_preventSleepDescription;
    SettingsRow* m_locationRow;
    MiddleElidedLabel* m_path;
    QLabel* m_tree;
    QPushButton* m_choose;
    QPushButton* m_reset;
    QLabel* m_folderWaits;
    QLabel* m_folderError;
    QLineEdit* m_threshold;
    QLabel* m_gigabytes;
    QLabel* m_freeSpace;
    QList<SettingsRow*> m_rows;
    int m_measurement = 0;
    std::optional<QString> m_freeSpaceText;
};

} // namespace qv
