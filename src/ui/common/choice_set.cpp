#include "ui/common/choice_set.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QWidget>

namespace qv {
namespace {

constexpr char choiceProperty[] = "qvChoice";
constexpr char choiceSetProperty[] = "qvChoiceSet";
constexpr char pageTabProperty[] = "qvPageTab";
constexpr char pageTabListProperty[] = "qvPageTabList";

class ChoiceInterface : public QAccessibleWidget {
public:
    explicit ChoiceInterface(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::RadioButton) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty())
            return QString(button()->text()).remove(QLatin1Char('&'));
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        return state;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        if (name == pressAction() || name == toggleAction()) button()->click();
        else QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

class PageTabInterface : public QAccessibleWidget {
public:
    explicit PageTabInterface(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<QAbstractButton*>(widget())->isChecked();
        return state;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<QAbstractButton*>(widget())->click();
        else QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* choiceFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (object->property(choiceProperty).toBool())
        if (auto* button = qobject_cast<QAbstractButton*>(object)) return new ChoiceInterface(button);
    if (object->property(pageTabProperty).toBool())
        if (auto* button = qobject_cast<QAbstractButton*>(object)) return new PageTabInterface(button);
    if (object->property(pageTabListProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
    if (object->property(choiceSetProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

// Only the chosen one takes Tab; a click still focuses any.
void keepTabOnChosen(QButtonGroup& group) {
    for (QAbstractButton* button : group.buttons())
        button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void registerChoiceFactory() {
    static const bool registered = [] {
        QAccessible::installFactory(choiceFactory);
        return true;
    }();
    Q_UNUSED(registered);
}

// The button tells its checked state's change itself; a tab's reads as selected.
void announceSelectedState(QAbstractButton& button) {
    QObject::connect(&button, &QAbstractButton::toggled, &button, [&button] {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(&button, changed);
        QAccessible::updateAccessibility(&event);
    });
}

// An interface made before the widget was marked (as a text was set) would keep its old role.
void forgetEarlierInterface(QWidget& widget, QAccessible::Role role) {
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void makeChoiceSet(QWidget& set, QButtonGroup& group) {
    registerChoiceFactory();
    set.setProperty(choiceSetProperty, true);
    for (QAbstractButton* button : group.buttons()) {
        button->setProperty(choiceProperty, true);
        // The arrow keys reach the others whatever their focus policy.
        button->setAutoExclusive(true);
    }
    keepTabOnChosen(group);
    QObject::connect(&group, &QButtonGroup::buttonToggled, &set, [&group] { keepTabOnChosen(group); });
}

void markChoices(const QList<QAbstractButton*>& choices) {
    registerChoiceFactory();
    for (QAbstractButton* button : choices) {
        button->setCheckable(true);
        button->setProperty(choiceProperty, true);
        forgetEarlierInterface(*button, QAccessible::RadioButton);
    }
}

void markPageTabs(QWidget& bar, const QList<QAbstractButton*>& tabs) {
    registerChoiceFactory();
    bar.setProperty(pageTabListProperty, true);
    forgetEarlierInterface(bar, QAccessible::PageTabList);
    for (QAbstractButton* button : tabs) {
        button->setCheckable(true);
        button->setProperty(pageTabProperty, true);
        forgetEarlierInterface(*button, QAccessible::PageTab);
        announceSelectedState(*button);
    }
}

} // namespace qv
