#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QSlider;

namespace qv {

class SettingsRow;

// The least time between two hover-preview updates of the editor's timeline: a slider from 0 to
// 40 ms and a field that accepts whole numbers from 1 to 40.
class EditorSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit EditorSettingsPage(QWidget* parent = nullptr);

    QSlider* slider() const { return m_slider; }
    QLineEdit* field() const { return m_field; }

    // A typed value that is stored: an optional sign and digits only, from 1 to 40.
    static std::optional<int> acceptedInterval(const QString& text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showStoredValue();

    QSlider* m_slider;
    QLineEdit* m_field;
    QLabel* m_unit;
    SettingsRow* m_row;
};

} // namespace qv
