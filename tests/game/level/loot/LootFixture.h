// A live level over the content kit with stand-ins for what the characters subsystem will
// bring: heroes that join the hub's squad, enemies with a record, and a statistics
// manager in the framework registry. Frames are 1/64 s, so the timings the tests count
// add up exactly.
#pragma once

#include "tests/support/GameSingletons.h"
#include "devtools/game/UaService.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/rx/Disposables.h"
#include "framework/common/AssetLink.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "framework/storage/StatisticsManager.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/loot/ContainerLoot.h"
#include "game/level/loot/LootItem.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"
#include "game/services/pool/PoolItem.h"
#include "game/services/pool/SceneObjectPool.h"
#include "tests/support/EngineFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace LootTest {

using Brimrock::Character::ICharacterManager;
using Brimrock::Level::LevelController;

// A hero: on the player layer with a small collider and a kinematic body, a member of
// the hub's squad while it exists.
class TestHero final : public Engine::MonoBehaviour, public ICharacterManager {
public:
    Engine::GameObject* Root() const override { return GetGameObject(); }
    bool IsHero() const override { return true; }
    // Defined below Squad(), which it calls.
    void OnDestroy() override;
};

// Health and death are separate fields with no link between them: setting health to 0 leaves dead
// false, so a test that needs both sets both.
class TestStats final : public Brimrock::Character::IStatsHandler {
public:
    int Health() const override { return health; }
    bool IsDead() const override { return dead; }
    int health = 10;
    bool dead = false;
};

// The effects root stays null until a test sets it. The pointer does not own the transform.
class TestSkin final : public Brimrock::Character::ISkinHandler {
public:
    Engine::Transform* EffectsRoot() const override { return effectsRoot; }
    Engine::Transform* effectsRoot = nullptr;
};

// An enemy: remembers being blocked; its stats and skin are plain stand-ins.
class TestEnemy final : public Engine::MonoBehaviour, public ICharacterManager {
public:
    Engine::GameObject* Root() const override { return GetGameObject(); }
    // Points into this component, so it must not be kept longer than the enemy lives.
    Brimrock::Character::IStatsHandler* StatsHandler() const override { return &stats; }
    Brimrock::Character::ISkinHandler* SkinHandler() const override { return &skin; }
    bool IsBlocked() const override { return blocked; }
    void SetIsBlocked(bool value) override { blocked = value; }

    // Mutable because the const getters above hand out non-const pointers to these members.
    mutable TestStats stats;
    mutable TestSkin skin;
    bool blocked = false;
};

// The hub offers the squad through an interface, while the tests use the concrete service to add
// and remove heroes. The result is null if the hub holds another implementation or none.
inline std::shared_ptr<Brimrock::Character::HeroesGroupService> Squad()
{
    return std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(
        Brimrock::Services::ServicesHub::Instance().HeroesGroupService());
}

inline void TestHero::OnDestroy()
{
    // Takes the hero off the list, or the squad would go on naming a destroyed component. The
    // check covers a hero destroyed when no such service is there.
    if (auto squad = Squad()) squad->RemoveHero(this);
}

// The services and the object pool live as long as the process, not the test. Clearing them both
// before and after each test keeps loot, heroes and settings from leaking into the next one.
inline void ResetProcessState()
{
    BrimTest::ResetGameSingletons();
    Brimrock::Services::SceneObjectPool::ClearAll();
}

// Base of the loot and overkill suites. A test prepares its data, calls StartLevel(), adds
// characters, raises events on the hub and then runs frames to let the components react. The
// helpers are static because they work on the process-wide hub; the fixture itself owns only the
// statistics manager and the subscriptions.
class LootFixture : public BrimTest::EngineTest {
protected:
    // A power of two, so sums of frames are exact in floating point: 64 of them make exactly 1.0.
    static constexpr double Frame = 1.0 / 64.0;

    void Configure(Engine::RuntimeConfig& config) override { config.frameDelta = Frame; }
    // The order matters: the engine first, then the reset, and only then the new statistics
    // manager, so that the reset cannot touch it.
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        ResetProcessState();
        statistics = std::make_shared<Corvel::StatisticsManager>();
        // Registered under its interface for the game code. The fixture keeps its own pointer, so
        // a test can read the currency even after it has emptied the registry.
        Modules::General::Services::CreateServiceSingleton<Modules::General::IStatisticsManager,
                                                           Corvel::StatisticsManager>(statistics);
        if (auto chapter = Data().Chapter()) chapter->SetCurrentChapter(0);
        BrimTest::PlayTheFirstPlainLevel();
    }
    // Undoes SetUp in reverse. The subscriptions go first, while their event sources still exist
    // and before the fixture their callbacks capture is gone.
    void TearDown() override
    {
        for (auto& s : subscriptions_) s->Dispose();
        subscriptions_.clear();
        ResetProcessState();
        BrimTest::EngineTest::TearDown();
    }

    static Brimrock::Services::ServicesHub& Hub() { return Brimrock::Services::ServicesHub::Instance(); }
    static Brimrock::Data::DataHub& Data() { return Brimrock::Data::DataHub::Instance(); }
    static Brimrock::Services::Events::IEventsService& Events() { return *Hub().EventsService(); }
    // The cast is to a reference, so it throws std::bad_cast if the hub holds another
    // implementation.
    static Brimrock::Ua::UaService& Ua() { return dynamic_cast<Brimrock::Ua::UaService&>(*Hub().UaService()); }
    static LevelController* Live() { return Hub().LevelService()->ActiveLevelController(); }

    // The hub's level, started, with its first room running.
    static LevelController* StartLevel()
    {
        Hub().LevelService()->StartLevel();
        // One frame lets the level's components start. The coin storage, for one, begins to listen
        // only on its first frame and would miss loot collected earlier.
        Engine::Runtime::Step();
        return Live();
    }
    static void RunFrames(std::int64_t frames) { Engine::Runtime::Run(frames); }
    // Rounds to whole frames: 0.6 s is 38.4 frames, so 38 run and 0.594 s pass. Keep a margin of
    // more than half a frame around any time that a test checks.
    static void RunSeconds(double seconds) { RunFrames(static_cast<std::int64_t>(std::lround(seconds / Frame))); }
    // Only raises the event. The enemies in the scene are neither killed nor removed.
    static void ClearRoom() { Events().CharacterEvents().AllEnemiesKilled(); }

    static TestHero* AddHero(const Engine::Vector3& position)
    {
        Engine::GameObject* go = Engine::GameObject::Create("Hero");
        go->SetLayer(Brimrock::Services::LayerManager::PlayerLayer());
        go->GetTransform()->SetPosition(position);
        go->AddComponent<Engine::SphereCollider>()->SetRadius(0.4f);
        auto* body = go->AddComponent<Engine::Rigidbody>();
        body->SetUseGravity(false);
        // Kinematic and without gravity, so the hero stays where the test puts it while its
        // collider can still be touched.
        body->SetIsKinematic(true);
        auto* hero = go->AddComponent<TestHero>();
        // OnDestroy() is the counterpart that leaves the squad again.
        Squad()->AddHero(hero);
        return hero;
    }
    static TestEnemy* AddEnemy(const Engine::Vector3& position, const std::string& name = "Enemy_Test")
    {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        // Parented before the position is set, so that the position given is the final one.
        // Without a live level the enemy stays at the root of the scene.
        if (LevelController* level = Live()) go->GetTransform()->SetParent(level->GetTransform());
        go->GetTransform()->SetPosition(position);
        return go->AddComponent<TestEnemy>();
    }
    // A record of the given loot that overkill settings may be added to.
    static std::shared_ptr<Brimrock::Data::EnemyInfo> Record(Brimrock::Data::LootDropType rule, int coins = 5,
                                                             int experience = 7, float progress = 0.25f,
                                                             int crystals = 3)
    {
        // Overkill stays off, as in a new record, until the test sets its fields. The progress is
        // what each crystal carries in full, whatever the number of crystals.
        auto info = std::make_shared<Brimrock::Data::EnemyInfo>();
        info->lootDropType = rule;
        info->coins = coins;
        info->experience = experience;
        info->ultimateProgress = progress;
        info->manaVisualCount = crystals;
        info->manaDropRate = 1.0f;
        return info;
    }
    static void SetSkillsPanel(bool enabled) { Data().Ui()->isSkillsPanelEnabled = enabled; }

    // The loot items in use (pooled copies that are active).
    static std::vector<Brimrock::Level::LootItem*> LiveCrystals()
    {
        std::vector<Brimrock::Level::LootItem*> out;
        // Only items with a pool part count, which leaves out a loot item that did not come from
        // the pool.
        for (auto* item : Engine::FindObjectsOfType<Brimrock::Level::LootItem>())
            if (item->GetComponent<Brimrock::Services::PoolItem>()) out.push_back(item);
        return out;
    }
    static std::vector<Brimrock::Level::ContainerLoot*> Containers()
    {
        std::vector<Brimrock::Level::ContainerLoot*> out;
        // A container drops out of this list as soon as it is credited, even if its object can
        // still be found in the scene.
        for (auto* c : Engine::FindObjectsOfType<Brimrock::Level::ContainerLoot>())
            if (c->GetGameObject()->IsAlive() && !c->IsCollected()) out.push_back(c);
        return out;
    }

    // Takes over the subscription until TearDown disposes it. Use it for any callback that
    // captures the fixture.
    void Keep(Engine::DisposablePtr subscription) { subscriptions_.push_back(std::move(subscription)); }

    std::shared_ptr<Corvel::StatisticsManager> statistics;

private:
    std::vector<Engine::DisposablePtr> subscriptions_;
};

} // namespace LootTest
