#include "ui/common/choice_set.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QWidget>

namespace qv {
namespace {

constexpr char choiceProperty[] = "qvChoice";
constexpr char choiceSetProperty[] = "qvChoiceSet";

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

QAccessibleInterface* choiceFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (object->property(choiceProperty).toBool())
        if (auto* button = qobject_cast<QAbstractButton*>(object)) return new ChoiceInterface(button);
    if (object->property(choiceSetProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

// Only the chosen one takes Tab; a click still focuses any.
void keepTabOnChosen(QButtonGroup& group) {
    for (QAbstractButton* button : group.buttons())
        button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace

void makeChoiceSet(QWidget& set, QButtonGroup& group) {
    static const bool registered = [] {
        QAccessible::installFactory(choiceFactory);
        return true;
    }();
    Q_UNUSED(registered);
    set.setProperty(choiceSetProperty, true);
    for (QAbstractButton* button : group.buttons()) {
        button->setProperty(choiceProperty, true);
        // The arrow keys reach the others whatever their focus policy.
        button->setAutoExclusive(true);
    }
    keepTabOnChosen(group);
    QObject::connect(&group, &QButtonGroup::buttonToggled, &set, [&group] { keepTabOnChosen(group); });
}

} // namespace qv
