// The main job's game path: the start scene ("Main") boots through its installers and
// the loading state. The run prints each state change ("state: None -> LoadingCore")
// and each queued service as it finishes ("service <class> : <status>") while it happens,
// and a summary at the end (state, currencies, chapter, level, the cards and the deck,
// the chests with their state and the time until each is ready, the stored country).
//
// It watches from inside every scene context that starts while it lives: its watcher is
// bound there and initialized before the state controllers, so it sees each change
// before any handler can nest another one inside it.
#pragma once

#include "engine/core/SystemLanguage.h"
#include "game/flow/EGameState.h"
#include "game/flow/ServicesInitialization.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brimrock {

class GameRunWatch;

class GameRun {
public:
    using Print = std::function<void(const std::string&)>;

    // Prints each line through `print` (stdout, prefixed "brimrock: ", by default).
    explicit GameRun(Print print = {});
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // Loads the scene; false when it cannot be loaded, is empty or its scene context could
    // not be built (the log says why).
    bool Start(const std::string& sceneName);
    // Asks the game's texts for another language (a language that "Languages/Info" does
    // not offer is logged and English stays); false when no project context runs.
    bool ChangeLanguage(Engine::SystemLanguage language);

    // Steps frames at real-clock pace while the loading state's start of the modules waits
    // (see ServicesInitialization::SettleNetworkStart); none before loading started or
    // when nothing waits. Returns the frames stepped.
    int SettleNetworkStart(double maxSeconds = Flow::ServicesInitialization::NetworkSettleSeconds);

    // The loading state's start of the modules stopped on an error: the run cannot go on.
    bool IsStopped() const;
    Flow::EGameState State() const;
    // Every line printed so far, without the prefix.
    const std::vector<std::string>& Lines() const;
    // "state InMenu, soft 0, hard 0, chapter 0, level 0, cards 3, deck [1 2 3], chests
    // [Data_Chest_Infos_Wooden Lock 900 s]" (without a player: the state only), then
    // ", country FR" once the geo lookup stored a country.
    std::string Summary() const;
    // The scene's last SignalAllowedPlayerInput (true before any): false while a popup
    // such as the settings or the pause popup holds the player's input back.
    bool PlayerInputAllowed() const;
    // What a UI dump's header adds for the game's state: ", player input blocked" while
    // the input is held back, else nothing.
    std::string DumpNote() const;

private:
    std::shared_ptr<GameRunWatch> watch_;
};

} // namespace Brimrock
