/*
 * Switches the main menu between its screens from a bar of tab buttons. Clicks and the bar's own
 * show event lead to ShowItemActive, which hides the other shown screens, shows the target and
 * recolours the tabs. The screens sit in flowItems, filled once in the constructor, while the two
 * named presenters serve to pick the target and to tell which tab is active.
 */
#include "ui/menu/screens/UiViewsMainMenuButtonsBar.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "ui/menu/screens/UiViewsMainMenuCards.h"
#include "ui/menu/screens/UiViewsMainMenuLocations.h"
#include "ui/menu/screens/internal/ViewParts.h"

namespace Brimrock::Ui {

// The party button is required even when the bar has no card collection; the background and logo
// images are not reported.
std::string UiViewsMainMenuButtonsBar::MissingParts() const
{
    return Internal::MissingFields(UiView::MissingParts(), {{static_cast<bool>(ButtonHeroShop), "ButtonHeroShop"},
                                                                {static_cast<bool>(ButtonLocations), "ButtonLocations"},
                                                                {static_cast<bool>(ButtonParty), "ButtonParty"}});
}

UiViewsMainMenuButtonsBarPresenter::UiViewsMainMenuButtonsBarPresenter(
    std::shared_ptr<Pellik::IUiPresenter> cardsPresenter,
    std::shared_ptr<UiViewsMainMenuLocationsPresenter> locationsPresenter)
    : cardsPresenter(std::move(cardsPresenter)), locationsPresenter(std::move(locationsPresenter))
{
    // "this->" matters: the parameters of the same names were moved from and are now empty. Null
    // presenters are left out, so ShowItemActive can call every flow item without a check.
    if (this->cardsPresenter) flowItems.push_back(this->cardsPresenter);
    if (this->locationsPresenter) flowItems.push_back(this->locationsPresenter);
}

// Delegates with no card collection, which leaves the map, if given, as the sole flow item.
UiViewsMainMenuButtonsBarPresenter::UiViewsMainMenuButtonsBarPresenter(
    std::shared_ptr<UiViewsMainMenuLocationsPresenter> locationsPresenter)
    : UiViewsMainMenuButtonsBarPresenter(nullptr, std::move(locationsPresenter))
{
}

// Without a view nothing is subscribed and Hide is not reached. A missing button just loses its
// click.
void UiViewsMainMenuButtonsBarPresenter::Initialize()
{
    UiPresenter::Initialize();
    UiViewsMainMenuButtonsBar* view = View();
    if (!view) return;
    if (Engine::Button* button = view->ButtonLocations.Get())
        Engine::AddTo(button->OnClickAsObservable()->Subscribe([this](Engine::Unit) { ButtonLocations(); }), Disposables);
    if (Engine::Button* button = view->ButtonParty.Get())
        Engine::AddTo(button->OnClickAsObservable()->Subscribe([this](Engine::Unit) { ButtonParty(); }), Disposables);
    if (Engine::Button* button = view->ButtonHeroShop.Get())
        Engine::AddTo(button->OnClickAsObservable()->Subscribe([this](Engine::Unit) { ButtonHeroShop(); }), Disposables);
    Engine::AddTo(OnShow()->Subscribe([this](Pellik::UiPresenter<>*) { ButtonLocations(); }), Disposables);
    Hide();
}

void UiViewsMainMenuButtonsBarPresenter::ButtonLocations()
{
    ShowItemActive(locationsPresenter.get());
}

void UiViewsMainMenuButtonsBarPresenter::ButtonParty()
{
    ShowItemActive(cardsPresenter.get());
}

// Does not go through ShowItemActive, so the current screen and the tab colours stay as they are.
void UiViewsMainMenuButtonsBarPresenter::ButtonHeroShop()
{
    Corvel::CustomDebug::Log(HeroShopLogLine);
}

void UiViewsMainMenuButtonsBarPresenter::ShowItemActive(Pellik::IUiPresenter* target)
{
    // Leaves before anything is hidden, so a tab without a presenter keeps the current screen and
    // its colour.
    if (!target) return;
    // The target is skipped here, so one that is already shown is not hidden first.
    for (const std::shared_ptr<Pellik::IUiPresenter>& item : flowItems)
        if (item.get() != target && item->IsShow()) item->HideWithAnimation({});
    target->ShowWithAnimation({});
    if (UiViewsMainMenuButtonsBar* view = View()) {
        // Colours the image found on the button's own object; a tab without a button or image is
        // passed over.
        auto mark = [view](const Engine::Handle<Engine::Button>& tab, bool active) {
            if (Engine::Button* button = tab.Get())
                if (auto* image = button->GetComponent<Engine::Image>())
                    image->color = active ? view->ActiveTabColor : view->TabColor;
        };
        // Compares presenters, not buttons: showing the map gives true here and false below, also
        // when cardsPresenter is null, as the target cannot be null by now. The hero shop tab is
        // never recoloured.
        mark(view->ButtonLocations, target == locationsPresenter.get());
        mark(view->ButtonParty, target == cardsPresenter.get());
    }
}

} // namespace Brimrock::Ui

// The longer constructor is registered with the concrete cards presenter, although it accepts any
// IUiPresenter. The shared pointer converts to the interface, which needs the full class
// definition from the cards header.
BRIM_COMPONENT(Brimrock::Ui::UiViewsMainMenuButtonsBar, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_TYPE(Brimrock::Ui::UiViewsMainMenuButtonsBarPresenter, "Brimrock.Ui",
          .Ctor<std::shared_ptr<Brimrock::Ui::UiViewsMainMenuLocationsPresenter>>()
              .Ctor<std::shared_ptr<Brimrock::Ui::UiViewsMainMenuCardsPresenter>,
                    std::shared_ptr<Brimrock::Ui::UiViewsMainMenuLocationsPresenter>>())
