// The developer menu's widget pair: a model (a plain object with the label, the value and
// the change callbacks) and a view (a UI component made from the template of its kind).
//
// Code talks to models only. A model's value setters follow one rule: an equal value does
// nothing; a new one is stored; only while a view of the model's own kind is bound
// (widgetInstance, set by the host when it adds the model) is it shown in the view and
// are the callbacks called, in the order each kind documents, onWidgetValueChanged last.
// So values given before the model is added are kept but announce nothing. Label and
// other presentation setters store and show, with no test and no callback. User input on
// a view goes back through the same setters.
//
// Models are held by std::shared_ptr (the host keeps every model it added); views live
// with their objects and keep their model.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/types/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "engine/ui/Text.h"


namespace Modules::UaMenu {

class WidgetView;

// A list of callbacks run in the order they were added. Assigning a function replaces
// the list with it; += appends one. A callback may change the list while it runs: the
// run goes on over the list as it stood.
template <class... Args>
class Action {
public:
    using Callback = std::function<void(Args...)>;

    Action() = default;
    Action(Callback callback) { *this += std::move(callback); }
    Action& operator=(Callback callback)
    {
        calls_.clear();
        return *this += std::move(callback);
    }
    Action& operator+=(Callback callback)
    {
        if (callback) calls_.push_back(std::move(callback));
        return *this;
    }
    void Invoke(Args... args) const
    {
        if (calls_.empty()) return;
        const std::vector<Callback> calls = calls_;
        for (const Callback& call : calls) call(args...);
    }
    bool Empty() const { return calls_.empty(); }
    void Clear() { calls_.clear(); }

private:
    std::vector<Callback> calls_;
};

// What applying a scripted value did (DevContent::Apply).
enum class ApplyResult {
    // The text names no part of this widget.
    NotThisWidget,
    Applied,
    // The widget answers to the text but cannot take the value (nothing changed).
    DoesNotFit,
};

class WidgetModel : public Engine::Object {
public:
    ~WidgetModel() override = default;

    // Unique per host; the host generates "widget_N" when it is empty.
    std::string id;
    // The bound view, set by the host.
    Engine::Handle<WidgetView> widgetInstance;
    // After every value change made through a setter while a view is bound.
    Action<> onWidgetValueChanged;

    // Whether the host saves and restores this model in its values file.
    virtual bool ShouldBeSerialized() const { return shouldBeSerialized_; }
    virtual void SetShouldBeSerialized(bool value) { shouldBeSerialized_ = value; }
    // After saved values were loaded into the model.
    virtual void OnDataPopulated() {}

    // --- the values file: the saved members, through the model's setters ---
    // The saved members as a JSON object (none for kinds that are never saved).
    virtual Engine::Json::Value SavedMembers() const { return Engine::Json::Value::object(); }
    // Sets every saved member the JSON names through its setter; Corvel::MemberTypeError
    // for a member of the wrong type (the members before it stay set).
    virtual void PopulateMembers(const Engine::Json::Value& /*members*/) {}

    // --- scripts: a value given as text, as a user would give it ---
    // When `text` is this widget's label (or one of its button texts), takes the value
    // (nothing for buttons) through the same setter or click a user's input reaches.
    virtual ApplyResult Apply(std::string_view text, const std::optional<std::string>& value);
    // The label, or empty for kinds without one.
    virtual std::string LabelText() const { return {}; }

protected:
    // True when widgetInstance is a live view of class V.
    template <class V>
    V* BoundView() const
    {
        return dynamic_cast<V*>(widgetInstance.Get());
    }

private:
    bool shouldBeSerialized_ = true;
};

using WidgetModelPtr = std::shared_ptr<WidgetModel>;

// The base of all views. `label` is set in the template.
class WidgetView : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Text> label;

    BRIM_FIELDS(label)

    // Binds the view to its model: a view checks that the model is of its own kind and
    // does nothing otherwise.
    virtual void Init(const WidgetModelPtr& model) = 0;
    // When the label exists and carries an outline effect, sets its colour and distance.
    virtual void SetOutline(const Engine::Color& color, const Engine::Vector2& distance);
    // The label shows the text (nothing without a label).
    void ShowLabel(const std::string& text) const;
};

} // namespace Modules::UaMenu
