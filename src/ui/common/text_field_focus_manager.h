#pragma once

#include <QObject>

class QWidget;

namespace qv {

// One process-wide flag: the user is typing into a text field of our own windows. Key handlers
// that act on single keys (the editor's shortcuts, Delete on timeline blocks) stand aside while
// it is set. A field registered with track() sets it while it has keyboard focus; the flag is
// cleared when the field loses focus or goes away. Main thread only.
class TextFieldFocusManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isTextFieldFocused READ isTextFieldFocused WRITE setTextFieldFocused NOTIFY
                   isTextFieldFocusedChanged)

public:
    static TextFieldFocusManager& shared();

    bool isTextFieldFocused() const { return m_isTextFieldFocused; }
    void setTextFieldFocused(bool focused);
    // The flag, or any text input holding the keyboard focus (a line or text edit, a spin box,
    // an editable combo box), registered or not.
    bool isTextInputFocused() const;

    // Follows the field's keyboard focus from now on.
    void track(QWidget* field);

signals:
    void isTextFieldFocusedChanged(bool focused);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TextFieldFocusManager() = default;

    bool m_isTextFieldFocused = false;
    const QObject* m_focusedField = nullptr;
};

} // namespace qv
