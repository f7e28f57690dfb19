#pragma once

#include "base/decimal_text.h"
#include "editing/edit_command.h"
#include "scene/scene3d.h"

#include <utility>

namespace qv {

// A command that writes one value: the new one on execute and redo, the old one on undo.
template <class T, class Base = SceneCommand>
class ValueCommand : public Base {
public:
    const T& oldValue() const { return m_oldValue; }
    const T& newValue() const { return m_newValue; }
    void execute() override { apply(m_newValue); }
    void undo() override { apply(m_oldValue); }

protected:
    // `scene`: a plain pointer holds the scene weakly, a shared pointer strongly as well.
    template <class ScenePointer>
    ValueCommand(ScenePointer scene, TimelineViewModel* viewModel, T oldValue, T newValue)
        : Base(std::move(scene), viewModel), m_oldValue(std::move(oldValue)), m_newValue(std::move(newValue)) {}

    virtual void apply(const T& value) = 0;

    // prefix, the old value, between, the new value; numbers in their shortest decimal form.
    QString fromToText(const QString& prefix, const QString& between) const {
        return prefix + valueText(m_oldValue) + between + valueText(m_newValue);
    }

private:
    static QString valueText(double value) { return decimalText(value); }
    static QString valueText(float value) { return decimalText(value); }
    static QString valueText(const QString& value) { return value; }

    T m_oldValue;
    T m_newValue;
};

// Writes one value of the block at `index` of one of the scene's block lists.
template <class T, class Base = SceneCommand>
class BlockValueCommand : public ValueCommand<T, Base> {
protected:
    template <class ScenePointer>
    BlockValueCommand(ScenePointer scene, TimelineViewModel* viewModel, qsizetype index, T oldValue, T newValue)
        : ValueCommand<T, Base>(std::move(scene), viewModel, std::move(oldValue), std::move(newValue)),
          m_index(index) {}

    qsizetype index() const { return m_index; }

private:
    qsizetype m_index;
};

// A block's times, as a move or resize gesture leaves them.
struct BlockTimes {
    double startTime = 0;
    double endTime = 0;
};

// Sets one setting of the scene through its setter; the setter's own reaction (uniforms,
// background, cursor node, redraw) shows the change, and only when the value differs.
template <class T, auto Setter>
class SceneSettingCommand : public ValueCommand<T> {
public:
    SceneSettingCommand(Scene3D* scene, T oldValue, T newValue)
        : ValueCommand<T>(scene, nullptr, std::move(oldValue), std::move(newValue)) {}

protected:
    void apply(const T& value) override {
        if (Scene3D* scene = this->scene())
            (scene->*Setter)(value);
    }
};

} // namespace qv
