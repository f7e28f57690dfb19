#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class QFont;
class QWidget;

namespace qv::test {

// A text a window shows in a label, button, check box, field or menu button, with its place.
struct ShownText {
    QWidget* widget = nullptr;
    QString text;   // as read, without mnemonics or mark-up
    QRect rect;     // the widget's, in the window's coordinates
};

// Every text the window shows as it is laid out now (widgets hidden or scrolled out of view
// left out), in the order of the widget tree.
QList<ShownText> shownTexts(QWidget& window);

// What keeps a user from reading the window's texts as it is laid out now, one line each;
// empty when nothing does:
// - a text is cut: wider or taller than the room its widget gives it, elided ("…"), or
//   reaching past the window or a parent that clips it;
// - two texts overlap;
// - a text is a translation key, or, in another language than English, the English text of a
//   key that `language` ("en", "zh-Hans", "zh-Hant") translates otherwise, or an English phrase
//   the tables do not hold (Qt's own texts).
QStringList unreadableTexts(QWidget& window, const QString& language);

// The visible widgets that the window or a parent cuts off (a scrolled page's content aside),
// one line each; empty when every widget shows whole.
QStringList clippedWidgets(QWidget& window);

// Whether `text`, laid out with its direction taken from the text (as a window manager lays out
// a title), ends in `tail` with every character before it standing to its left.
bool tailEndsTheLine(const QString& text, const QString& tail, const QFont& font);

// The texts of `language` for the keys, as the tables ship them.
QStringList tableTexts(const QString& language, const QStringList& keys);

} // namespace qv::test
