#include "support/accessibility_walk.h"

#include "support/test_support.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

// The roles an assistive tool offers the user to act on.
bool isInteractiveRole(QAccessibleInterface& accessible) {
    switch (accessible.role()) {
    case QAccessible::Button:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropGrid:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::HotkeyField:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    case QAccessible::List:
    case QAccessible::ListItem: {
        const QAccessible::State state = accessible.state();
        return state.selectable || state.focusable;
    }
    default:
        return false;
    }
}

bool isInteractive(QWidget& widget) {
    if (qobject_cast<QAbstractButton*>(&widget) || qobject_cast<QAbstractSlider*>(&widget) ||
        qobject_cast<QAbstractSpinBox*>(&widget) || qobject_cast<QLineEdit*>(&widget) ||
        qobject_cast<QComboBox*>(&widget) || qobject_cast<QTextEdit*>(&widget) ||
        qobject_cast<QPlainTextEdit*>(&widget) || qobject_cast<QAbstractItemView*>(&widget))
        return true;
    // A widget that takes the focus at all (a click included) is one the user acts on.
    if (widget.focusPolicy() != Qt::NoFocus)
        return true;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    return accessible && isInteractiveRole(*accessible);
}

// Whether the widget is a part of a compound control below `window`, which answers for it.
bool isPartOfControl(QWidget& widget, QWidget& window) {
    for (QWidget* parent = widget.parentWidget(); parent && parent != &window; parent = parent->parentWidget()) {
        if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent) ||
            qobject_cast<QTabBar*>(parent) || qobject_cast<QLineEdit*>(parent))
            return true;
        // A scroll area's content lives in its viewport; what lies outside it (the bars, a
        // corner) belongs to the area.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent);
            area && &widget != area->viewport() && !area->viewport()->isAncestorOf(&widget))
            return true;
    }
    return false;
}

QString placeholderOf(QWidget& widget) {
    if (auto* field = qobject_cast<QLineEdit*>(&widget)) return field->placeholderText();
    if (auto* editor = qobject_cast<QTextEdit*>(&widget)) return editor->placeholderText();
    if (auto* editor = qobject_cast<QPlainTextEdit*>(&widget)) return editor->placeholderText();
    if (auto* box = qobject_cast<QComboBox*>(&widget)) return box->placeholderText();
    return {};
}

bool isWebAddress(const QString& name) {
    const QUrl url(name.trimmed(), QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && (url.scheme() != QLatin1String("file") || !url.host().isEmpty()))
        return url.scheme().startsWith(QLatin1String("http")) || url.scheme() == QLatin1String("mailto") ||
               url.scheme() == QLatin1String("ftp");
    return name.trimmed().startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

QString nameFault(QWidget& widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    if (!accessible) return QStringLiteral("no accessible interface");
    const QString name = accessible->text(QAccessible::Name).trimmed();
    if (name.isEmpty()) return QStringLiteral("no accessible name");
    if (isWebAddress(name)) return QStringLiteral("its accessible name is a web address (\"%1\")").arg(name);
    // A name given on purpose may say what the prompt says; one only taken from the prompt may not.
    const QString placeholder = placeholderOf(widget).trimmed();
    if (!placeholder.isEmpty() && name == placeholder && widget.accessibleName().isEmpty())
        return QStringLiteral("its accessible name is only its placeholder (\"%1\")").arg(name);
    // A choice is named by what it sets; what is chosen is its value.
    if (auto* box = qobject_cast<QComboBox*>(&widget)) {
        if (box->count() > 1 && name == box->currentText().trimmed())
            return QStringLiteral("its accessible name is its value (\"%1\")").arg(name);
        if (accessible->text(QAccessible::Value) != box->currentText())
            return QStringLiteral("its accessible value \"%1\" is not its choice \"%2\"")
                .arg(accessible->text(QAccessible::Value), box->currentText());
    }
    if (name.contains(QChar(0x200B)) || name.contains(QChar(0x00AD)))
        return QStringLiteral("its accessible name carries invisible break marks");
    return {};
}

// One of a set of choices of which one is chosen: it reads as a radio button, and Tab reaches
// the set once, at the chosen one.
QString choiceFault(QWidget& widget, const QSet<QWidget*>& reached) {
    auto* button = qobject_cast<QAbstractButton*>(&widget);
    if (!button || !button->isCheckable() || !button->group() || !button->group()->exclusive())
        return {};
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    if (accessible && accessible->role() != QAccessible::RadioButton)
        return QStringLiteral("one of a set of choices, read as role %1, not a radio button").arg(int(accessible->role()));
    if (!button->isChecked() && reached.contains(&widget) && button->group()->checkedButton())
        return QStringLiteral("an unchosen choice that Tab stops at (Tab reaches a set at its chosen one)");
    // The set is told by what it chooses.
    QAccessibleInterface* set = QAccessible::queryAccessibleInterface(widget.parentWidget());
    if (!set || set->role() != QAccessible::Grouping || set->text(QAccessible::Name).trimmed().isEmpty())
        return QStringLiteral("one of a set of choices whose set is no named group");
    return {};
}

// A button that is on or off tells which: a page tab as selected, any other as checked.
QString checkedStateFault(QWidget& widget) {
    auto* button = qobject_cast<QAbstractButton*>(&widget);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    if (!button || !button->isCheckable() || !accessible)
        return {};
    const QAccessible::State state = accessible->state();
    if (accessible->role() == QAccessible::PageTab) {
        QAccessibleInterface* bar = accessible->parent();
        if (!bar || bar->role() != QAccessible::PageTabList)
            return QStringLiteral("a page tab outside a page tab list");
        if (!state.selectable || state.selected != button->isChecked())
            return QStringLiteral("a page tab that reads as %1 while its page %2")
                .arg(state.selected ? QStringLiteral("selected") : QStringLiteral("not selected"),
                     button->isChecked() ? QStringLiteral("shows") : QStringLiteral("does not show"));
        return {};
    }
    if (!state.checkable || state.checked != button->isChecked())
        return QStringLiteral("reads as %1 while it is %2")
            .arg(!state.checkable ? QStringLiteral("neither on nor off") : state.checked ? QStringLiteral("on") : QStringLiteral("off"),
                 button->isChecked() ? QStringLiteral("on") : QStringLiteral("off"));
    return {};
}

// Whether Tab may pass the control by: an unchosen one of a set whose chosen one it reaches.
bool isReachedThroughItsSet(QWidget& widget, const QSet<QWidget*>& reached) {
    auto* button = qobject_cast<QAbstractButton*>(&widget);
    if (!button || !button->isCheckable() || button->isChecked() || !button->group() || !button->group()->exclusive())
        return false;
    QAbstractButton* chosen = button->group()->checkedButton();
    return chosen && reached.contains(chosen);
}

// The items a custom-painted control shows assistive tools (its tracks, blocks, cells) that
// the user can act on but that have no name, described one each; an item view's items are
// its model's and left out.
QStringList unnamedItems(QWidget& widget) {
    QStringList found;
    if (qobject_cast<QAbstractItemView*>(&widget))
        return found;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    if (!accessible)
        return found;
    for (int index = 0; index < accessible->childCount(); ++index) {
        QAccessibleInterface* item = accessible->child(index);
        if (!item || item->object() || !isInteractiveRole(*item))
            continue;
        if (item->text(QAccessible::Name).trimmed().isEmpty())
            found << QStringLiteral("its item %1 has no accessible name").arg(index);
    }
    return found;
}

// The widgets Tab visits from the window, in order.
QList<QWidget*> tabChain(QWidget& window) {
    QList<QWidget*> reached;
    QWidget* next = window.nextInFocusChain();
    // The chain is a ring; the bound keeps a broken one from running forever.
    for (int steps = 0; next && next != &window && steps < 100000; ++steps, next = next->nextInFocusChain()) {
        if (next->window() == &window && next->isVisibleTo(&window) && next->isEnabled() &&
            (next->focusPolicy() & Qt::TabFocus))
            reached.append(next);
    }
    return reached;
}

QString describe(QWidget& widget, QWidget& window) {
    QString what = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) what += QStringLiteral(" \"%1\"").arg(widget.objectName());
    QString shown;
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) shown = button->text();
    else if (auto* field = qobject_cast<QLineEdit*>(&widget)) shown = field->text();
    else if (auto* box = qobject_cast<QComboBox*>(&widget)) shown = box->currentText();
    if (shown.isEmpty()) shown = widget.toolTip();
    if (!shown.isEmpty()) what += QStringLiteral(" (%1)").arg(shown);
    const QRect rect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    what += QStringLiteral(" at %1,%2 %3×%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    if (QWidget* parent = widget.parentWidget(); parent && parent != &window)
        what += QStringLiteral(" in %1").arg(QString::fromLatin1(parent->metaObject()->className()));
    return what;
}

// The window's visible, enabled controls, in the order of the widget tree.
QList<QWidget*> controlsOf(QWidget& window) {
    QList<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() != &window || !widget->isVisibleTo(&window) || !widget->isEnabled()) continue;
        if (!isPartOfControl(*widget, window) && isInteractive(*widget)) controls << widget;
    }
    return controls;
}

// Tab between two controls side by side in one row of one widget goes the way the row reads.
QStringList tabOrderFaults(QWidget& window, const QList<QWidget*>& chain) {
    QStringList faults;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        QWidget* from = chain[i - 1];
        QWidget* to = chain[i];
        if (from->parentWidget() != to->parentWidget() || isPartOfControl(*from, window) || isPartOfControl(*to, window))
            continue;
        const QRect a = from->geometry();
        const QRect b = to->geometry();
        const bool oneRow = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) > std::min(a.height(), b.height()) / 2;
        const bool backwards = from->isLeftToRight() ? b.right() < a.left() : b.left() > a.right();
        if (oneRow && backwards)
            faults << QStringLiteral("%1: Tab comes to it from %2, which stands after it in its row")
                          .arg(describe(*to, window), describe(*from, window));
    }
    return faults;
}

} // namespace

QStringList keyboardAndNameFaults(QWidget* window) {
    QStringList faults;
    if (!window) return {QStringLiteral("no window")};
    const QList<QWidget*> chain = tabChain(*window);
    const QSet<QWidget*> reached(chain.cbegin(), chain.cend());
    faults += tabOrderFaults(*window, chain);
    const QList<QWidget*> controls = controlsOf(*window);
    QHash<QString, QWidget*> namedButtons;
    for (QWidget* widget : controls) {
        const QString what = describe(*widget, *window);
        if (const QString fault = nameFault(*widget); !fault.isEmpty())
            faults << QStringLiteral("%1: %2").arg(what, fault);
        for (const QString& item : unnamedItems(*widget))
            faults << QStringLiteral("%1: %2").arg(what, item);
        if (const QString fault = choiceFault(*widget, reached); !fault.isEmpty())
            faults << QStringLiteral("%1: %2").arg(what, fault);
        if (const QString fault = checkedStateFault(*widget); !fault.isEmpty())
            faults << QStringLiteral("%1: %2").arg(what, fault);
        if (isReachedThroughItsSet(*widget, reached))
            continue;
        if (!(widget->focusPolicy() & Qt::TabFocus))
            faults << QStringLiteral("%1: not a Tab stop").arg(what);
        else if (!reached.contains(widget))
            faults << QStringLiteral("%1: not in the window's focus chain").arg(what);
    }
    // Buttons that do different things are told apart by their names.
    for (QWidget* widget : controls) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || accessible->role() != QAccessible::Button) continue;
        const QString name = accessible->text(QAccessible::Name).trimmed();
        if (name.isEmpty()) continue;
        if (QWidget* other = namedButtons.value(name))
            faults << QStringLiteral("%1: shares its accessible name \"%2\" with %3")
                          .arg(describe(*widget, *window), name, describe(*other, *window));
        else
            namedButtons.insert(name, widget);
    }
    return faults;
}

QList<std::pair<QWidget*, QString>> controlNames(QWidget* window) {
    QList<std::pair<QWidget*, QString>> names;
    if (!window) return names;
    for (QWidget* widget : controlsOf(*window)) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        names.append({widget, accessible ? accessible->text(QAccessible::Name).trimmed() : QString()});
    }
    return names;
}

QStringList namesNotInChinese(QWidget* window, const QStringList& allowed) {
    QStringList faults;
    for (const auto& [widget, name] : controlNames(window)) {
        if (const QStringList words = latinWords(name, allowed); !words.isEmpty())
            faults << QStringLiteral("%1: \"%2\" says %3").arg(describe(*widget, *window), name, words.join(QLatin1Char(' ')));
    }
    return faults;
}

InterfaceLanguage::InterfaceLanguage(const char* name) {
    m_tables.setTableName(QString::fromLatin1(name));
    QCoreApplication::installTranslator(&m_tables);
    QCoreApplication::processEvents();
}

InterfaceLanguage::~InterfaceLanguage() {
    QCoreApplication::removeTranslator(&m_tables);
    QCoreApplication::processEvents();
}

void expectKeyboardAndNames(QWidget& window, const QString& what, const QStringList& allowedLatin) {
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(what.toStdString() + " in " + language);
        const InterfaceLanguage shown(language);
        EXPECT_EQ(keyboardAndNameFaults(&window).join(QLatin1Char('\n')).toStdString(), "");
        if (QByteArray(language) != "en")
            EXPECT_EQ(namesNotInChinese(&window, allowedLatin + QStringList{QStringLiteral("Quorvex")}).join(QLatin1Char('\n')).toStdString(), "");
    }
}

} // namespace qv::test
