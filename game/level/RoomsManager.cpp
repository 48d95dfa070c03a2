#include "game/level/RoomsManager.h"

#include "engine/content/Resources.h"
#include "engine/log/Debug.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavMeshPrebake.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/threading/MainThread.h"
#include "framework/common/Collections.h"
#include "framework/common/CustomDebug.h"
#include "framework/scheduling/Scheduler.h"
#include "game/level/LevelController.h"
#include "game/level/internal/HubAccess.h"
#include "game/level/objects/ExitArc.h"
#include "game/services/data/DataHub.h"

#include <algorithm>
#include <utility>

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

// A map read, predicted or baked ahead reports nothing: the build that reads it reports
// what is wrong with it.
struct QuietLog {
    bool logging = Engine::Debug::IsEnabled();
    QuietLog() { Engine::Debug::SetEnabled(false); }
    ~QuietLog() { Engine::Debug::SetEnabled(logging); }
};

// The first room's bakes started before its level exists, with what they were made for.
struct FirstRoomBakes {
    std::string location;
    std::string theme;
    std::string testMap;
    std::vector<std::shared_ptr<Engine::NavMeshPrebake>> bakes;
};

FirstRoomBakes& FirstRoom()
{
    static FirstRoomBakes prepared;
    return prepared;
}

// The maps a room number may draw, each once, in a fixed order; the default map when the
// location lists none.
std::vector<std::string> CandidateMaps(const Data::LocationPtr& location, int roomNumber)
{
    std::vector<std::string> paths = location->GetPreinstalledMaps(roomNumber);
    if (paths.empty()) paths.push_back(BlockyLevelData::DefaultMapPath);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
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
    if (currentRoomIndex_ == 0 && prebakes_.empty()) {
        // Taken once, whether they fit or not: a later level prepares its own.
        FirstRoomBakes prepared = std::exchange(FirstRoom(), FirstRoomBakes{});
        if (activeLocation_ && prepared.location == activeLocation_->Name() && prepared.theme == CurrentTheme() &&
            prepared.testMap == testMap)
            prebakes_ = std::move(prepared.bakes);
    }
    lastBakeSucceeded_ = blockyLevel_.BuildRoom(map, CurrentTheme(), levelObject, surface, prebakes_);
    lastBakePrepared_ = surface && surface->LastBakePrepared();
    prebakes_.clear();
    if (surface && surface->LastBakeOverBudget() && map->LoadedPath() != BlockyLevelData::DefaultMapPath) {
        // Geometry this large can only come from a broken map or block: the room is still
        // played, on the map that is known to work.
        Corvel::CustomDebug::LogWarning("[RoomsManager] The map \"" + map->LoadedPath() + "\" of " + room +
                                        " is beyond the navigation bake's work budget; the default map is built");
        mapFallbackReason_ = "is beyond the navigation bake's work budget";
        map = BlockyLevelData::LoadRoom(BlockyLevelData::DefaultMapPath);
        lastBakeSucceeded_ = blockyLevel_.BuildRoom(map, CurrentTheme(), levelObject, surface);
    }
    if (surface && !lastBakeSucceeded_ && map->LoadedPath() != BlockyLevelData::DefaultMapPath) {
        // No floor, or every tile piled in one cell: nothing to walk or spawn on, so the room
        // could never be cleared. It is played on the map that is known to work.
        Corvel::CustomDebug::LogWarning("[RoomsManager] The map \"" + map->LoadedPath() + "\" of " + room +
                                        " has no walkable ground (its navigation mesh is empty); the default map is built");
        mapFallbackReason_ = "has no walkable ground";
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
    // Not even the default map could be read: the room has nothing to stand on. Or the room
    // fell back to the default map and that cannot be walked either (its blocks, from the
    // same theme, are what is broken): waiting for a clear would wait for the frame cap.
    const std::string defaultMap = std::string("the default map \"") + BlockyLevelData::DefaultMapPath + "\"";
    const std::string maps = path.empty() || path == BlockyLevelData::DefaultMapPath
                                 ? defaultMap
                                 : "the room map \"" + path + "\" and " + defaultMap;
    unbuildable_.clear();
    if (!map->GetGridCache())
        unbuildable_ = maps + " cannot be built";
    else if (surface && map->LoadedPath() == BlockyLevelData::DefaultMapPath && !mapFallbackReason_.empty() &&
             (surface->LastBakeOverBudget() || !lastBakeSucceeded_))
        unbuildable_ = maps + " cannot be played: " +
                       (surface->LastBakeOverBudget() ? "the default map too is beyond the navigation bake's work budget"
                                                      : "the default map's navigation mesh is empty");
    if (unbuildable_.empty() && map->GetGridCache()) unbuildable_ = MissingExit();
    blockyLevelData_ = std::move(map);
    // Next frame: the prediction costs a map read, this frame has done enough.
    std::weak_ptr<char> alive = alive_;
    Engine::MainThread::Post([this, alive] {
        if (alive.lock()) PrebakeNextRoom();
    });
}

std::string RoomsManager::MissingExit() const
{
    // Without an arc and its trigger box the squad can never leave the room: it would wait
    // for the frame cap.
    if (Engine::Transform* container = blockyLevel_.Container())
        for (ExitArc* arc : container->GetGameObject()->GetComponentsInChildren<ExitArc>(true))
            if (arc->GetComponent<Engine::BoxCollider>()) return {};
    const std::string theme = CurrentTheme();
    auto catalogue = Data::DataHub::Instance().BlocksInfo();
    const Data::BlockyAssetsPaths* assets = catalogue ? catalogue->GetContentPaths(theme) : nullptr;
    const std::string exitBlock = BlockyLevelData::ExitBlockId;
    if (!assets || !assets->blocks.ContainsKey(exitBlock) || assets->blocks.At(exitBlock).empty())
        return std::string("the block catalogue \"") + Data::DataPaths::BlocksInfo + "\" lists no asset for the \"" +
               exitBlock + "\" block of the theme \"" + theme + "\"";
    std::string paths;
    for (const std::string& path : assets->blocks.At(exitBlock)) paths += (paths.empty() ? "\"" : ", \"") + path + "\"";
    return "the exit block " + paths + " of the theme \"" + theme + "\" makes no exit arc with a trigger box";
}

void RoomsManager::PrebakeNextRoom()
{
    prebakes_.clear();
    Engine::NavMeshSurface* surface = navMeshSurface_.Get();
    const int next = currentRoomIndex_ + 1;
    if (disposed_ || !surface || !activeLocation_ || next > activeLocation_->LevelsCount() - 1) return;
    QuietLog quiet;
    const std::string theme = CurrentTheme();
    for (const std::string& path : CandidateMaps(activeLocation_, next + 1)) {
        Engine::NavMeshGeometry geometry = surface->NewGeometry();
        if (blockyLevel_.PredictRoomGeometry(BlockyLevelData::LoadRoom(path), theme, geometry))
            prebakes_.push_back(Engine::NavMeshPrebake::Start(std::move(geometry), *surface));
    }
}

void RoomsManager::PrepareFirstRoom(const Data::LocationPtr& location, const std::string& testMap,
                                    const Engine::NavMeshSurface& templateSurface)
{
    FirstRoomBakes prepared;
    FirstRoom() = FirstRoomBakes{};
    if (!location || location->LevelsCount() < 1) return;
    prepared.location = location->Name();
    prepared.theme = CurrentTheme();
    prepared.testMap = testMap;
    const std::vector<std::string> paths = testMap.empty() ? CandidateMaps(location, 1) : std::vector<std::string>{testMap};
    for (const std::string& path : paths) {
        BlockyLevelDataPtr map;
        {
            QuietLog quiet;
            map = BlockyLevelData::LoadRoom(path);
        }
        // Not quiet: the prediction is the first to load the room's block templates, and a
        // template warns of its faults once, when it loads.
        Engine::NavMeshGeometry geometry = templateSurface.NewGeometry();
        if (BlockyLevel::PredictFirstRoomGeometry(std::move(map), prepared.theme, geometry))
            prepared.bakes.push_back(Engine::NavMeshPrebake::Start(std::move(geometry), templateSurface));
    }
    FirstRoom() = std::move(prepared);
}

const std::vector<std::shared_ptr<Engine::NavMeshPrebake>>& RoomsManager::PreparedFirstRoom() { return FirstRoom().bakes; }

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
    prebakes_.clear();
    blockyLevel_.Dispose();
    if (auto* scheduler = Corvel::Scheduling::Scheduler::InstanceIfExist())
        scheduler->UnscheduleAllMethodForTarget(Corvel::Scheduling::SchedulerTarget::Identity(this));
    eventsService_->LevelEvents().OnArcEntered().Remove(Services::Events::ListenerId::Of(this));
}

} // namespace Brimrock::Level
