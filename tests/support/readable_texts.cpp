#include "support/readable_texts.h"

#include "project/localization_tables.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QToolButton>

#include <set>

namespace qv::test {
namespace {

// Room a pixel or two short is not seen; a text cut shows at once.
constexpr int slack = 2;

QString withoutMnemonics(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString plainText(const QLabel& label) {
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    return rich ? QTextDocumentFragment::fromHtml(label.text()).toPlainText() : label.text();
}

// The text a widget shows, empty when it shows none (or is not a text widget).
QString textOf(QWidget& widget) {
    if (auto* label = qobject_cast<QLabel*>(&widget))
        return label->pixmap().isNull() ? plainText(*label).trimmed() : QString();
    if (auto* tool = qobject_cast<QToolButton*>(&widget)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return {};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        return withoutMnemonics(button->text()).trimmed();
    if (auto* field = qobject_cast<QLineEdit*>(&widget))
        return (field->text().isEmpty() ? field->placeholderText() : field->text()).trimmed();
    if (auto* box = qobject_cast<QComboBox*>(&widget))
        return box->currentText().trimmed();
    return {};
}

// Why the widget's text does not fit it, empty when it does.
QString cutReason(QWidget& widget, const QString& text) {
    const QFontMetrics metrics = widget.fontMetrics();
    const auto tooSmall = [&](QSize needed, QSize room) {
        if (needed.width() <= room.width() + slack && needed.height() <= room.height() + slack)
            return QString();
        return QStringLiteral("needs %1×%2, has %3×%4")
            .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height());
    };
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        if (label->wordWrap())
            return tooSmall(QSize(0, label->heightForWidth(label->width())), QSize(0, label->height()));
        return tooSmall(label->sizeHint(), label->size());
    }
    if (qobject_cast<QCheckBox*>(&widget) || qobject_cast<QRadioButton*>(&widget))
        return tooSmall(widget.sizeHint(), widget.size());
    if (auto* button = qobject_cast<QPushButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        if (button->isFlat())
            option.features |= QStyleOptionButton::Flat;
        const QRect room = widget.style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSize needed(metrics.horizontalAdvance(text) + (button->icon().isNull() ? 0 : button->iconSize().width() + 4),
                           metrics.height());
        return tooSmall(needed, room.size());
    }
    if (auto* button = qobject_cast<QToolButton*>(&widget)) {
        const bool icon = !button->icon().isNull() && button->toolButtonStyle() != Qt::ToolButtonTextOnly;
        const QSize needed(metrics.horizontalAdvance(text) + (icon ? button->iconSize().width() + 4 : 0), metrics.height());
        return tooSmall(needed, widget.contentsRect().size());
    }
    if (qobject_cast<QAbstractButton*>(&widget))
        return {}; // draws itself: its picture is checked where it is shown
    if (auto* field = qobject_cast<QLineEdit*>(&widget)) {
        // Typed text scrolls; a hint must fit.
        if (!field->text().isEmpty())
            return {};
        const QSize needed(metrics.horizontalAdvance(text) + 2 * field->textMargins().left() + 4, metrics.height());
        return tooSmall(needed, field->contentsRect().size());
    }
    if (auto* box = qobject_cast<QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = box->isEditable();
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const QSize needed(metrics.horizontalAdvance(text) + (box->itemIcon(box->currentIndex()).isNull()
                                                                   ? 0
                                                                   : box->iconSize().width() + 4),
                           metrics.height());
        return tooSmall(needed, field.size());
    }
    return {};
}

QString describe(const ShownText& shown) {
    const QString name = shown.widget->objectName();
    return QStringLiteral("\"%1\" (%2%3)")
        .arg(shown.text, QString::fromLatin1(shown.widget->metaObject()->className()),
             name.isEmpty() ? QString() : QStringLiteral(" ") + name);
}

bool insideScrolledContent(const QWidget& widget, const QWidget& window) {
    for (const QWidget* parent = widget.parentWidget(); parent && parent != &window; parent = parent->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()); area && area->viewport() == parent)
            return true;
    return false;
}

// The part of the widget that its parents up to the window let show, in window coordinates.
QRect visiblePart(const QWidget& widget, const QWidget& window) {
    QRect visible(widget.mapTo(&window, QPoint()), widget.size());
    for (const QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        visible &= QRect(parent == &window ? QPoint() : parent->mapTo(&window, QPoint()), parent->size());
        if (parent == &window)
            break;
    }
    return visible;
}

bool isAncestor(const QWidget* ancestor, const QWidget* widget) {
    for (const QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (parent == ancestor)
            return true;
    return false;
}

} // namespace

QList<ShownText> shownTexts(QWidget& window) {
    QList<ShownText> texts;
    QList<QWidget*> widgets{&window};
    widgets += window.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!widget->isVisible() || widget->isWindow() != (widget == &window))
            continue;
        const QString text = textOf(*widget);
        if (text.isEmpty())
            continue;
        const QRect rect(widget == &window ? QPoint() : widget->mapTo(&window, QPoint()), widget->size());
        if (visiblePart(*widget, window).isEmpty())
            continue; // scrolled out of view
        texts.append({widget, text, rect});
    }
    return texts;
}

QStringList unreadableTexts(QWidget& window, const QString& language) {
    QStringList problems;
    const QList<ShownText> texts = shownTexts(window);
    const QHash<QString, QString>& english = LocalizationTables::table(LocalizationTables::english);
    const QHash<QString, QString>& chosen = LocalizationTables::table(language);
    std::set<QString> chosenTexts;
    for (const QString& text : chosen)
        chosenTexts.insert(text.trimmed());

    for (const ShownText& shown : texts) {
        if (const QString reason = cutReason(*shown.widget, shown.text); !reason.isEmpty())
            problems << QStringLiteral("cut: %1 %2").arg(describe(shown), reason);
        // A text that ends in "…" of its own (a button opening a dialog) is whole.
        else if (shown.text.contains(QChar(0x2026)) && !chosenTexts.contains(shown.text))
            problems << QStringLiteral("cut: %1 elided").arg(describe(shown));
        if (!insideScrolledContent(*shown.widget, window) && visiblePart(*shown.widget, window) != shown.rect)
            problems << QStringLiteral("cut by its parent: %1").arg(describe(shown));
    }
    for (qsizetype first = 0; first < texts.size(); ++first)
        for (qsizetype second = first + 1; second < texts.size(); ++second) {
            const ShownText& a = texts[first];
            const ShownText& b = texts[second];
            if (isAncestor(a.widget, b.widget) || isAncestor(b.widget, a.widget))
                continue;
            const QRect both = visiblePart(*a.widget, window) & visiblePart(*b.widget, window);
            if (both.width() > slack && both.height() > slack)
                problems << QStringLiteral("overlap: %1 and %2").arg(describe(a), describe(b));
        }

    // Words of Latin letters only: a phrase none of the tables gave (Qt's own, say).
    static const QRegularExpression englishPhrase(QStringLiteral("^[A-Za-z]+( [A-Za-z]+)+$"));
    std::set<QString> untranslated;
    if (language != LocalizationTables::english)
        for (auto entry = english.cbegin(); entry != english.cend(); ++entry)
            if (chosen.value(entry.key(), entry.value()) != entry.value())
                untranslated.insert(entry.value().trimmed());
    for (const ShownText& shown : texts) {
        if (chosenTexts.contains(shown.text))
            continue;
        if (english.contains(shown.text) && english.value(shown.text) != shown.text)
            problems << QStringLiteral("a key, not its text: %1").arg(describe(shown));
        else if (untranslated.contains(shown.text))
            problems << QStringLiteral("not translated: %1").arg(describe(shown));
        else if (language != LocalizationTables::english && englishPhrase.match(shown.text).hasMatch())
            problems << QStringLiteral("in English: %1").arg(describe(shown));
    }
    return problems;
}

QStringList clippedWidgets(QWidget& window) {
    QStringList problems;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow() || insideScrolledContent(*widget, window))
            continue;
        const QRect rect(widget->mapTo(&window, QPoint()), widget->size());
        if (visiblePart(*widget, window) != rect)
            problems << QStringLiteral("cut off: %1%2 at %3,%4 %5×%6")
                            .arg(QString::fromLatin1(widget->metaObject()->className()),
                                 widget->objectName().isEmpty() ? QString() : QStringLiteral(" ") + widget->objectName())
                            .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    return problems;
}

bool tailEndsTheLine(const QString& text, const QString& tail, const QFont& font) {
    if (!text.endsWith(tail))
        return false;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // Between the tail's first character and its second.
    const qreal tailX = line.cursorToX(int(text.size() - tail.size() + 1));
    for (int i = 0; i < int(text.size() - tail.size()); ++i) {
        if (line.cursorToX(i) >= tailX)
            return false;
    }
    return true;
}

QStringList tableTexts(const QString& language, const QStringList& keys) {
    LocalizationTables tables;
    tables.setTableName(language);
    QStringList texts;
    for (const QString& key : keys)
        texts << tables.text(key);
    return texts;
}

} // namespace qv::test
