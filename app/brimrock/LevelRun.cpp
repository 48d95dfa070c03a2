#include "app/brimrock/LevelRun.h"

#include "app/brimrock/SquadStandIn.h"
#include "devtools/game/UaService.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/threading/MainThread.h"
#include "engine/tween/Tweens.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/ProgressionController.h"
#include "game/level/loot/LootStorage.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/Loot.h"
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

std::optional<int> SoftCurrency()
{
    auto statistics = Modules::General::Services::StatisticsManager();
    return statistics ? std::optional<int>(statistics->SoftCurrency()) : std::nullopt;
}

// The developer menu's kill command: every enemy still alive dies as from a lethal hit.
void UseKillSwitch()
{
    auto ua = std::dynamic_pointer_cast<Ua::UaService>(Services::ServicesHub::Instance().UaService());
    if (ua) ua->Gameplay().KillEnemies();
}

std::string CurrencyText(const std::optional<int>& value) { return value ? std::to_string(*value) : std::string("-"); }

} // namespace

LevelRun::LevelRun(LevelRunOptions options) : options_(options) {}

LevelRun::~LevelRun()
{
    life_.reset();
    for (auto& subscription : subscriptions_) subscription->Dispose();
    if (killCall_ && killCall_->IsActive()) killCall_->Kill();
    if (started_) {
        auto& hub = Services::ServicesHub::Instance();
        if (auto events = hub.EventsService()) events->CharacterEvents().OnEnemiesSpawned().Remove(Services::Events::ListenerId::Of(this));
        // The run is the game the enemy service serves: its enemies go with it.
        if (enemyServiceStarted_) {
            if (auto enemies = hub.EnemyService()) enemies->Dispose();
        }
    }
}

std::optional<std::string> LevelRun::CheckLevel(int level)
{
    auto locations = Data::DataHub::Instance().Locations();
    const int count = locations ? static_cast<int>(locations->Locations().size()) : 0;
    if (level >= 0 && level < count) return std::nullopt;
    const std::string asked = "--level " + std::to_string(level) + ": ";
    if (count == 0) return asked + "the chapter has no locations";
    return asked + "the chapter has " + std::to_string(count) + " locations (0.." + std::to_string(count - 1) + ")";
}

LevelRunRoom* LevelRun::CurrentRoom() { return result_.rooms.empty() ? nullptr : &result_.rooms.back(); }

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
    result_.softCurrencyBefore = SoftCurrency();

    auto& level = events->LevelEvents();
    auto& characters = events->CharacterEvents();
    subscriptions_.push_back(level.LevelStarted()->Subscribe([this](Level::LevelController*) {
        result_.events.push_back("level-started");
        RecordBuiltRoom();
    }));
    subscriptions_.push_back(level.RoomChanged()->Subscribe([this](Level::LevelController* controller) {
        result_.events.push_back("room-changed " + std::to_string(controller->CurrentRoomIndex()));
        CloseRoom();
        RecordBuiltRoom();
        OnRoomChanged();
    }));
    subscriptions_.push_back(level.RoomFinished()->Subscribe([this](Level::LevelController* controller) {
        result_.events.push_back("room-finished " + std::to_string(controller->CurrentRoomIndex()));
        if (LevelRunRoom* room = CurrentRoom()) room->cleared = true;
    }));
    subscriptions_.push_back(level.LastGatesEntered()->Subscribe([this] { result_.events.push_back("last-gates"); }));
    subscriptions_.push_back(level.LevelFinished()->Subscribe([this](const std::shared_ptr<Level::LevelCompleteData>& done) {
        result_.events.push_back("level-finished");
        result_.index = done->Index;
        result_.isWin = done->IsWin;
        result_.completeText = done->ToString();
        OnLevelFinished();
    }));

    characters.OnEnemiesSpawned().Add(Services::Events::ListenerId::Of(this), [this](Engine::Object* sender) {
        LevelRunRoom* room = CurrentRoom();
        if (!room) return;
        ++room->enemiesSpawned;
        auto* enemy = dynamic_cast<Character::ICharacterManager*>(sender);
        if (Character::IStatsHandler* stats = enemy ? enemy->StatsHandler() : nullptr)
            room->enemyHealth += stats->MaxHealth();
    });
    subscriptions_.push_back(characters.CharacterDied()->Subscribe([this](Character::ICharacterManager* died) {
        if (!died || died->IsHero()) return;
        if (LevelRunRoom* room = CurrentRoom()) ++room->enemiesKilled;
    }));
    subscriptions_.push_back(level.LootCollected()->Subscribe([this](const Data::ILoot* loot) {
        LevelRunRoom* room = CurrentRoom();
        if (!room || !loot) return;
        ++room->lootCollected;
        room->coins = Engine::Mathf::SaturateToInt(static_cast<double>(room->coins) + loot->Coins());
    }));
    subscriptions_.push_back(level.LootPickedUp()->Subscribe([this](const Data::ILoot*) {
        // A room change credits the items still flying at once, after the run has already
        // moved on to the new room, whose own items cannot be out in its first frame.
        auto& rooms = result_.rooms;
        if (rooms.empty()) return;
        const bool leftRoom = Engine::Time::FrameCount() == roomChangedFrame_ && rooms.size() >= 2;
        ++rooms[rooms.size() - (leftRoom ? 2 : 1)].crystalsPickedUp;
    }));

    Engine::Transform* gameRoot = EnsureGameRoot();
    SquadStandIn::Create(gameRoot)->walkSpeed = options_.walkSpeed;

    // The service listens before the first room starts, as when a game starts.
    if (auto enemies = hub.EnemyService()) {
        enemies->Initialize();
        enemyServiceStarted_ = true;
    }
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
    const Level::RoomsManager& rooms = *controller->RoomsManager();
    room.mapPath = rooms.CurrentMapPath();
    if (!rooms.MapFallbackReason().empty()) {
        room.requestedMap = rooms.RequestedMapPath();
        room.mapProblem = rooms.MapFallbackReason();
    }
    room.baked = controller->RoomsManager()->LastBakeSucceeded();
    if (auto* surface = controller->GetComponent<Engine::NavMeshSurface>()) room.navPolygons = surface->PolygonCount();
    result_.rooms.push_back(room);
}

void LevelRun::CloseRoom()
{
    Level::LevelController* controller = LiveLevel();
    LevelRunRoom* room = CurrentRoom();
    if (!controller || !room || !controller->ProgressionController()) return;
    const Level::ProgressionController& stars = *controller->ProgressionController();
    // Counted from the room's start, so closing a room twice changes nothing.
    room->boxesEnded = stars.maxProgress - boxesEndedBefore_;
    room->boxesCaptured = stars.currentProgress - boxesCapturedBefore_;
}

void LevelRun::OnRoomChanged()
{
    roomChangedFrame_ = Engine::Time::FrameCount();
    Level::LevelController* controller = LiveLevel();
    if (controller && controller->ProgressionController()) {
        boxesEndedBefore_ = controller->ProgressionController()->maxProgress;
        boxesCapturedBefore_ = controller->ProgressionController()->currentProgress;
    }
    if (killCall_ && killCall_->IsActive()) killCall_->Kill();
    killCall_.reset();
    if (options_.clearAfter < 0.0f || !controller) return;
    ScheduleKill(options_.clearAfter, controller->CurrentRoomIndex(), true);
}

void LevelRun::ScheduleKill(float delay, int room, bool first)
{
    Level::LevelController* level = LiveLevel();
    if (!level) return;
    const Engine::Handle<Level::LevelController> controller(level);
    const std::weak_ptr<int> alive = life_;
    killCall_ = Engine::Tweens::DelayedCall(delay, [this, alive, controller, room, first] {
                    if (alive.expired()) return;
                    Level::LevelController* live = controller.Get();
                    if (!live || live->IsLevelCleared() || live->CurrentRoomIndex() != room) return;
                    if (first)
                        Corvel::CustomDebug::Log("[LevelRun] Room " + std::to_string(room + 1) +
                                                 ": the developer kill switch takes over the fight");
                    UseKillSwitch();
                    // Waves still to come appear later: the switch is used again until the
                    // room is cleared by the game's own rule.
                    ScheduleKill(options_.killInterval > 0.0f ? options_.killInterval : 0.25f, room, false);
                },
                false);
    killCall_->SetLink(level->GetGameObject());
}

void LevelRun::OnLevelFinished()
{
    if (levelFinished_) return;
    levelFinished_ = true;
    CloseRoom();
    if (auto* controller = LiveLevel()) {
        result_.stars = controller->ProgressionController()->GetProgress();
        result_.maxStars = controller->ProgressionController()->MaxStarsCount();
        if (auto* storage = controller->GetComponent<Level::LootStorage>()) result_.levelCoins = storage->Coins();
    }
    result_.currentLevelAfter = Services::ServicesHub::Instance().LevelService()->CurrentLevel();
    // The level's storage pays its coins out on this same event, after the run heard it:
    // the currency is read on the next frame.
    const std::weak_ptr<int> alive = life_;
    Engine::MainThread::Post([this, alive] {
        if (alive.expired()) return;
        result_.softCurrencyAfter = SoftCurrency();
        result_.finished = true;
    });
}

std::string LevelRun::RoomLine(const LevelRunRoom& room) const
{
    std::string map = "map '" + room.mapPath + "'";
    if (!room.mapProblem.empty())
        map += room.requestedMap.empty() ? " (" + room.mapProblem + ")"
                                         : " in place of '" + room.requestedMap + "', which " + room.mapProblem;
    char line[512];
    std::snprintf(line, sizeof line,
                  ", navigation mesh %s (%d polygons), enemies %d spawned / %d killed, enemy health %lld, loot %d "
                  "collected (%d coins), %d crystals picked up, boxes %d of %d captured%s",
                  room.baked ? "baked" : "empty", room.navPolygons, room.enemiesSpawned, room.enemiesKilled,
                  room.enemyHealth, room.lootCollected, room.coins, room.crystalsPickedUp, room.boxesCaptured,
                  room.boxesEnded, room.cleared ? ", cleared" : "");
    return "room " + std::to_string(room.index + 1) + ": " + map + line;
}

std::string LevelRun::Summary() const
{
    const LevelRunResult& r = result_;
    int baked = 0;
    int cleared = 0;
    int spawned = 0;
    int killed = 0;
    int boxes = 0;
    int captured = 0;
    for (const auto& room : r.rooms) {
        baked += room.baked ? 1 : 0;
        cleared += room.cleared ? 1 : 0;
        spawned += room.enemiesSpawned;
        killed += room.enemiesKilled;
        boxes += room.boxesEnded;
        captured += room.boxesCaptured;
    }
    char line[768];
    if (!r.finished) {
        std::snprintf(line, sizeof line,
                      "level %d '%s' did not finish: %zu rooms built (%d baked), %d cleared; enemies %d spawned / %d "
                      "killed",
                      r.level, r.locationName.c_str(), r.rooms.size(), baked, cleared, spawned, killed);
        return line;
    }
    std::snprintf(line, sizeof line,
                  "level %d '%s' finished: %s, stars %d of %d; %zu rooms built (%d baked), %d cleared; enemies %d "
                  "spawned / %d killed, boxes %d of %d captured; coins %d, soft currency %s -> %s; current level %d",
                  r.level, r.locationName.c_str(), r.completeText.c_str(), r.stars, r.maxStars, r.rooms.size(), baked,
                  cleared, spawned, killed, captured, boxes, r.levelCoins, CurrencyText(r.softCurrencyBefore).c_str(),
                  CurrencyText(r.softCurrencyAfter).c_str(), r.currentLevelAfter);
    return line;
}

} // namespace Brimrock
