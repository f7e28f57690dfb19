#pragma once

#include "ui/editor/scene_load_error.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv {

class BusyIndicator;

// Stands in for the editor while its scene loads: a busy indicator and "loading_project_workspace".
class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget* parent = nullptr);

    BusyIndicator& indicator() const { return *m_indicator; }
    QLabel& text() const { return *m_text; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    BusyIndicator* m_indicator;
    QLabel* m_text;
};

// Stands in for the editor when its scene could not be loaded: why, in the interface's language
// with the failure's own words after it, and "retry".
class LoadFailureView : public QWidget {
    Q_OBJECT
public:
    explicit LoadFailureView(QWidget* parent = nullptr);

    void setFailure(const SceneLoadError& failure);
    QString message() const;
    QPushButton& retryButton() const { return *m_retry; }

signals:
    void retryRequested();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    SceneLoadError m_failure;
    QLabel* m_message;
    QPushButton* m_retry;
};

// Covers the whole window while a save or discard runs: the step's text and its progress.
class FileOperationOverlay : public QWidget {
    Q_OBJECT
public:
    explicit FileOperationOverlay(QWidget* parent);

    void setProgress(double fraction, const QString& message);
    double progress() const { return m_progress; }
    QString message() const;
    BusyIndicator& indicator() const { return *m_indicator; }
    QProgressBar& bar() const { return *m_bar; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double m_progress = 0;
    BusyIndicator* m_indicator;
    QLabel* m_message;
    QProgressBar* m_bar;
};

} // namespace qv
