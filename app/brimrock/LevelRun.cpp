#include "app/brimrock/LevelRun.h"

#include "app/brimrock/SquadStandIn.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/tween/Tweens.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"

#include <cstdio>

namespace Brimrock {

namespace {

Level::LevelController* LiveLevel() { return Services::ServicesHub::Instance().LevelService()->ActiveLevelController(); }

// The scene's references; a scene without them gets them on its "Game Root" (made when missing).
Engine::Transform* EnsureGameRoot()
{
    if (auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>(); refs && refs->gameRoot)
        return refs->gameRoot.Get();
    Engine::GameObject* root = Engine::GameObject::Find("Game Root");
    if (!root) root = Engine::GameObject::Create("Game Root");
    auto* refs = root->GetOrAddComponent<Flow::GameSceneRefs>();
    refs->gameRoot = root->GetTransform();
    return root->GetTransform();
}

} // namespace

LevelRun::LevelRun(LevelRunOptions options) : options_(options) {}

LevelRun::~LevelRun()
{
    for (auto& subscription : subscriptions_) subscription->Dispose();
    if (clearCall_ && clearCall_->IsActive()) clearCall_->Kill();
}

void LevelRun::Start()
{
    if (started_) return;
    started_ = true;
    auto& hub = Services::ServicesHub::Instance();
    auto& data = Data::DataHub::Instance();
    auto events = hub.EventsService();
    auto levelService = hub.LevelService();

    // What the game flow does on entering a battle: the chapter, then the level.
    if (auto chapter = data.Chapter()) chapter->SetCurrentChapter(0);
    levelService->SetCurrentLevel(options_.level);
    result_.level = levelService->CurrentLevel();
    if (auto locations = data.Locations(); locations && !locations->Locations().empty())
        result_.locationName = locations->CurrentLocation()->Name();

    auto& level = events->LevelEvents();
    subscriptions_.push_back(level.LevelStarted()->Subscribe([this](Level::LevelController*) {
        result_.events.push_back("level-started");
        RecordBuiltRoom();
    }));
    subscriptions_.push_back(level.RoomChanged()->Subscribe([this](Level::LevelController* controller) {
        result_.events.push_back("room-changed " + std::to_string(controller->CurrentRoomIndex()));
        RecordBuiltRoom();
        OnRoomChanged();
    }));
    subscriptions_.push_back(level.RoomFinished()->Subscribe([this](Level::LevelController* controller) {
        result_.events.push_back("room-finished " + std::to_string(controller->CurrentRoomIndex()));
        if (!result_.rooms.empty()) result_.rooms.back().cleared = true;
    }));
    subscriptions_.push_back(level.LastGatesEntered()->Subscribe([this] { result_.events.push_back("last-gates"); }));
    subscriptions_.push_back(level.LevelFinished()->Subscribe([this](const std::shared_ptr<Level::LevelCompleteData>& done) {
        result_.events.push_back("level-finished");
        result_.finished = true;
        result_.index = done->Index;
        result_.isWin = done->IsWin;
        result_.completeText = done->ToString();
        if (auto* controller = LiveLevel()) {
            result_.stars = controller->ProgressionController()->GetProgress();
            result_.maxStars = controller->ProgressionController()->MaxStarsCount();
        }
        result_.currentLevelAfter = Services::ServicesHub::Instance().LevelService()->CurrentLevel();
    }));

    Engine::Transform* gameRoot = EnsureGameRoot();
    SquadStandIn::Create(gameRoot)->walkSpeed = options_.walkSpeed;
    levelService->StartLevel();
}

// Room 1 is recorded at the level start, every later room when it starts (it was built
// inside the exit that led to it).
void LevelRun::RecordBuiltRoom()
{
    Level::LevelController* controller = LiveLevel();
    if (!controller) return;
    const int index = controller->CurrentRoomIndex();
    if (!result_.rooms.empty() && result_.rooms.back().index == index) return;
    LevelRunRoom room;
    room.index = index;
    room.mapPath = controller->RoomsManager()->CurrentMapPath();
    room.baked = controller->RoomsManager()->LastBakeSucceeded();
    if (auto* surface = controller->GetComponent<Engine::NavMeshSurface>()) room.navPolygons = surface->PolygonCount();
    result_.rooms.push_back(room);
}

void LevelRun::OnRoomChanged()
{
    if (clearCall_ && clearCall_->IsActive()) clearCall_->Kill();
    if (options_.clearAfter < 0.0f) return;
    Engine::Handle<Level::LevelController> controller(LiveLevel());
    const int room = controller ? controller->CurrentRoomIndex() : -1;
    clearCall_ = Engine::Tweens::DelayedCall(options_.clearAfter, [controller, room] {
                     Level::LevelController* live = controller.Get();
                     if (!live || live->IsLevelCleared() || live->CurrentRoomIndex() != room) return;
                     Corvel::CustomDebug::Log("[LevelRun] Room " + std::to_string(room + 1) +
                                              " counts as cleared (developer switch)");
                     Services::ServicesHub::Instance().EventsService()->CharacterEvents().AllEnemiesKilled();
                 },
                 false);
}

std::string LevelRun::Summary() const
{
    const LevelRunResult& r = result_;
    int baked = 0;
    int cleared = 0;
    for (const auto& room : r.rooms) {
        baked += room.baked ? 1 : 0;
        cleared += room.cleared ? 1 : 0;
    }
    char line[512];
    if (!r.finished) {
        std::snprintf(line, sizeof line, "level %d '%s' did not finish: %zu rooms built (%d baked), %d cleared",
                      r.level, r.locationName.c_str(), r.rooms.size(), baked, cleared);
        return line;
    }
    std::snprintf(line, sizeof line,
                  "level %d '%s' finished: %s, stars %d of %d; %zu rooms built (%d baked), %d cleared; current level %d",
                  r.level, r.locationName.c_str(), r.completeText.c_str(), r.stars, r.maxStars, r.rooms.size(), baked,
                  cleared, r.currentLevelAfter);
    return line;
}

} // namespace Brimrock
