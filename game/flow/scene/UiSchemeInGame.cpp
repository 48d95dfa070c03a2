/*
 * Lists the battle's presenters by type for the scheme builder it derives from.
 */
#include "game/flow/scene/UiSchemeInGame.h"

#include "engine/types/TypeRegistry.h"
#include "ui/ingame/UiViewInGamePause.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/ingame/UiViewsIngameResult.h"

namespace Brimrock::Flow {

void UiSchemeInGame::Initialize()
{
    // The order of these calls is the display order, so a new screen belongs at its place in the
    // sequence, not simply at the end.
    AddPresenter<Ui::UiViewsIngameCardSelectPresenter>();
    AddPresenter<Ui::UiViewsIngameMainPresenter>();
    AddPresenter<Ui::UiViewInGamePausePresenter>();
    AddPresenter<Ui::UiViewPopupsHpRestorePresenter>();
    AddPresenter<Ui::UiViewsIngameResultWinPresenter>();
    AddPresenter<Ui::UiViewsIngameResultLosePresenter>();
}

} // namespace Brimrock::Flow

BRIM_TYPE(Brimrock::Flow::UiSchemeInGame, "Brimrock.Flow", .Base<Pellik::UiSchemeBuilder>())
