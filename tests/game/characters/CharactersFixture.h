// Characters over the real engine: a copy of the content kit in a throw-away folder (so a
// test may change a record before it is read), a 9 x 9 floor of the rooms fixture built and
// baked under a "Level" object, and heroes and enemies assembled by the game's asset
// services. Frames are the headless 1/60 s; the shared generator is seeded.
#pragma once

#include "tests/game/level/RoomsFixture.h"
#include "tests/support/GameSingletons.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/characters/managers/EnemyManager.h"
#include "game/characters/managers/HeroManager.h"
#include "game/level/IAssetServices.h"
#include "game/level/assets/EnemyAssetService.h"
#include "game/level/assets/HeroAssetService.h"
#include "game/level/builder/BlockyLevel.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/SceneObjectPool.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CharactersTest {

using Brimrock::Character::EnemyManager;
using Brimrock::Character::HeroManager;
using Brimrock::Character::ICharacterManager;
using Brimrock::Character::Stats;
using Brimrock::Services::Events::DamageType;

// Seconds per frame of the headless run.
constexpr float Frame = 1.0f / 60.0f;

class CharactersTest : public LevelTest::RoomsTest {
protected:
    // The floor covers x and z in 0 .. 9, walked on at y = 0.
    static constexpr int FloorSize = 9;

    void Configure(Engine::RuntimeConfig& config) override
    {
        LevelTest::RoomsTest::Configure(config);
        // The kit's records and templates, except where the rooms fixture wrote its own.
        std::filesystem::copy(BrimTest::ContentDir(), content_,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    }
    void SetUp() override
    {
        LevelTest::RoomsTest::SetUp();
        BrimTest::ResetGameSingletons();
        BrimTest::PlayTheFirstPlainLevel();
        Brimrock::Services::SceneObjectPool::ClearAll();
        level_ = Engine::GameObject::Create("Level");
        surface_ = level_->AddComponent<Engine::NavMeshSurface>();
        auto map = std::make_shared<Brimrock::Level::BlockyLevelData>(WriteMap("CharactersFloor", FloorTiles()));
        baked_ = builder_.BuildRoom(map, "Test", level_, surface_);
    }
    // The room's tiles: by default the 9 x 9 floor.
    virtual std::string FloorTiles() const { return FloorRect(FloorSize, FloorSize); }
    // Floor cells x in 0 .. sizeX - 1, z in 0 .. sizeZ - 1.
    static std::string FloorRect(int sizeX, int sizeZ)
    {
        std::string tiles;
        for (int x = 0; x < sizeX; ++x)
            for (int z = 0; z < sizeZ; ++z)
                tiles += std::string(tiles.empty() ? "" : ", ") + R"({"name": "Floor", "x": )" + std::to_string(x) +
                         R"(, "y": -1, "z": )" + std::to_string(z) + "}";
        return tiles;
    }
    void TearDown() override
    {
        for (auto& subscription : subscriptions) subscription->Dispose();
        subscriptions.clear();
        Brimrock::Services::SceneObjectPool::ClearAll();
        LevelTest::RoomsTest::TearDown();
    }

    static Brimrock::Services::ServicesHub& Hub() { return Brimrock::Services::ServicesHub::Instance(); }
    static Brimrock::Data::DataHub& Data() { return Brimrock::Data::DataHub::Instance(); }
    static Brimrock::Services::Events::IEventsService& Events() { return *Hub().EventsService(); }

    // An enemy of the kit assembled under the level, standing at `at`.
    EnemyManager* MakeEnemy(const std::string& id, const Engine::Vector3& at = {4.5f, 0.0f, 4.5f})
    {
        return dynamic_cast<EnemyManager*>(Hub().AssetServices()->Enemy().InstantiateEnemy(id, level_->GetTransform(), at));
    }
    // A hero of the kit with `stats` (the record's base stats when none are given).
    HeroManager* MakeHero(const std::string& id, std::optional<Stats> stats = std::nullopt)
    {
        auto info = Data().Heroes()->GetInfo(id);
        ICharacterManager* hero = Hub().AssetServices()->Hero().InstantiateCurrentHero(
            level_->GetTransform(), stats.value_or(info->BaseStats()), info);
        return dynamic_cast<HeroManager*>(hero);
    }
    // One hit published as every damage source does.
    static void Hit(ICharacterManager* target, int damage, bool isImpaled = false)
    {
        Events().CharacterEvents().DamageCharacter(std::make_shared<Brimrock::Services::Events::CharacterDamagedInfo>(
            nullptr, target, damage, false, Engine::Vector3::forward, nullptr, nullptr, DamageType::None, isImpaled));
    }
    static void RunSeconds(float seconds) { Engine::Runtime::Run(static_cast<std::int64_t>(seconds * 60.0f + 0.5f)); }

    void Keep(Engine::DisposablePtr subscription) { subscriptions.push_back(std::move(subscription)); }

    // What the character family says of one character from now on: its health changes
    // (amounts, in order) and its deaths.
    struct HealthLog {
        std::vector<int> amounts;
        int deaths = 0;
    };
    HealthLog& Watch(ICharacterManager* character)
    {
        auto log = std::make_shared<HealthLog>();
        logs_.push_back(log);
        auto& characters = Events().CharacterEvents();
        // The listener outlives the character in tests that destroy it, so the character
        // is known by its address only: casting a destroyed one would read freed memory.
        const void* self = dynamic_cast<const void*>(character);
        characters.OnHealthChanged().Add(
            [log, self](int amount, int, Engine::Object* sender, bool, DamageType) {
                if (sender && dynamic_cast<const void*>(sender) == self) log->amounts.push_back(amount);
            });
        Keep(characters.CharacterDied()->Subscribe([log, character](ICharacterManager* died) {
            if (died == character) ++log->deaths;
        }));
        return *log;
    }

    Engine::GameObject* level_ = nullptr;
    Engine::NavMeshSurface* surface_ = nullptr;
    bool baked_ = false;
    std::vector<Engine::DisposablePtr> subscriptions;

private:
    std::vector<std::shared_ptr<HealthLog>> logs_;
    std::shared_ptr<Engine::ReactiveProperty<bool>> oceanHidden_ = std::make_shared<Engine::ReactiveProperty<bool>>(false);
    Brimrock::Level::BlockyLevel builder_{oceanHidden_};
};

} // namespace CharactersTest
