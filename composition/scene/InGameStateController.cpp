/*
 * Runs a battle from entry to teardown and settles its result. Init takes the services from the
 * hub and subscribes to the level events; OnEnter and OnExit start and end the battle, and in
 * between control arrives through those events. Chapter and level are kept twice, by the player
 * and by the level service, and the two differ for a moment at a level's end. So the end of a
 * level has a fixed order: analytics, rewards, result window, progress, save. The granted rewards
 * reach the window through lastRewards_.
 */
#include "composition/scene/InGameStateController.h"

#include "composition/scene/UiSchemeInGame.h"
#include "composition/tutorial/UiViewTutorialPresenter.h"
#include "engine/di/SignalBus.h"
#include "engine/math/Vector3.h"
#include "engine/rx/AddTo.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/ChestDataService.h"
#include "game/flow/GameSignals.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelCompleteData.h"
#include "game/level/LevelController.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/core/ISoundService.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/SceneObjectPool.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "ui/ingame/UiViewsIngameMain.h"
#include "ui/ingame/UiViewsIngameResult.h"

namespace Brimrock::Flow {

using Corvel::CustomDebug;
using Services::Analytics::CommonEventData;
using Services::Analytics::CommonEventType;
using Services::Analytics::LevelResult;

namespace {

// Asked from the hub at each use and tested for null by its callers, so a battle also runs without
// sound.
std::shared_ptr<Services::ISoundService> Sounds() { return Services::ServicesHub::Instance().SoundService(); }

// Prints the raw zero-based indexes for the error texts: the first chapter's third location reads
// "chapter 0, level 2".
std::string LocationText(int chapter, int level)
{
    return "chapter " + std::to_string(chapter) + ", level " + std::to_string(level);
}

} // namespace

InGameStateController::InGameStateController(std::shared_ptr<IStateChangeController> stateChangeController,
                                             std::shared_ptr<Engine::SignalBus> signalBus,
                                             std::shared_ptr<IPlayer> player,
                                             std::shared_ptr<IChestDataService> chestDataService,
                                             std::shared_ptr<ICardsDataService> cardsDataService,
                                             std::shared_ptr<UiSchemeInGame> uiSchemeInGame,
                                             std::shared_ptr<UiViewTutorialPresenter> tutorialPresenter)
    : StateController(TargetStateValue, std::move(stateChangeController)),
      signalBus_(std::move(signalBus)),
      player_(std::move(player)),
      chestDataService_(std::move(chestDataService)),
      cardsDataService_(std::move(cardsDataService)),
      uiSchemeInGame_(std::move(uiSchemeInGame)),
      tutorialPresenter_(std::move(tutorialPresenter))
{
    // The checks read the members because the parameters were moved from in the initializer list.
    // The signal bus, the scheme and the tutorial presenter are not checked here: they may be null
    // and are tested where they are used.
    if (!player_) throw Engine::ArgumentNullException("player");
    if (!chestDataService_) throw Engine::ArgumentNullException("chestDataService");
    if (!cardsDataService_) throw Engine::ArgumentNullException("cardsDataService");
}

// Must run before OnEnter, which uses the hub services without a null check. The same holds
// inside: eventsService_ has to be set before the subscriptions below.
void InGameStateController::Init()
{
    if (uiSchemeInGame_) uiSchemeInGame_->Hide(false);
    auto& hub = Services::ServicesHub::Instance();
    heroesGroup_ = hub.HeroesGroupService();
    levelService_ = hub.LevelService();
    enemyService_ = hub.EnemyService();
    eventsService_ = hub.EventsService();

    // For the scene's whole life: the level events only come while a battle runs.
    auto& level = eventsService_->LevelEvents();
    // The flag is set before CompleteLevel, so an event raised while the level is being settled
    // already finds the battle over. Null data ends the battle but settles nothing. These handlers
    // capture this, which is why each subscription is tied to Disposable.
    Engine::AddTo(level.LevelFinished()->Subscribe([this](const std::shared_ptr<Level::LevelCompleteData>& data) {
        levelOver_ = true;
        if (data) CompleteLevel(*data);
    }),
                  Disposable);
    // Without this reset the flag from one level's end would keep blocking the spell offer in
    // every later battle.
    Engine::AddTo(level.LevelStarted()->Subscribe([this](Level::LevelController*) { levelOver_ = false; }), Disposable);
    Engine::AddTo(level.OnManaLimitReached()->Subscribe([this] {
        if (levelOver_) return;
        eventsService_->LevelEvents().ShowCardsPopup(Ui::CardPopupType::Spells);
    }),
                  Disposable);
    Engine::AddTo(level.RoomChanged()->Subscribe([this](Level::LevelController* controller) { RoomChanged(controller); }),
                  Disposable);
    Engine::AddTo(level.RoomFinished()->Subscribe([this](Level::LevelController* controller) { CompleteRoom(controller); }),
                  Disposable);
    Engine::AddTo(level.OnShowCardsPopup()->Subscribe([this](Ui::CardPopupType type) { ShowCardsPopup(type); }),
                  Disposable);
}

// Without a scheme the request is dropped. With one, the card choice presenter is used unchecked,
// so the scheme has to hold it.
void InGameStateController::ShowCardsPopup(Ui::CardPopupType type)
{
    // One offer at a time: a request while one is shown keeps the shown one and its kind.
    if (uiSchemeInGame_) uiSchemeInGame_->GetPresenter<Ui::UiViewsIngameCardSelectPresenter>()->ShowOffer(type);
}

// Reads live indexes, so the answer changes as soon as the level service moves on. After a won
// first location that service already stands at 1 and this returns false, which is why
// SendLevelEndAnalytics tests the finished index instead.
bool InGameStateController::IsTutorialActive() const
{
    return levelService_ && levelService_->CurrentLevel() == 0 && player_->CurrentChapter() == 0;
}

// The chapter comes from the player, while the level counted in is the level service's own current
// one. SendLevelEndAnalytics relies on that when it subtracts the current level again after a win.
int InGameStateController::AbsoluteLevel() const
{
    return levelService_ ? levelService_->GetAbsoluteLevelForChapter(player_->CurrentChapter()) : 0;
}

// No controller counts as room 0, so RoomChanged then acts as for a first room and CompleteRoom
// stores room 1.
int InGameStateController::RoomIndex(Level::LevelController* levelController) const
{
    return levelController ? levelController->CurrentRoomIndex() : 0;
}

namespace {

// Drops the event when there is no events service. The level is the absolute number across
// chapters; subLevel is the room, or 0 for events about a whole level.
void Send(const std::shared_ptr<Services::Events::IEventsService>& events, CommonEventType type, int level,
          LevelResult result, int subLevel)
{
    if (events) events->AnalyticsEvent().SendCommonEvent(CommonEventData::Create(type, level, result, subLevel));
}

} // namespace

// tutorialBattle_ is settled before StartLevel because the first room starts with the level and
// RoomChanged reads the flag then. It keeps that value until the next entry, even if the tutorial
// ends during the battle.
void InGameStateController::OnEnter()
{
    // The gameplay tutorial's battle hands out its squads itself, one by one.
    tutorialBattle_ = tutorialPresenter_ && tutorialPresenter_->IsGameplayTutorialActive();
    // Passed on every entry, false included, so the mode of a tutorial battle does not carry over
    // into the next one.
    heroesGroup_->SetGrowsByPicks(tutorialBattle_);
    levelService_->StartLevel();
    enemyService_->Initialize();
    if (auto sounds = Sounds()) sounds->PlayMusic(MusicGameplay);
    if (!IsTutorialActive()) Send(eventsService_, CommonEventType::LevelStart, AbsoluteLevel(), LevelResult::Complete, 0);
}

// A level's end does not come here by itself: it only opens the result window, and the battle
// stays up until the state changes. The subscriptions made in Init are kept, so the state can be
// entered again.
void InGameStateController::OnExit()
{
    if (auto sounds = Sounds()) sounds->StopMusic();
    heroesGroup_->Dispose(false);
    enemyService_->Dispose();
    levelService_->DisposeActiveLevel();
    Services::SceneObjectPool::DeactivateActivePools();
    if (uiSchemeInGame_) uiSchemeInGame_->Hide(false);
}

// Decides what a new room offers first. With progressiveGroupSize on, room 0 asks for a hero
// choice, and room 2 does so only while showHeroCardInSpellsPopup is off. With it off, or without
// group data, no room asks for heroes and room 0 shows the HUD at once.
void InGameStateController::RoomChanged(Level::LevelController* levelController)
{
    const int room = RoomIndex(levelController);
    auto group = Data::DataHub::Instance().HeroesGroup();
    bool firstRoomTaken = false;
    // The order of the tests matters: the last call starts the joystick step, so it may run only
    // for the first room of a tutorial battle. tutorialBattle_ also guarantees that the presenter
    // is not null. If the step does not start, the room falls through to the normal hero choice.
    if (room == 0 && tutorialBattle_ && tutorialPresenter_->TryStartMoveJoystickTutorial()) {
        // The tutorial's joystick step takes the first room's place of the hero choice; its
        // later steps force their own offers.
        firstRoomTaken = true;
    } else if (group && group->progressiveGroupSize) {
        bool offerHeroes = true;
        if (room == 0) {
            firstRoomTaken = true;
        } else if (group->showHeroCardInSpellsPopup) {
            // Hero cards are then offered inside the spell choice.
            offerHeroes = false;
        }
        // Requested through the level events, like the spell offer on full mana, and not by
        // calling ShowCardsPopup of this class.
        if (offerHeroes) eventsService_->LevelEvents().ShowCardsPopup(Ui::CardPopupType::Heroes);
    }
    // The hero choice (after its pick) and the tutorial's joystick step bring the HUD up;
    // a battle that starts with neither would have no joystick and no pause button.
    if (room == 0 && !firstRoomTaken && uiSchemeInGame_)
        uiSchemeInGame_->ShowPresenter<Ui::UiViewsIngameMainPresenter>(false);
    if (!IsTutorialActive()) Send(eventsService_, CommonEventType::SubLevelStart, AbsoluteLevel(), LevelResult::Complete, room);
}

void InGameStateController::CompleteRoom(Level::LevelController* levelController)
{
    const int room = RoomIndex(levelController);
    if (!IsTutorialActive())
        Send(eventsService_, CommonEventType::SubLevelFinish, AbsoluteLevel(), LevelResult::Complete, room);
    // Clearing room 2 stores 3. The tutorial location skips only the analytics, not this step or
    // the save, and the save has to follow the store to contain the new room.
    player_->SetCurrentRoom(room + 1);
    if (signalBus_) signalBus_->Fire(SignalSaveGame{});
}

// Analytics and rewards both read the player's chapter and level, which MoveProgress overwrites;
// run earlier, it would make them use the next location. The save comes last so that it holds
// rewards and progress together. A defeat leaves the level as it is, so the same location is
// played again.
void InGameStateController::CompleteLevel(const Level::LevelCompleteData& data)
{
    CustomDebug::Log("[InGameStateController] CompleteLevel " + data.ToString());
    SendLevelEndAnalytics(data);
    GrantRewards(data);
    if (data.IsWin) MoveProgress(data);
    if (signalBus_) signalBus_->Fire(SignalSaveGame{});
}

void InGameStateController::SendLevelEndAnalytics(const Level::LevelCompleteData& data)
{
    // Only the won first location of the first chapter is the tutorial's: a defeat there
    // is reported like any other.
    if (data.IsWin && data.Index == 0 && player_->CurrentChapter() == 0) return;
    const int absolute = AbsoluteLevel();
    if (data.IsWin) {
        // The level service has moved on past the won location, except at the end of its
        // list, where it stays: the won location is the finished index counted from the
        // chapter's start.
        const int current = levelService_ ? levelService_->CurrentLevel() : 0;
        // Say the absolute level was 11 at index 2. If the service moved on to 3, absolute is 12
        // and 12 - 3 + 2 gives 11; if it stayed at 2, 11 - 2 + 2 gives 11 as well.
        Send(eventsService_, CommonEventType::LevelFinish, absolute - current + data.Index, LevelResult::Complete, 0);
        return;
    }
    // CompleteRoom reports only cleared rooms, so the room the battle was lost in is closed here,
    // before the level itself. The absolute number needs no correction, as the level service moves
    // on only after a win.
    const int room = RoomIndex(levelService_ ? levelService_->ActiveLevelController() : nullptr);
    Send(eventsService_, CommonEventType::SubLevelFinish, absolute, LevelResult::Fail, room);
    Send(eventsService_, CommonEventType::LevelFinish, absolute, LevelResult::Fail, 0);
}

// Uses the player's level, not the level service's, which after a win may already name the next
// location. Missing chapter data, an index out of range and an empty entry all end in the same
// logged error and a null result.
Data::LocationPtr InGameStateController::PlayedLocation() const
{
    const int chapter = player_->CurrentChapter();
    const int level = player_->CurrentLevel();
    auto chapters = Data::DataHub::Instance().Chapter();
    const auto* list = chapters ? &chapters->GetAdventureLocations() : nullptr;
    Data::LocationPtr location;
    // The sign is tested before the cast, since -1 as std::size_t would become a huge index. In a
    // chapter of five locations, levels 0 to 4 pass and 5 is refused.
    if (list && chapter >= 0 && chapter < static_cast<int>(list->size())) {
        const auto& locations = (*list)[static_cast<std::size_t>(chapter)];
        if (locations && level >= 0 && level < static_cast<int>(locations->Locations().size()))
            location = locations->Locations()[static_cast<std::size_t>(level)];
    }
    if (!location)
        CustomDebug::LogError("[InGameStateController] The finished level's " + LocationText(chapter, level) +
                              " names no location of the content: no reward is granted");
    return location;
}

void InGameStateController::GrantRewards(const Level::LevelCompleteData& data)
{
    // Emptied first, so a level end without a readable location shows an empty window and not the
    // rewards of the level before.
    lastRewards_ = {};
    if (Data::LocationPtr location = PlayedLocation()) {
        const std::string where = "[InGameStateController] Location '" + location->Name() + "' (" +
                                  LocationText(player_->CurrentChapter(), player_->CurrentLevel()) + "): ";
        const auto& currencies = data.IsWin ? location->GetRewardsWin() : location->GetRewardsLose();
        const auto& chests = data.IsWin ? location->GetRewardsChestsWin() : location->GetRewardsChestsLose();
        const auto& squads = data.IsWin ? location->GetRewardsSquadWin() : location->GetRewardsSquadLose();

        // Every list is checked before anything is granted.
        LevelRewards& granted = lastRewards_;
        // granted refers to lastRewards_, so what is pushed here is also what the result window
        // lists.
        for (const Data::CurrencyVo& reward : currencies) {
            if (reward.Type == Data::ECurrencyType::Soft || reward.Type == Data::ECurrencyType::Hard) {
                granted.currencies.push_back(reward);
                continue;
            }
            CustomDebug::LogError(where + "the currency reward of type " + std::to_string(static_cast<int>(reward.Type)) +
                                  " is neither soft nor hard: skipped");
        }
        // Chests wait in a list of their own because a known kind is not yet a granted one: the
        // free slots decide below. Currencies and squads are recorded as soon as they pass their
        // check.
        std::vector<Data::ChestsTypeItem> knownChests;
        for (const Data::ChestsTypeItem& chest : chests) {
            if (chestDataService_->GetChestInfo(chest.rewardChest)) {
                knownChests.push_back(chest);
                continue;
            }
            CustomDebug::LogError(where + "the reward chest '" + chest.rewardChest + "' is no chest kind: skipped");
        }
        for (const Data::SquadsTypeItem& squad : squads) {
            if (cardsDataService_->IsHeroCard(squad.squadType)) {
                granted.squads.push_back(squad);
                continue;
            }
            CustomDebug::LogError(where + "the reward squad '" + squad.squadType + "' is no squad card: skipped");
        }

        player_->ApplyRewards(granted.currencies);
        // As many chests, in list order, as there are free slots; the rest are dropped.
        for (const Data::ChestsTypeItem& chest : knownChests) {
            // Asked again before each chest, since the one just added may have taken the last
            // slot. With three known chests and one free slot, the first is added and listed, and
            // the other two appear nowhere.
            if (!chestDataService_->CanAddChest()) break;
            chestDataService_->AddChest(chest.rewardChest);
            granted.chests.push_back(chest);
        }
        for (const Data::SquadsTypeItem& squad : granted.squads) cardsDataService_->AddNewCard(squad.squadType, true);
    }
    // Outside the location check, so the player gets a window even when nothing could be granted.
    OpenResultWindow(data.IsWin);
}

// Reads lastRewards_, so it has to run after the grants are complete. The sound does not depend on
// the scheme and plays without any screens too.
void InGameStateController::OpenResultWindow(bool isWin)
{
    if (uiSchemeInGame_) {
        uiSchemeInGame_->HidePresenter<Ui::UiViewsIngameMainPresenter>(false);
        const LevelRewards& r = lastRewards_;
        if (isWin)
            uiSchemeInGame_->GetPresenter<Ui::UiViewsIngameResultWinPresenter>()->Open(r.currencies, r.chests, r.squads);
        else
            uiSchemeInGame_->GetPresenter<Ui::UiViewsIngameResultLosePresenter>()->Open(r.currencies, r.chests, r.squads);
    }
    if (auto sounds = Sounds()) sounds->PlaySound(isWin ? SoundWin : SoundLose, Engine::Vector3::zero);
}

// Works from the finished index. In a chapter of five locations, winning index 2 stores level 3
// and stops there; winning index 4 stores 5, which completes the chapter and leads to level 0 of
// the next.
void InGameStateController::MoveProgress(const Level::LevelCompleteData& data)
{
    player_->SetCurrentLevel(data.Index + 1);
    auto chapters = Data::DataHub::Instance().Chapter();
    const int chapter = player_->CurrentChapter();
    const int count = chapters ? static_cast<int>(chapters->GetAdventureLocations().size()) : 0;
    // A chapter the content lacks has no location left to play: it counts as complete.
    const bool known = chapter >= 0 && chapter < count;
    // chapters cannot be null when known is true, because the count is 0 without it.
    if (known && !chapters->IsLocationsInChapterComplete(chapter, player_->CurrentLevel())) return;

    CustomDebug::LogFormat("Chapter complete {0}", chapter);
    player_->SetCurrentChapter(chapter + 1);
    player_->SetCurrentLevel(0);
    levelService_->SetCurrentLevel(0);
    if (chapters && chapters->HasNextChapter(chapter + 1)) return;

    CustomDebug::Log("Game over! Completed all chapters! repeat last level!!!");
    // Takes back all three values written above. After winning index 4 of the last chapter, 2, the
    // player stands briefly at chapter 3, level 0 and returns to chapter 2, level 4. The level
    // service has to be set back as well, or it would disagree with the player. Missing chapter
    // data ends here too.
    player_->SetCurrentLevel(data.Index);
    player_->SetCurrentChapter(chapter);
    levelService_->SetCurrentLevel(data.Index);
}

} // namespace Brimrock::Flow

// Default arguments are not part of a constructor's signature, so the form without scheme and
// tutorial presenter is registered separately. It fits a scene without the UI canvas, where
// MainSceneUiInstaller binds neither. The type lists must follow the constructor's parameter
// order.
BRIM_TYPE(Brimrock::Flow::InGameStateController, "Brimrock.Flow",
          .Base<Brimrock::Flow::StateController>()
              .Ctor<std::shared_ptr<Brimrock::Flow::IStateChangeController>, std::shared_ptr<Engine::SignalBus>,
                    std::shared_ptr<Brimrock::Flow::IPlayer>, std::shared_ptr<Brimrock::Flow::IChestDataService>,
                    std::shared_ptr<Brimrock::Flow::ICardsDataService>, std::shared_ptr<Brimrock::Flow::UiSchemeInGame>,
                    std::shared_ptr<Brimrock::Flow::UiViewTutorialPresenter>>()
              .Ctor<std::shared_ptr<Brimrock::Flow::IStateChangeController>, std::shared_ptr<Engine::SignalBus>,
                    std::shared_ptr<Brimrock::Flow::IPlayer>, std::shared_ptr<Brimrock::Flow::IChestDataService>,
                    std::shared_ptr<Brimrock::Flow::ICardsDataService>>())
