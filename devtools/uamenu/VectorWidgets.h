// The two- and three-component vector widgets: one input field per component, a drag
// handle beside each (dragging sideways steps the component), and a control that puts
// the default value back.
//
// A drag adds the pointer's horizontal movement times dragMultiplier to the component's
// accumulator; each whole dragStep in it moves the component by dragStep (towards the
// drag), and the steps applied are taken out of the accumulator, so a slow drag keeps its
// remainder for the next movement whatever the step size.
#pragma once

#include "devtools/uamenu/WidgetModel.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventInterfaces.h"

#include <array>
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"


namespace Modules::UaMenu {

class Vector2Model : public WidgetModel {
public:
    // With a bound view: onChange(value), then onWidgetValueChanged.
    Action<const Engine::Vector2&> onChange;

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    const Engine::Vector2& Value() const { return value; }
    void SetValue(const Engine::Vector2& v);
    const Engine::Vector2& DefaultValue() const { return defaultValue; }
    void SetDefaultValue(const Engine::Vector2& v) { defaultValue = v; }

    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // "x,y": invariant numbers.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    std::string label;
    Engine::Vector2 value;
    Engine::Vector2 defaultValue;
};

class Vector3Model : public WidgetModel {
public:
    Action<const Engine::Vector3&> onChange;

    const std::string& Label() const { return label; }
    void SetLabel(std::string value);
    const Engine::Vector3& Value() const { return value; }
    void SetValue(const Engine::Vector3& v);
    const Engine::Vector3& DefaultValue() const { return defaultValue; }
    void SetDefaultValue(const Engine::Vector3& v) { defaultValue = v; }

    Engine::Json::Value SavedMembers() const override;
    void PopulateMembers(const Engine::Json::Value& members) override;
    // "x,y,z": invariant numbers.
    ApplyResult Apply(std::string_view text, const std::optional<std::string>& value) override;
    std::string LabelText() const override { return label; }

private:
    std::string label;
    Engine::Vector3 value;
    Engine::Vector3 defaultValue;
};

// What the two vector views share; a drag handle finds the view above it.
class VectorView : public WidgetView {
public:
    float dragMultiplier = 0.1f;
    float dragStep = 1.0f;
    // The template's control that puts the default back.
    Engine::Handle<Engine::Button> resetButton;

    BRIM_FIELDS_DERIVED(WidgetView, dragMultiplier, dragStep, resetButton)

    // A horizontal pointer movement of `deltaX` pixels on component `axis`'s handle.
    virtual void Drag(int axis, float deltaX) = 0;
    // The model's value becomes its default.
    virtual void DropToDefault() = 0;

protected:
    // The steps of a drag on one accumulator: the signed change of the component, 0 when
    // no whole step was reached (the accumulator keeps what is left).
    float TakeSteps(float& accumulator, float deltaX) const;
    void WireFields(const std::vector<Engine::InputField*>& fields);
    virtual void OnFieldsEdited() = 0;
};

class Vector2View : public VectorView {
public:
    Engine::Handle<Engine::InputField> xInputField;
    Engine::Handle<Engine::InputField> yInputField;
    float currentDragX = 0.0f;
    float currentDragY = 0.0f;

    BRIM_FIELDS_DERIVED(VectorView, xInputField, yInputField)

    void Init(const WidgetModelPtr& model) override;
    // Each component's invariant text into its field.
    void SetFieldsValues(const Engine::Vector2& v);
    void Drag(int axis, float deltaX) override;
    void DropToDefault() override;

private:
    void OnFieldsEdited() override;

    std::shared_ptr<Vector2Model> widget;
};

class Vector3View : public VectorView {
public:
    Engine::Handle<Engine::InputField> xInputField;
    Engine::Handle<Engine::InputField> yInputField;
    Engine::Handle<Engine::InputField> zInputField;
    float currentDragX = 0.0f;
    float currentDragY = 0.0f;
    float currentDragZ = 0.0f;

    BRIM_FIELDS_DERIVED(VectorView, xInputField, yInputField, zInputField)

    void Init(const WidgetModelPtr& model) override;
    void SetFieldsValues(const Engine::Vector3& v);
    void Drag(int axis, float deltaX) override;
    void DropToDefault() override;

private:
    void OnFieldsEdited() override;

    std::shared_ptr<Vector3Model> widget;
};

// A component's drag handle in a vector view's template: its drags go to the nearest
// vector view above it.
class VectorDragHandle : public Engine::MonoBehaviour, public Engine::IBeginDragHandler, public Engine::IDragHandler {
public:
    // 0 x, 1 y, 2 z.
    int axis = 0;

    BRIM_FIELDS(axis)

    void OnBeginDrag(Engine::PointerEventData& eventData) override;
    void OnDrag(Engine::PointerEventData& eventData) override;
};

} // namespace Modules::UaMenu
