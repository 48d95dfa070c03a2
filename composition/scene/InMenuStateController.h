// The menu state: the main menu's screens and the menu music while the game is not in a
// battle. Entering shows the tab bar (which brings up the map); leaving hides the whole menu.
#pragma once

#include "game/flow/StateController.h"

#include <memory>

namespace Brimrock::Flow {

class UiSchemeMainMenu;

class InMenuStateController final : public StateController {
public:
    static constexpr EGameState TargetStateValue = EGameState::InMenu;
    static constexpr const char* MusicMenu = "music_menu";

    // Without a scheme (a scene whose UI canvas is missing) only the music plays.
    explicit InMenuStateController(std::shared_ptr<IStateChangeController> stateChangeController,
                                   std::shared_ptr<UiSchemeMainMenu> uiSchemeMainMenu = nullptr);

protected:
    void Init() override;
    void OnEnter() override;
    void OnExit() override;

private:
    std::shared_ptr<UiSchemeMainMenu> uiSchemeMainMenu_;
};

} // namespace Brimrock::Flow
