#pragma once

#include "project/localization_tables.h"

#include <QList>
#include <QStringList>

#include <utility>

class QWidget;

namespace qv::test {

// What keeps a keyboard or screen-reader user from a window's controls as it is laid out now,
// one line each; empty when nothing does. Every visible, enabled control of the window (a button,
// slider, spin box, field, combo box, text editor, list, or any widget that takes the focus or that
// an assistive tool reads as one of these) must
// - have an accessible name, and one that is neither a web address, nor only the field's
//   placeholder, nor a combo box's value, nor sprinkled with invisible break marks, and so must
//   each item it shows assistive tools that the user acts on;
// - take focus by Tab;
// - stand in the window's focus chain;
// and besides
// - a button has a name no other button of the window has;
// - a choice of an exclusive set reads as a radio button, and Tab reaches the set at its chosen
//   one only;
// - a button that is on or off reads so: checked as it is, or, a page tab in a page tab list,
//   selected while its page shows;
// - Tab from one control to the next beside it in a row goes the way the row reads.
// Parts of a compound control (a spin box's field, a combo box's arrow, a tab bar's scroll
// buttons, a scroll area's bars) count as the control; widgets of other windows are left out.
QStringList keyboardAndNameFaults(QWidget* window);

// The same controls with the name a screen reader gives each, in the order of the widget tree.
QList<std::pair<QWidget*, QString>> controlNames(QWidget* window);

// The names of those controls that show Latin words, apart from the allowed ones (a product's or a
// device's name), one line each: what a window in Chinese must not say.
QStringList namesNotInChinese(QWidget* window, const QStringList& allowed = {});

// The interface in one language ("en", "zh-Hans", "zh-Hant") for as long as it lives: the open
// windows retranslate at once.
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(const char* name);
    ~InterfaceLanguage();
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

private:
    LocalizationTables m_tables;
};

// Expects of the open window, switched to English and then to Chinese: no keyboardAndNameFaults(),
// and in Chinese no namesNotInChinese() but the product's name and the allowed words.
void expectKeyboardAndNames(QWidget& window, const QString& what, const QStringList& allowedLatin = {});

} // namespace qv::test
