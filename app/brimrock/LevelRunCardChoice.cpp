/*
 * Builds a hidden offer in a dependency container of its own, then ties it to two level events. A
 * full mana bar does not open the offer directly: its handler raises the show-cards event with the
 * spell type, and the second handler passes that to the presenter, so both kinds of request take
 * one path. The destructor ends the handlers before it disposes the container.
 */
#include "app/brimrock/LevelRunCardChoice.h"

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/GameSignals.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/core/DiContainerUiExtensions.h"
#include "ui/core/LocalizationProvider.h"
#include "ui/core/UiSignals.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"

namespace Brimrock {

using Corvel::CustomDebug;

LevelRunCardChoice::LevelRunCardChoice(Engine::Canvas* canvas)
{
    const Engine::GameObject* view = Engine::Resources::Load<Engine::GameObject>(ViewTemplate);
    const auto* viewComponent = view ? view->GetComponent<Ui::UiViewsIngameCardSelect>() : nullptr;
    // Returning here leaves the container, the presenter and the subscription list empty, a state
    // that IsShown() and the destructor both accept.
    if (!viewComponent || !canvas) {
        CustomDebug::LogError(std::string("[LevelRun] No card choice: ") +
                              (canvas ? std::string("no view at '") + ViewTemplate + "'" : std::string("no screen")));
        return;
    }
    auto settings = Engine::Resources::Load<Data::UiSettings>(UiSettingsPath);
    if (!settings) {
        // The offer's fade then takes its default length.
        CustomDebug::LogError(std::string("[LevelRun] No UI settings at '") + UiSettingsPath + "'");
    }

    container_ = Engine::DiContainer::Create();
    container_->EnsureSignalBus();
    Pellik::DeclareUiSignals(*container_);
    // The level path has no game texts of its own; the tiles' texts take English.
    Pellik::BindLocalization(*container_);
    container_->DeclareSignal<Flow::SignalAllowedPlayerInput>().OptionalSubscriber().RunSync();
    container_->Bind<Data::UiSettings>().FromInstance(settings);
    // No HUD presenter: the run's screen is its HUD and stays shown under the offer.
    Pellik::DiContainerUiExtensions::BindViewPresenter<Ui::UiViewsIngameCardSelect, Ui::UiViewsIngameCardSelectPresenter>(
        *container_, viewComponent, canvas);
    container_->Start();
    presenter_ = container_->Resolve<Ui::UiViewsIngameCardSelectPresenter>();

    auto events = Services::ServicesHub::Instance().EventsService();
    // Without an events service the presenter still exists, but no event opens an offer.
    if (!events) return;
    auto& level = events->LevelEvents();
    subscriptions_.push_back(level.OnManaLimitReached()->Subscribe(
        [events] { events->LevelEvents().ShowCardsPopup(Ui::CardPopupType::Spells); }));
    // This handler captures `this`, so its subscription must not outlive the object.
    subscriptions_.push_back(level.OnShowCardsPopup()->Subscribe([this](Ui::CardPopupType type) {
        if (presenter_) presenter_->ShowOffer(type);
    }));
}

LevelRunCardChoice::~LevelRunCardChoice()
{
    // Handlers go first, so no request can reach the presenter once its container is disposed.
    for (auto& subscription : subscriptions_) subscription->Dispose();
    if (container_) container_->Dispose();
}

// False also when the offer could not be built.
bool LevelRunCardChoice::IsShown() const { return presenter_ && presenter_->IsShow(); }

} // namespace Brimrock
