/*
 * Fills the battle's group of screens when it is initialized, then gives the tutorial presenter a
 * pointer back to the group. The order of the calls is the display order, so a new screen goes in
 * ahead of the tutorial.
 */
#include "composition/scene/UiSchemeInGame.h"

#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "engine/types/TypeRegistry.h"
#include "ui/ingame/UiViewInGamePause.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/ingame/UiViewsIngameResult.h"

namespace Brimrock::Flow {

void UiSchemeInGame::Initialize()
{
    AddPresenter<Ui::UiViewsIngameCardSelectPresenter>();
    AddPresenter<Ui::UiViewsIngameMainPresenter>();
    AddPresenter<Ui::UiViewInGamePausePresenter>();
    AddPresenter<Ui::UiViewPopupsHpRestorePresenter>();
    AddPresenter<Ui::UiViewsIngameResultWinPresenter>();
    AddPresenter<Ui::UiViewsIngameResultLosePresenter>();
    // Added before the lookup below asks the group for it; a null answer skips the hand-over.
    AddPresenter<UiViewTutorialPresenter>();
    // The tutorial unlocks this scheme's screens when its gameplay run ends.
    if (auto tutorial = GetPresenter<UiViewTutorialPresenter>()) tutorial->SetUiSchemeInGame(this);
}

} // namespace Brimrock::Flow

BRIM_TYPE(Brimrock::Flow::UiSchemeInGame, "Brimrock.Flow", .Base<Pellik::UiSchemeBuilder>())
