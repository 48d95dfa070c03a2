#include "game/level/RoomsManager.h"

#include "engine/content/Resources.h"
#include "engine/nav/NavMeshSurface.h"
#include "framework/common/Collections.h"
#include "framework/common/CustomDebug.h"
#include "framework/scheduling/Scheduler.h"
#include "game/level/LevelController.h"
#include "game/level/internal/HubAccess.h"
#include "game/services/data/DataHub.h"

namespace Brimrock::Level {

namespace {

BlockyLevel::VisibilitySwitch OceanHiddenSwitch()
{
    auto ua = internal::TryUaService();
    if (!ua) return nullptr;
    return ua->Camera().BackColorEnabled();
}

// The theme comes from the data hub's own location list, not from the chapter's.
std::string CurrentTheme()
{
    auto locations = Data::DataHub::Instance().Locations();
    if (!locations || locations->Locations().empty()) return {};
    auto location = locations->CurrentLocation();
    return location ? location->Theme() : std::string();
}

} // namespace

RoomsManager::RoomsManager(std::shared_ptr<Services::Events::IEventsService> eventsService,
                           Data::LocationPtr activeLocation, LevelController* levelController,
                           Engine::NavMeshSurface* navMeshSurface)
    : eventsService_(std::move(eventsService)), navMeshSurface_(navMeshSurface),
      activeLocation_(std::move(activeLocation)), levelController_(levelController), blockyLevel_(OceanHiddenSwitch())
{
    eventsService_->LevelEvents().OnArcEntered().Add(Services::Events::ListenerId::Of(this), [this] { GoToNextRoom(); });
}

RoomsManager::~RoomsManager() { Dispose(); }

std::string RoomsManager::ChooseMapPath(const std::string& testMap) const
{
    if (!testMap.empty()) return testMap;
    if (!activeLocation_) return {};
    const std::vector<std::string> maps = activeLocation_->GetPreinstalledMaps(currentRoomIndex_ + 1);
    return maps.empty() ? std::string() : Corvel::ArrayExtension::RandomObject(maps);
}

BlockyLevelDataPtr RoomsManager::GetBlockyLevelData(const std::string& testMap) const
{
    const std::string path = ChooseMapPath(testMap);
    return path.empty() ? nullptr : BlockyLevelData::LoadRoom(path);
}

void RoomsManager::InstantiateRoom(const std::string& testMap)
{
    const std::string path = ChooseMapPath(testMap);
    const std::string room = "room " + std::to_string(currentRoomIndex_ + 1) + " of " +
                             (activeLocation_ ? activeLocation_->Name() : std::string("(no location)"));
    BlockyLevelDataPtr map = path.empty() ? nullptr : BlockyLevelData::LoadRoom(path);
    requestedMapPath_ = path;
    mapFallbackReason_ = map ? map->FallbackReason() : std::string();
    if (!map) {
        // The builder needs a map: an unlisted room number plays the default map, as a
        // map file that fails does.
        Corvel::CustomDebug::LogWarning("[RoomsManager] No map for " + room + ": the default map is built");
        mapFallbackReason_ = "no map is listed for the room";
        map = BlockyLevelData::LoadRoom(BlockyLevelData::DefaultMapPath);
    }
    LevelController* controller = levelController_.Get();
    Engine::GameObject* levelObject = controller ? controller->GetGameObject() : nullptr;
    Engine::NavMeshSurface* surface = navMeshSurface_.Get();
    lastBakeSucceeded_ = blockyLevel_.BuildRoom(map, CurrentTheme(), levelObject, surface);
    if (surface && surface->LastBakeOverBudget() && map->LoadedPath() != BlockyLevelData::DefaultMapPath) {
        // Geometry this large can only come from a broken map or block: the room is still
        // played, on the map that is known to work.
        Corvel::CustomDebug::LogWarning("[RoomsManager] The map \"" + map->LoadedPath() + "\" of " + room +
                                        " is beyond the navigation bake's work budget; the default map is built");
        mapFallbackReason_ = "is beyond the navigation bake's work budget";
        map = BlockyLevelData::LoadRoom(BlockyLevelData::DefaultMapPath);
        lastBakeSucceeded_ = blockyLevel_.BuildRoom(map, CurrentTheme(), levelObject, surface);
    }
    if (surface && lastBakeSucceeded_) {
        const float settingsCell = surface->EffectiveSettings()->cellSize;
        if (surface->LastBakeCellSize() > settingsCell * 1.0001f)
            Corvel::CustomDebug::LogWarning("[RoomsManager] The map \"" + map->LoadedPath() + "\" of " + room +
                                            " is so large that its navigation mesh was baked with cells of " +
                                            std::to_string(surface->LastBakeCellSize()) + " m instead of " +
                                            std::to_string(settingsCell) + " m");
    }
    currentMapPath_ = map->LoadedPath();
    // Not even the default map could be read: the room has nothing to stand on.
    const std::string defaultMap = std::string("the default map \"") + BlockyLevelData::DefaultMapPath + "\"";
    unbuildable_.clear();
    if (!map->GetGridCache())
        unbuildable_ = (path.empty() ? defaultMap : "the room map \"" + path + "\" and " + defaultMap) +
                       " cannot be built";
    blockyLevelData_ = std::move(map);
}

void RoomsManager::GoToNextRoom()
{
    currentRoomIndex_ += 1;
    const int levelsCount = activeLocation_ ? activeLocation_->LevelsCount() : 0;
    if (currentRoomIndex_ > levelsCount - 1) {
        eventsService_->LevelEvents().OnLastGatesEntered();
        return;
    }
    InstantiateRoom(std::string());
}

void RoomsManager::Dispose()
{
    if (disposed_) return;
    disposed_ = true;
    blockyLevel_.Dispose();
    if (auto* scheduler = Corvel::Scheduling::Scheduler::InstanceIfExist())
        scheduler->UnscheduleAllMethodForTarget(Corvel::Scheduling::SchedulerTarget::Identity(this));
    eventsService_->LevelEvents().OnArcEntered().Remove(Services::Events::ListenerId::Of(this));
}

} // namespace Brimrock::Level
