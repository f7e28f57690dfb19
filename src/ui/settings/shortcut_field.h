#pragma once

#include <QKeySequenceEdit>

namespace qv {

// Records one combination for a global shortcut. Esc backs out; a combination without Ctrl,
// Alt or Super (function keys aside) is refused with a word in the field, as a global grab of
// it would take the key from every other application. Either way the editing that follows
// ends as one with nothing typed, and the page puts the stored combination back.
class ShortcutField : public QKeySequenceEdit {
    Q_OBJECT
public:
    explicit ShortcutField(const QKeySequence& keys, QWidget* parent = nullptr);

    // The name a screen reader gives the field, and the line within it that takes the keys.
    void setName(const QString& name);
    // The word shown for a refused combination; set by the page in its retranslate().
    void setRefusalText(const QString& text) { m_refusalText = text; }
    bool showsRefusal() const { return m_showsRefusal; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void finishEmpty();

    QString m_refusalText;
    bool m_showsRefusal = false;
};

} // namespace qv
