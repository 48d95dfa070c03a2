/*
 * Takes a level object from preload through finish to disposal, and keeps the saved level index
 * inside the location list. The handle to the live level controller decides what happens:
 * StartLevel preloads and PrepareCurrentLevel works ahead only while it is empty. Finishing
 * publishes the result but leaves the level object standing, so the next preload disposes it and
 * reopens the finish guard.
 */
#include "game/level/LevelService.h"

#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/threading/MainThread.h"
#include "framework/common/CustomDebug.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/AssetServices.h"
#include "game/level/LevelCompleteData.h"
#include "game/level/LevelController.h"
#include "game/level/RoomsManager.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Level {

using Data::LocationsData;

namespace {

int LocationCount()
{
    auto locations = Data::DataHub::Instance().Locations();
    return locations ? static_cast<int>(locations->Locations().size()) : 0;
}

// Into 0 .. count - 1; a list without locations leaves the value as it is.
int ClampToLocations(int value)
{
    const int count = LocationCount();
    // std::clamp needs its upper bound not below its lower one, so a count of 0 must bypass it.
    // With 10 locations, 12 becomes 9 and -1 becomes 0.
    return count > 0 ? std::clamp(value, 0, count - 1) : value;
}

// The scene's game root, or no parent when the scene has no references.
Engine::Transform* GameRoot()
{
    auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>();
    return refs ? refs->gameRoot.Get() : nullptr;
}

} // namespace

LevelService::LevelService(std::shared_ptr<IAssetServices> assetServices,
                           std::shared_ptr<Services::Events::IEventsService> eventsService,
                           std::shared_ptr<Character::IHeroesGroupService> heroesGroupService)
    : assetServices_(std::move(assetServices)), eventsService_(std::move(eventsService)),
      heroesGroupService_(std::move(heroesGroupService))
{
}

int LevelService::CurrentLevel() const
{
    return ClampToLocations(Corvel::CustomPlayerPrefs::GetInt(LocationsData::CurrentLevelKey, 0));
}

void LevelService::SetCurrentLevel(int value)
{
    Corvel::CustomPlayerPrefs::SetInt(LocationsData::CurrentLevelKey, ClampToLocations(value));
}

// Adds the current level to the location count the chapter record gives for chapterIndex - 1. For
// chapter 2, a count of 7 and current level 3 give 10; without a chapter record the count is 0.
int LevelService::GetAbsoluteLevelForChapter(int chapterIndex)
{
    if (chapterIndex == 0) return CurrentLevel();
    auto chapter = Data::DataHub::Instance().Chapter();
    const int before = chapter ? chapter->GetLocationCountInPreviousChapters(chapterIndex - 1) : 0;
    return before + CurrentLevel();
}

LevelController* LevelService::ActiveLevelController() const { return activeLevelController_.Get(); }

void LevelService::PreloadCurrentLevel()
{
    DisposeActiveLevel();
    // Cleared before the template is copied, so a finish raised during creation counts for the new
    // level instead of being ignored as a repeat.
    levelFinished_ = false;
    // The floating messages listen from construction; the squad asks for them as soon as
    // it spawns, so the service must exist before the level does.
    Services::ServicesHub::Instance().MessageService();
    LevelController* controller =
        assetServices_->Level().InstantiateLevel(LocationsData::LevelTemplatePath, GameRoot());
    // Set before the event and the squad's spawn, so both find the new level; inside the
    // instantiate call ActiveLevelController() still returns null.
    activeLevelController_ = controller;
    eventsService_->LevelEvents().StartLevel(controller);
    if (heroesGroupService_) heroesGroupService_->Spawn();
}

void LevelService::PrepareCurrentLevel()
{
    if (ActiveLevelController()) return;
    auto& data = Data::DataHub::Instance();
    // The location and test map LevelController::Awake will take.
    Data::LocationPtr location;
    // The chapter's location wins over the hub's own list. The choice must match Awake's, because
    // the rooms manager drops prepared bakes whose location name, theme or test map differs.
    if (auto chapter = data.Chapter())
        if (auto chapterLocations = chapter->GetCurrentChapterLocations(); chapterLocations && !chapterLocations->Locations().empty())
            location = chapterLocations->CurrentLocation();
    auto locations = data.Locations();
    if (!location && locations && !locations->Locations().empty()) location = locations->CurrentLocation();
    if (auto* surface = Engine::Resources::Load<Engine::NavMeshSurface>(LocationsData::LevelTemplatePath))
        RoomsManager::PrepareFirstRoom(location, locations ? locations->TestMap() : std::string(), *surface);
    // The squad's templates on the next frame: one frame need not carry both.
    std::weak_ptr<Character::IHeroesGroupService> squad = heroesGroupService_;
    // Weak references keep the posted call from prolonging the life of either service.
    std::weak_ptr<Engine::Object> self = weak_from_this();
    Engine::MainThread::Post([squad, self] {
        auto service = std::dynamic_pointer_cast<LevelService>(self.lock());
        auto heroes = squad.lock();
        // A level may have been created since the post; its preload has then already spawned the
        // squad.
        if (service && heroes && !service->ActiveLevelController()) heroes->PreloadAssets();
    });
}

void LevelService::StartLevel()
{
    if (!ActiveLevelController()) PreloadCurrentLevel();
}

void LevelService::FinishLevel(bool isWin)
{
    if (levelFinished_) {
        Corvel::CustomDebug::Log(std::string("[LevelService] FinishLevel(") + (isWin ? "true" : "false") +
                                 ") ignored: the level has already finished");
        return;
    }
    // Set before the event is published, so a listener that calls FinishLevel again is stopped by
    // the guard above.
    levelFinished_ = true;

    // Stays -1 when there are no locations or the current one is not in the list.
    int index = -1;
    if (auto locations = Data::DataHub::Instance().Locations(); locations && !locations->Locations().empty()) {
        const auto& list = locations->Locations();
        const auto current = locations->CurrentLocation();
        const auto it = std::find(list.begin(), list.end(), current);
        if (it != list.end()) index = static_cast<int>(it - list.begin());
    }
    // The setter clamps: with 10 locations, a win at index 9 asks for 10 and stores 9, so the last
    // location stays current.
    if (isWin) SetCurrentLevel(CurrentLevel() + 1);
    eventsService_->LevelEvents().FinishLevel(std::make_shared<LevelCompleteData>(index, isWin));
}

void LevelService::DisposeActiveLevel()
{
    LevelController* controller = ActiveLevelController();
    if (!controller) return;
    if (auto* bullets = controller->BulletsOnLevelController()) bullets->ClearAll();
    // The object goes at the end of the frame; its finish call must not fire before that.
    controller->CancelPendingFinish();
    Engine::Destroy(controller->GetGameObject());
    // Destruction is deferred, so the handle is emptied now; a StartLevel in the same frame then
    // builds a new level.
    activeLevelController_.Reset();
}

} // namespace Brimrock::Level
