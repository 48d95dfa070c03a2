// The main menu's tab bar: the strip of buttons at the bottom of the menu that switches
// between its two screens, the location map and the card collection (its flow items).
//
// Each show of the bar brings up the map; a tab shows its screen even when it is already
// shown, which refreshes it; the tab of the screen shown is coloured as active. The card
// collection is an optional flow item: the bar is
// made with it when the scene binds it (the constructor with the most parameters the
// container can satisfy wins), and without it the party tab does nothing.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Ui {

class UiViewsMainMenuLocationsPresenter;

class UiViewsMainMenuButtonsBar : public Pellik::UiView {
public:
    Engine::Handle<Engine::Image> ImageBackGround;
    Engine::Handle<Engine::Image> ImageLogo;
    Engine::Handle<Engine::Button> ButtonHeroShop; // no screen behind it
    Engine::Handle<Engine::Button> ButtonLocations;
    Engine::Handle<Engine::Button> ButtonParty; // opens the card collection
    // The picture of the tab whose screen is shown, and of the other tabs.
    Engine::Color ActiveTabColor{0.2f, 0.45f, 0.7f, 1.0f};
    Engine::Color TabColor{0.25f, 0.28f, 0.34f, 1.0f};

    BRIM_FIELDS(ImageBackGround, ImageLogo, ButtonHeroShop, ButtonLocations, ButtonParty, ActiveTabColor, TabColor)

    std::string MissingParts() const override;
};

class UiViewsMainMenuButtonsBarPresenter final : public Pellik::UiPresenter<UiViewsMainMenuButtonsBar> {
public:
    static constexpr const char* HeroShopLogLine = "ButtonHeroShop not implemented";

    // flowItems: the card collection (when given), then the map.
    UiViewsMainMenuButtonsBarPresenter(std::shared_ptr<Pellik::IUiPresenter> cardsPresenter,
                                       std::shared_ptr<UiViewsMainMenuLocationsPresenter> locationsPresenter);
    explicit UiViewsMainMenuButtonsBarPresenter(std::shared_ptr<UiViewsMainMenuLocationsPresenter> locationsPresenter);

    // The three tabs' clicks, the map on every show of the bar, then Hide().
    void Initialize() override;

    void ButtonLocations();
    // The card collection; nothing while the bar has none.
    void ButtonParty();
    // Only the log line.
    void ButtonHeroShop();
    // Hides (animated) every other flow item that is shown, then shows the target
    // (animated) also when it is shown already; the target's tab takes the active colour,
    // the other tab the plain one.
    void ShowItemActive(Pellik::IUiPresenter* target);

    const std::vector<std::shared_ptr<Pellik::IUiPresenter>>& FlowItems() const { return flowItems; }

private:
    std::shared_ptr<Pellik::IUiPresenter> cardsPresenter;
    std::shared_ptr<UiViewsMainMenuLocationsPresenter> locationsPresenter;
    std::vector<std::shared_ptr<Pellik::IUiPresenter>> flowItems;
};

} // namespace Brimrock::Ui
