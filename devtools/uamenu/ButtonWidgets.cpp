/*
 * Connects the button, double-button and separator models to their views. A setter stores the
 * value and then updates the bound view, if there is one; Init goes the other way and copies the
 * stored values into a new view, so text set before binding is shown as well. A click travels from
 * the engine button through the listener added in Init to the model's action. Apply enters that
 * path at the engine button, so a click by text runs the same listeners as one by pointer.
 */
#include "devtools/uamenu/ButtonWidgets.h"

#include "engine/content/Serialization.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

using Modules::UaMenu::ButtonModel;
using Modules::UaMenu::ButtonView;
using Modules::UaMenu::DoubleButtonModel;
using Modules::UaMenu::DoubleButtonView;
using Modules::UaMenu::SeparatorModel;
using Modules::UaMenu::SeparatorView;
BRIM_TYPE(ButtonModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(DoubleButtonModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_TYPE(SeparatorModel, "Modules.UaMenu", .Base<Modules::UaMenu::WidgetModel>())
BRIM_COMPONENT(ButtonView, "Modules.UaMenu")
BRIM_COMPONENT(DoubleButtonView, "Modules.UaMenu")
BRIM_COMPONENT(SeparatorView, "Modules.UaMenu")

namespace Modules::UaMenu {

namespace {

// An unset handle is skipped, so a view may lack this text; the model keeps the value either way.
void ShowText(const Engine::Handle<Engine::Text>& text, const std::string& value)
{
    if (Engine::Text* shown = text.Get()) shown->text = value;
}

// A click as the user's finger gives it, whether or not the button's page shows: a value
// or a button that cannot be pressed does not fit.
ApplyResult Click(Engine::Button* button, const std::optional<std::string>& given)
{
    // Any given value refuses the click, even an empty string, because the optional is tested and
    // not its content.
    if (given || !button || !button->IsInteractable()) return ApplyResult::DoesNotFit;
    // A click handler's error is logged and the run goes on, as for a click of the pointer.
    try {
        // Applied means the click was delivered: it is returned even when a listener throws a
        // std::exception.
        button->onClick.Invoke();
    } catch (const std::exception& e) {
        Engine::detail::LogHandlerException(e, button);
    }
    return ApplyResult::Applied;
}

} // namespace

// ---------------------------------------------------------------- button

void ButtonModel::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<ButtonView>()) view->ShowLabel(label);
}

void ButtonModel::SetButton(std::string v)
{
    button = std::move(v);
    if (auto* view = BoundView<ButtonView>()) ShowText(view->buttonText, button);
}

void ButtonModel::SetInteractable(bool v)
{
    interactable = v;
    // Without a bound view the flag waits in the model until Init copies it to the button.
    if (auto* view = BoundView<ButtonView>())
        if (Engine::Button* ui = view->button.Get()) ui->interactable = v;
}

ApplyResult ButtonModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    // Empty texts are excluded first, so an empty request cannot press a button that has no label.
    // With label "" and button "Reset", the text "Reset" goes on to the click and "" is
    // NotThisWidget.
    if ((label.empty() || text != label) && (button.empty() || text != button)) return ApplyResult::NotThisWidget;
    auto* view = BoundView<ButtonView>();
    // The text has matched by now, so a missing view gives DoesNotFit instead of NotThisWidget.
    return Click(view ? view->button.Get() : nullptr, given);
}

void ButtonView::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<ButtonModel>(model);
    // A model of another type leaves the view untouched, with no listener added.
    if (!own) return;
    model_ = own;
    ShowLabel(own->Label());
    ShowText(buttonText, own->Button());
    if (Engine::Button* ui = button.Get()) {
        ui->interactable = own->Interactable();
        // Each run of Init adds another listener. It looks up model_ at click time, so it reaches
        // the model held then.
        ui->onClick.AddListener([this] {
            if (model_) model_->onClick.Invoke();
        });
    }
}

// ---------------------------------------------------------------- double button

void DoubleButtonModel::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<DoubleButtonView>()) view->ShowLabel(label);
}

void DoubleButtonModel::SetMainButton(std::string v)
{
    mainButton = std::move(v);
    if (auto* view = BoundView<DoubleButtonView>()) ShowText(view->buttonText, mainButton);
}

void DoubleButtonModel::SetSecondaryButton(std::string v)
{
    secondaryButton = std::move(v);
    if (auto* view = BoundView<DoubleButtonView>()) ShowText(view->secondaryButtonText, secondaryButton);
}

ApplyResult DoubleButtonModel::Apply(std::string_view text, const std::optional<std::string>& given)
{
    auto* view = BoundView<DoubleButtonView>();
    // The main button is tried first and also answers to the label. If both buttons read "OK", the
    // text "OK" clicks the main one.
    if ((!mainButton.empty() && text == mainButton) || (!label.empty() && text == label))
        return Click(view ? view->button.Get() : nullptr, given);
    if (!secondaryButton.empty() && text == secondaryButton)
        return Click(view ? view->secondaryButton.Get() : nullptr, given);
    return ApplyResult::NotThisWidget;
}

void DoubleButtonView::Init(const WidgetModelPtr& model)
{
    auto own = std::dynamic_pointer_cast<DoubleButtonModel>(model);
    if (!own) return;
    model_ = own;
    ShowLabel(own->Label());
    ShowText(buttonText, own->MainButton());
    ShowText(secondaryButtonText, own->SecondaryButton());
    // Unlike ButtonView, no interactable flag is copied here, as this model has none; the buttons
    // keep their own state.
    if (Engine::Button* ui = button.Get())
        ui->onClick.AddListener([this] {
            if (model_) model_->onMainButtonClick.Invoke();
        });
    if (Engine::Button* ui = secondaryButton.Get())
        ui->onClick.AddListener([this] {
            if (model_) model_->onSecondaryButtonClick.Invoke();
        });
}

// ---------------------------------------------------------------- separator

void SeparatorModel::SetLabel(std::string v)
{
    label = std::move(v);
    if (auto* view = BoundView<SeparatorView>()) view->ShowLabel(label);
}

void SeparatorView::Init(const WidgetModelPtr& model)
{
    // The view keeps no model pointer, since it has no click to pass on; later label changes come
    // through SetLabel.
    if (auto own = std::dynamic_pointer_cast<SeparatorModel>(model)) ShowLabel(own->Label());
}

} // namespace Modules::UaMenu
