#pragma once

#include <QHash>
#include <QWidget>

#include <functional>

namespace qv {

// Single-key shortcuts of one view: while the view is shown, its window is the active one and
// no text field has the keyboard focus, a press of a key in `actions` runs its action with the
// press's modifiers (whatever they are). With `isPassthrough` false the press is consumed, even
// when the action does nothing for those modifiers; other keys always pass on. The view draws
// nothing; place it as a child of the view whose keys it handles.
class AutoActiveKeyboardView : public QWidget {
    Q_OBJECT

public:
    using Action = std::function<void(Qt::KeyboardModifiers modifiers)>;

    AutoActiveKeyboardView(QHash<int, Action> actions, bool isPassthrough, QWidget* parent);
    ~AutoActiveKeyboardView() override;

    // A widget that takes typed text (line and text edits, spin boxes, editable combo boxes).
    static bool isTextInput(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool handles(QObject* receiver, const QKeyEvent& event) const;

    QHash<int, Action> m_actions;
    bool m_isPassthrough;
    bool m_monitoring = false;
};

} // namespace qv
