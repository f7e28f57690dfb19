#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace qv {

class BusyIndicator;
class LibraryFileIntake;

// The placement editor's empty state: a dashed rounded zone, 200 high, that opens the file
// dialog on a click and takes dropped image files or image data. While uploading it shows
// progress and refuses clicks and drops; a failure message sits under its texts. Space or
// Return opens the dialog too, and assistive tools read and press it as a button named by its
// title. A drag coming over it or leaving eases its border, wash, symbol and colours over 0.2 s.
class WatermarkDropZone : public QWidget {
    Q_OBJECT
public:
    static constexpr int highlightMilliseconds = 200;

    explicit WatermarkDropZone(QWidget* parent = nullptr);

    void setUploading(bool uploading, double progress);
    void setError(const QString& message); // empty: none
    // What a click, Space and Return do: asks for the file dialog, except while uploading.
    void press();
    bool isDraggingOver() const { return m_isDraggingOver; }
    // How far the look has gone towards that of a drag over it: 0 to 1.
    double highlight() const { return m_highlight; }
    QVariantAnimation& highlightAnimation() { return m_highlightAnimation; }
    BusyIndicator& busyIndicator() const { return *m_busy; }
    const QLabel& errorLabel() const { return *m_error; }

signals:
    void clicked();
    void dropped(std::shared_ptr<qv::LibraryFileIntake> intake);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Space and Return choose a file, except while one is being taken in.
    bool answers(int key) const;
    void retranslate();
    void refresh();
    void setDraggingOver(bool value);
    void paintHighlight();

    QVBoxLayout* m_column;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_hint;
    QLabel* m_error;
    BusyIndicator* m_busy;
    QProgressBar* m_progress;
    QLabel* m_percent;
    bool m_isDraggingOver = false;
    double m_highlight = 0;
    QVariantAnimation m_highlightAnimation;
    bool m_uploading = false;
    double m_uploadProgress = 0;
};

} // namespace qv
