#pragma once

#include "ui/settings/developer_panel.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <deque>

class QLabel;

namespace qv {

// Five taps on the notice line within three seconds open the developer panel; the count then
// starts again.
class NoticeTapCounter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto window = std::chrono::milliseconds(3000);
    static constexpr int tapsNeeded = 5;

    // True when this tap opens the panel.
    bool tap(Clock::time_point now);

private:
    std::deque<Clock::time_point> m_taps;
};

// The application's icon, name and version, and the notice line.
class AboutSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit AboutSettingsPage(QWidget* parent = nullptr);

    QLabel* versionLine() const { return m_version; }
    QLabel* noticeLine() const { return m_notice; }
    DeveloperPanel* developerPanel() const { return m_panel.data(); }

    // "<version> 0.1.0 (1)": the application's version, else 1.0.0, and its build, else 1.
    static QString versionText(const QString& localizedVersion, const QString& version, const QString& build);

signals:
    void developerPanelShown();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void openDeveloperPanel();

    QLabel* m_icon;
    QLabel* m_name;
    QLabel* m_version;
    QLabel* m_notice;
    NoticeTapCounter m_taps;
    QPointer<DeveloperPanel> m_panel;
};

} // namespace qv
