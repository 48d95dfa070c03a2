#include "game/level/LevelController.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/Tweens.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/level/ILevelService.h"
#include "game/level/internal/HubAccess.h"
#include "game/level/objects/LevelMarkers.h"
#include "game/services/data/DataHub.h"
#include "game/services/fps/FpsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Level {

using Services::Events::ListenerId;

namespace {

// The frame-rate report names the room it was measured in; it cannot see this class.
const bool RoomIndexReaderInstalled = [] {
    Services::Fps::FpsService::SetRoomIndexReader(
        [](const LevelController* controller) { return controller ? controller->CurrentRoomIndex() : 0; });
    return true;
}();

// A combat controller by its registered name; nothing when the program does not link it.
template <class I>
std::shared_ptr<I> CreateNamed(const char* name, const std::vector<Engine::ObjectPtr>& arguments)
{
    const Engine::TypeId type = Engine::TypeRegistry::FindByFullName(name);
    if (!type) return nullptr;
    for (const Engine::ConstructorInfo& ctor : type->Constructors()) {
        if (ctor.parameterTypes.size() != arguments.size()) continue;
        bool fits = true;
        for (std::size_t i = 0; i < arguments.size() && fits; ++i)
            fits = arguments[i] && arguments[i]->GetType()->IsAssignableTo(ctor.parameterTypes[i]);
        if (fits) return std::dynamic_pointer_cast<I>(ctor.invoke(arguments));
    }
    return nullptr;
}

// The chapter record's selected location; before a chapter is selected, chapter 0's
// table, which is the hub's own location list.
Data::LocationPtr ChapterLocation()
{
    auto& hub = Data::DataHub::Instance();
    Data::LocationsDataPtr locations;
    if (auto chapter = hub.Chapter()) locations = chapter->GetCurrentChapterLocations();
    if (!locations) locations = hub.Locations();
    if (!locations || locations->Locations().empty()) return nullptr;
    return locations->CurrentLocation();
}

template <class Marker>
Engine::Vector3 MarkerPoint(const Engine::GameObject* levelObject)
{
    if (!levelObject) return Engine::Vector3::zero;
    const Marker* marker = levelObject->GetComponentInChildren<Marker>();
    return marker ? marker->GetTransform()->Position() : Engine::Vector3::zero;
}

} // namespace

Engine::Vector3 LevelController::LevelEnterPoint() const { return MarkerPoint<LevelEnter>(GetGameObject()); }
Engine::Vector3 LevelController::LevelExitPoint() const { return MarkerPoint<LevelExit>(GetGameObject()); }

void LevelController::Awake()
{
    auto& data = Data::DataHub::Instance();
    eventsService_ = Services::ServicesHub::Instance().EventsService();
    activeLocation_ = ChapterLocation();
    roomsManager_ = std::make_unique<Level::RoomsManager>(eventsService_, activeLocation_, this,
                                                          GetComponent<Engine::NavMeshSurface>());
    auto locations = data.Locations();
    roomsManager_->InstantiateRoom(locations ? locations->TestMap() : std::string());

    bulletsController_ = CreateNamed<ILevelBulletsController>(ILevelBulletsController::ImplementationName, {});
    progressionController_ = std::make_unique<Level::ProgressionController>();
    ultimateController_ = CreateNamed<ILevelSpellsController>(ILevelSpellsController::ImplementationName, {data.Spell()});

    if (auto ua = internal::TryUaService())
        Engine::AddTo(ua->Gameplay().OnMapChanged()->Subscribe([this](const std::string& path) { Gameplay_OnUpdated(path); }),
                      this);
    // Subscribed now, before the squad exists, so the controller hears the last gates first.
    Engine::AddTo(eventsService_->LevelEvents().LastGatesEntered()->Subscribe([this] { LevelEvents_LastGatesEntered(); }),
                  this);
}

void LevelController::OnEnable()
{
    if (!eventsService_) return;
    // After the rooms manager's handler, which was added in its constructor.
    eventsService_->LevelEvents().OnArcEntered().Add(ListenerId::Of(this), [this] { LevelEvents_OnArcEntered(); });
    eventsService_->CharacterEvents().OnAllEnemiesKilled().Add(ListenerId::Of(this),
                                                               [this] { CharacterEvents_OnAllEnemiesKilled(); });
}

void LevelController::OnDisable()
{
    if (!eventsService_) return;
    eventsService_->LevelEvents().OnArcEntered().Remove(ListenerId::Of(this));
    eventsService_->CharacterEvents().OnAllEnemiesKilled().Remove(ListenerId::Of(this));
}

// The first room-changed comes one frame after the level-started event, so after the
// squad was spawned.
void LevelController::OnFirstFrame()
{
    IGizmoComponent::OnFirstFrame();
    StartLevel();
}

void LevelController::OnDestroy()
{
    if (bulletsController_) {
        bulletsController_->Deinitialize();
        bulletsController_.reset();
    }
    if (ultimateController_) {
        ultimateController_->Deinitialize();
        ultimateController_.reset();
    }
    if (roomsManager_) roomsManager_->Dispose();
    Engine::Tweens::Kill(GetTransform());
    CancelPendingFinish();
}

// A level finishes at most once, and never after it is gone.
void LevelController::CancelPendingFinish()
{
    finishCallStarted_ = true;
    if (!completeLevelTween_) return;
    completeLevelTween_->Kill();
    completeLevelTween_.reset();
}

void LevelController::FailForMissingContent(const std::string& what)
{
    // Every spawn of a wave may run into the same missing record: each is told once.
    if (std::find(missingContent_.begin(), missingContent_.end(), what) == missingContent_.end()) {
        missingContent_.push_back(what);
        Corvel::CustomDebug::LogError("[LevelController] " + what + ": the level cannot be played and ends as failed");
    }
    if (failedForMissingContent_) return;
    failedForMissingContent_ = true;
    CancelPendingFinish();
    Services::ServicesHub::Instance().LevelService()->FinishLevel(false);
}

void LevelController::StartLevel()
{
    isLevelCleared_ = false;
    eventsService_->LevelEvents().ChangeRoom(this);
    // A room without ground could never be cleared or left.
    if (roomsManager_ && !roomsManager_->Unbuildable().empty()) FailForMissingContent(roomsManager_->Unbuildable());
    // Without these no squad takes the field, and the room would wait for one to the end.
    auto& data = Data::DataHub::Instance();
    if (!data.HeroesGroup())
        FailForMissingContent(std::string("the hero-group record \"") + Data::DataPaths::HeroesGroup + "\" is missing");
    if (!data.Squads()) FailForMissingContent(std::string("the squads record \"") + Data::DataPaths::Squads + "\" is missing");
    if (!data.Heroes()) FailForMissingContent(std::string("the heroes record \"") + Data::DataPaths::Heroes + "\" is missing");
}

void LevelController::LevelEvents_LastGatesEntered()
{
    wasLvlFinished_ = true;
    // Exits after the last gates publish them again; the level is finished once.
    if (finishCallStarted_ || completeLevelTween_) return;
    finishCallStarted_ = true;
    auto timings = Data::DataHub::Instance().GameTimings();
    const float delay = timings ? timings->levelFinishDelay : 1.0f;
    completeLevelTween_ = Engine::Tweens::DelayedCall(delay, [this] {
                              completeLevelTween_.reset();
                              Services::ServicesHub::Instance().LevelService()->FinishLevel(true);
                          })
                              ->SetUpdate(true)
                              ->SetId(DelayCompleteTweenId);
}

void LevelController::CharacterEvents_OnAllEnemiesKilled()
{
    isLevelCleared_ = true;
    eventsService_->LevelEvents().FinishRoom(this);
}

void LevelController::LevelEvents_OnArcEntered()
{
    // After the last gates no room starts and nothing is unloaded.
    if (wasLvlFinished_) return;
    Engine::Resources::UnloadUnusedAssets();
    StartLevel();
}

void LevelController::Gameplay_OnUpdated(const std::string& mapPath)
{
    roomsManager_->InstantiateRoom(mapPath);
    StartLevel();
}

} // namespace Brimrock::Level

BRIM_COMPONENT(Brimrock::Level::LevelController, "Brimrock.Level", .Base<Brimrock::Services::DebugTools::IGizmoComponent>())
