/*
 * Shows the main menu with its music on entry and takes both away on exit. The menu scheme and the
 * sound service are independent of each other: each is tested before use, so the state still works
 * when one is missing.
 */
#include "composition/scene/InMenuStateController.h"

#include "composition/scene/UiSchemeMainMenu.h"
#include "engine/types/TypeRegistry.h"
#include "game/flow/StateChangeController.h"
#include "game/services/core/ISoundService.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/menu/screens/UiViewsMainMenuButtonsBar.h"

namespace Brimrock::Flow {

InMenuStateController::InMenuStateController(std::shared_ptr<IStateChangeController> stateChangeController,
                                             std::shared_ptr<UiSchemeMainMenu> uiSchemeMainMenu)
    : StateController(TargetStateValue, std::move(stateChangeController)), uiSchemeMainMenu_(std::move(uiSchemeMainMenu))
{
}

// Only hides the screens, without animation or music concerns; showing anything is left to
// OnEnter, since the scene may start in another state.
void InMenuStateController::Init()
{
    if (uiSchemeMainMenu_) uiSchemeMainMenu_->Hide(false);
}

void InMenuStateController::OnEnter()
{
    // The tab bar brings up the map when it is shown.
    if (uiSchemeMainMenu_) uiSchemeMainMenu_->ShowPresenter<Ui::UiViewsMainMenuButtonsBarPresenter>(false);
    if (auto sounds = Services::ServicesHub::Instance().SoundService()) sounds->PlayMusic(MusicMenu);
}

// Stops whatever music OnEnter started, so the next state begins in silence and picks its own
// track.
void InMenuStateController::OnExit()
{
    if (auto sounds = Services::ServicesHub::Instance().SoundService()) sounds->StopMusic();
    if (uiSchemeMainMenu_) uiSchemeMainMenu_->Hide(false);
}

} // namespace Brimrock::Flow

// The short form is the one usable when no UiSchemeMainMenu is bound, as in a scene without the UI
// canvas. Both lists must match the constructor's parameters in type and order.
BRIM_TYPE(Brimrock::Flow::InMenuStateController, "Brimrock.Flow",
          .Base<Brimrock::Flow::StateController>()
              .Ctor<std::shared_ptr<Brimrock::Flow::IStateChangeController>, std::shared_ptr<Brimrock::Flow::UiSchemeMainMenu>>()
              .Ctor<std::shared_ptr<Brimrock::Flow::IStateChangeController>>())
