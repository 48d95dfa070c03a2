// The battle state: it starts the level and the enemies, follows the level's events while
// the scene lives (room changed, room cleared, mana full, card choice asked for, level
// finished), sends the level and room analytics, and at the end of a level grants the
// location's rewards, opens the win or lose window, moves the player's progress on and
// saves. Leaving the state tears the battle down.
//
// The location's reward lists are checked before anything of them is granted: an entry
// the game cannot grant (a currency other than soft or hard, a chest kind or a squad card
// the content does not know) is skipped with an error naming the location, and a location
// that cannot be read (the player's chapter or level names none) grants nothing; the
// window still opens (with what was granted), the progress step runs and the game is
// saved, so the player never stays stuck in a finished battle.
#pragma once

#include "game/flow/StateController.h"
#include "game/services/data/Currency.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/events/CardPopupType.h"

#include <memory>
#include <vector>

namespace Engine {
class SignalBus;
}
namespace Brimrock::Level {
class ILevelService;
class IEnemyService;
class LevelCompleteData;
class LevelController;
} // namespace Brimrock::Level
namespace Brimrock::Character {
class IHeroesGroupService;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Flow {

class IPlayer;
class IChestDataService;
class ICardsDataService;
class UiSchemeInGame;
class UiViewTutorialPresenter;

// What one level end granted, in the order the window lists it.
struct LevelRewards {
    std::vector<Data::CurrencyVo> currencies;
    std::vector<Data::ChestsTypeItem> chests;
    std::vector<Data::SquadsTypeItem> squads;
};

class InGameStateController final : public StateController {
public:
    static constexpr EGameState TargetStateValue = EGameState::InGame;
    static constexpr const char* MusicGameplay = "music_gameplay";
    static constexpr const char* SoundWin = "popup_level_complete";
    static constexpr const char* SoundLose = "lose_failed";

    // Without a scheme (a scene whose UI canvas is missing) the battle runs without screens;
    // without the tutorial the first room never offers its joystick step.
    InGameStateController(std::shared_ptr<IStateChangeController> stateChangeController,
                          std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                          std::shared_ptr<IChestDataService> chestDataService,
                          std::shared_ptr<ICardsDataService> cardsDataService,
                          std::shared_ptr<UiSchemeInGame> uiSchemeInGame = nullptr,
                          std::shared_ptr<UiViewTutorialPresenter> tutorialPresenter = nullptr);

    // The first location of the first chapter: the battle that sends no room analytics.
    bool IsTutorialActive() const;
    // The level service reports the end of the level (on a win it has already moved its
    // own level on by one).
    void CompleteLevel(const Level::LevelCompleteData& data);
    // A room was cleared: its analytics, the next room stored, the game saved.
    void CompleteRoom(Level::LevelController* levelController);
    // A room starts (the first one with the level).
    void RoomChanged(Level::LevelController* levelController);
    // A card choice is asked for: ignored while the choice is shown, else the squad's
    // offer kind is set and the choice shown.
    void ShowCardsPopup(Ui::CardPopupType type);

    // What the last level end granted (empty lists before the first).
    const LevelRewards& LastRewards() const { return lastRewards_; }

protected:
    void Init() override;
    void OnEnter() override;
    void OnExit() override;

private:
    int AbsoluteLevel() const;
    int RoomIndex(Level::LevelController* levelController) const;
    void SendLevelEndAnalytics(const Level::LevelCompleteData& data);
    // Grants the location's rewards for the result and opens its window.
    void GrantRewards(const Level::LevelCompleteData& data);
    // The location the player's chapter and level name, or none (with an error).
    Data::LocationPtr PlayedLocation() const;
    void MoveProgress(const Level::LevelCompleteData& data);
    void OpenResultWindow(bool isWin);

    std::shared_ptr<Engine::SignalBus> signalBus_;
    std::shared_ptr<IPlayer> player_;
    std::shared_ptr<IChestDataService> chestDataService_;
    std::shared_ptr<ICardsDataService> cardsDataService_;
    std::shared_ptr<UiSchemeInGame> uiSchemeInGame_;
    std::shared_ptr<UiViewTutorialPresenter> tutorialPresenter_;
    std::shared_ptr<Level::ILevelService> levelService_;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroup_;
    // Entered while the gameplay tutorial runs: its squad grows by the tutorial's picks.
    bool tutorialBattle_ = false;
    // Between a level's end and the next level's start: the battle is over, so a bar
    // filled by the last crystals opens no spell offer over the result window.
    bool levelOver_ = false;
    std::shared_ptr<Level::IEnemyService> enemyService_;
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    LevelRewards lastRewards_;
};

} // namespace Brimrock::Flow
