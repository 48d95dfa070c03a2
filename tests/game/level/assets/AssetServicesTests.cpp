// The level's asset services over the content kit: template loads and typed copies with
// their two failures, the template cache, pooled loot, and the order in which heroes and
// enemies are assembled from their parts.
#include "tests/support/GameSingletons.h"
#include "devtools/game/UaService.h"
#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "framework/common/AssetLink.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "game/level/AssetServices.h"
#include "game/level/LevelCompleteData.h"
#include "game/level/assets/AssetPaths.h"
#include "game/level/assets/CharacterAssembly.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"
#include "game/services/pool/SceneObjectPool.h"
#include "tests/support/EngineFixture.h"

using namespace Brimrock::Level;
using Brimrock::Services::LayerManager;
using Engine::LogType;

namespace AssetTestDoubles {
// A component the kit's templates do not carry.
class Absent final : public Engine::MonoBehaviour {};
// The manager a registered manager part adds.
class Manager final : public Engine::MonoBehaviour, public Brimrock::Character::ICharacterManager {};
} // namespace AssetTestDoubles

BRIM_COMPONENT(AssetTestDoubles::Absent, "AssetTest")
BRIM_COMPONENT(AssetTestDoubles::Manager, "AssetTest")

namespace {

// The game's singletons and the table of part builders outlive a single test. The fixture clears
// the singletons before and after each test, and puts back the builders it found.
class AssetServicesTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        Reset();
        // Taken before a test registers anything, so it holds the builders that were in place and
        // none of the recording ones.
        saved_ = CharacterAssembly::Snapshot();
    }
    void TearDown() override
    {
        // The recording builders capture this fixture by pointer. Left registered, they would
        // write into a destroyed object the next time a character is assembled. The engine's own
        // teardown comes last, after the game's objects are let go.
        CharacterAssembly::Restore(saved_);
        Reset();
        BrimTest::EngineTest::TearDown();
    }
    static void Reset()
    {
        BrimTest::ResetGameSingletons();
    }

    static IAssetServices& Assets() { return *Brimrock::Services::ServicesHub::Instance().AssetServices(); }
    // Gives the tests the debug switches, which they reach through the concrete service. The cast
    // is to a reference, so a hub holding another implementation would throw std::bad_cast here.
    static Brimrock::Ua::UaService& Ua()
    {
        return dynamic_cast<Brimrock::Ua::UaService&>(*Brimrock::Services::ServicesHub::Instance().UaService());
    }

    // Builders for every part that note the part's name; the manager part adds a manager.
    void RecordEveryPart()
    {
        // Indexed by the numeric value of EnemyPart, so the names must stand in the order of the
        // enum, with one for each value below Count. A new or moved part needs the same change
        // here. The hero list below follows HeroPart in the same way, and its order differs.
        const char* enemyNames[] = {"Manager", "Animations", "Vfx",      "TargetVisual", "Push",
                                    "HitShake", "HealthBar", "Messages", "DropLoot",     "Boss"};
        for (int i = 0; i < static_cast<int>(EnemyPart::Count); ++i) {
            const auto part = static_cast<EnemyPart>(i);
            // The builder keeps its own copy of the part and the name, because it runs long after
            // this loop has ended.
            CharacterAssembly::Register(part, [this, part, name = std::string(enemyNames[i])](EnemyAssembly& a) {
                parts.push_back(name);
                // Stores a copy of the assembly as it is when this part is built. The manager is
                // not yet set in the copy made by the manager part, but it is in the copies made
                // by later parts.
                enemies.push_back(a);
                // The manager part alone returns a component; the others return null, which does
                // not stop the assembly.
                return part == EnemyPart::Manager ? static_cast<Engine::Component*>(a.root->AddComponent<AssetTestDoubles::Manager>())
                                                  : nullptr;
            });
        }
        const char* heroNames[] = {"Manager", "Push",     "HitShake",     "Invincibility", "Animations",
                                   "Vfx",     "HealthBar", "Messages", "VisualRadius", "FinalAutoMovement"};
        for (int i = 0; i < static_cast<int>(HeroPart::Count); ++i) {
            const auto part = static_cast<HeroPart>(i);
            CharacterAssembly::Register(part, [this, part, name = std::string(heroNames[i])](HeroAssembly& a) {
                parts.push_back(name);
                heroes.push_back(a);
                return part == HeroPart::Manager ? static_cast<Engine::Component*>(a.root->AddComponent<AssetTestDoubles::Manager>())
                                                 : nullptr;
            });
        }
    }

    std::vector<std::string> parts;
    // One entry for each part built, not for each enemy: a pushable Goblin without a health bar
    // leaves seven. The front shows the state before the parts were added, the back the state at
    // the last part.
    std::vector<EnemyAssembly> enemies;
    std::vector<HeroAssembly> heroes;

private:
    CharacterAssembly::Builders saved_;
};

} // namespace

TEST_F(AssetServicesTest, TheHolderMakesItsSixServicesOnceWithoutACache)
{
    IAssetServices& assets = Assets();
    // Compares addresses: asking the hub again gives the same holder, and asking the holder again
    // gives the same level service.
    EXPECT_EQ(&assets, Brimrock::Services::ServicesHub::Instance().AssetServices().get());
    EXPECT_EQ(&assets.Level(), &Assets().Level());
    // The services have different types, so each is cast to the shared base to go through one
    // loop. No pool means that these services load templates without a cache.
    for (const AssetServiceBase* service : {static_cast<AssetServiceBase*>(&assets.Level()),
                                            static_cast<AssetServiceBase*>(&assets.Loot()),
                                            static_cast<AssetServiceBase*>(&assets.Hero()),
                                            static_cast<AssetServiceBase*>(&assets.Enemy()),
                                            static_cast<AssetServiceBase*>(&assets.Bullet()),
                                            static_cast<AssetServiceBase*>(&assets.Ui())})
        EXPECT_EQ(service->Pool(), nullptr);
}

TEST_F(AssetServicesTest, AMissingTemplateIsLoggedWithItsPathAndGivesNothing)
{
    Engine::LogCapture capture;
    UiAssetService& ui = Assets().Ui();
    // The typed call returns null for an absent template and logs the path. It does not throw,
    // unlike the case where the template exists but lacks the component.
    EXPECT_EQ(ui.InstantiateHealthBar<Engine::Transform>("Prefabs/Common/NoSuchBar", nullptr), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "[AssetServiceBase] Instantiate error : prefab not found in path Prefabs/Common/NoSuchBar"));
    // The untyped form hands the missing template to the engine, which refuses it.
    EXPECT_EQ(ui.Instantiate(std::string("Prefabs/Common/NoSuchBar"), nullptr), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Error, "The object you want to instantiate is null."));
}

TEST_F(AssetServicesTest, ACopyWithoutTheAskedComponentIsAnErrorAndStaysInTheScene)
{
    const std::string path = AssetPaths::Common::GetCommonObjectPath(AssetPaths::Common::HeroHealthBar);
    ASSERT_EQ(path, "Prefabs/Common/HeroHealthBar");
    // Caught by hand because the message text is checked as well. The failure after the call is
    // reached only when nothing was thrown.
    try {
        Assets().Ui().InstantiateHealthBar<AssetTestDoubles::Absent>(path, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const Engine::InvalidOperationException& e) {
        // The message names what failed: the template and the component it lacks.
        EXPECT_EQ(std::string(e.what()), "[AssetServiceBase] the copy of 'HeroHealthBar' has no " +
                                             Engine::TypeOf<AssetTestDoubles::Absent>()->Name() + " component");
    }
    // The copy is made before its component is looked up, and the error does not remove it. A
    // caller that catches the exception still has this object in the scene.
    EXPECT_NE(Engine::GameObject::Find("HeroHealthBar(Clone)"), nullptr);

    Engine::GameObject* parent = Engine::GameObject::Create("Parent");
    // The counterpart: a component that the copy does have is returned, and the copy hangs under
    // the parent that was passed in.
    auto* bar = Assets().Ui().InstantiateBulletBar<Engine::Transform>(parent->GetTransform());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Parent(), parent->GetTransform());
}

TEST_F(AssetServicesTest, WithACacheTheSecondLoadOfAPathIsServedFromIt)
{
    auto pool = std::make_shared<AssetInstancePool>();
    // Built directly with a pool of its own, because the services from the hub have none.
    LevelAssetService cached(pool);
    Engine::GameObject* first = cached.LoadTemplate(std::string(AssetPaths::Loots::Coin));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool->Count(), 1u);
    // The same pointer and an unchanged count show that the second request found the stored entry
    // and added no other.
    EXPECT_EQ(cached.GetTemplate(AssetPaths::Loots::Coin), first);
    EXPECT_EQ(pool->Count(), 1u);
    EXPECT_FALSE(pool->TryAdd(AssetPaths::Loots::Coin, nullptr)) << "a present path keeps its template";
    // Starts as null, so the check after the failed look-up shows that a miss hands out no
    // template.
    Engine::GameObject* found = nullptr;
    EXPECT_FALSE(pool->TryGet("Prefabs/Loots/Loots_None", found));
    EXPECT_EQ(found, nullptr);
    pool->UnloadAll();
    EXPECT_EQ(pool->Count(), 0u);
}

TEST_F(AssetServicesTest, LootComesFromTheSceneObjectPoolAndTheEndOfALevelForgetsIt)
{
    Engine::GameObject* parent = Engine::GameObject::Create("Drop Point");
    parent->GetTransform()->SetPosition(Engine::Vector3(3, 0, 4));
    auto* coin = Assets().Loot().InstantiateCoin<Engine::Transform>(parent->GetTransform());
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->Parent(), parent->GetTransform());
    // The pool counts the coin while it is still in use, not only once it has been given back.
    EXPECT_EQ(Brimrock::Services::SceneObjectPool::Count(AssetPaths::Loots::Coin), 1u);
    // A second kind of loot, so that the end of the level has more than one path to forget.
    ASSERT_NE(Assets().Loot().InstantiateManaCrystal<Engine::Transform>(parent->GetTransform()), nullptr);

    auto events = Brimrock::Services::ServicesHub::Instance().EventsService();
    // The test does not call the pool itself here: the event alone must make it drop its paths.
    events->LevelEvents().FinishLevel(std::make_shared<LevelCompleteData>(0, true));
    EXPECT_FALSE(Brimrock::Services::SceneObjectPool::HasPath(AssetPaths::Loots::Coin));
    EXPECT_FALSE(Brimrock::Services::SceneObjectPool::HasPath(AssetPaths::Loots::ManaCrystal));

    // The coin was still in use: given back now, nobody could ever take it again, so it
    // goes instead of resting at the scene's root for the rest of the process.
    Engine::Handle<Engine::GameObject> forgotten(coin->GetGameObject());
    Brimrock::Services::SceneObjectPool::Deactivate(coin->GetGameObject());
    // The check waits for one engine step, so that a removal requested by Deactivate has been
    // carried out.
    Engine::Runtime::Step();
    EXPECT_FALSE(forgotten.IsAlive());
    // One the pool still holds rests, as before.
    auto* next = Assets().Loot().InstantiateCoin<Engine::Transform>(parent->GetTransform());
    ASSERT_NE(next, nullptr);
    Engine::Handle<Engine::GameObject> held(next->GetGameObject());
    Brimrock::Services::SceneObjectPool::Deactivate(next->GetGameObject());
    Engine::Runtime::Step();
    // Fatal, because the lines below reach through the handle.
    ASSERT_TRUE(held.IsAlive());
    // A resting object is inactive and has no parent, so it does not depend on the drop point it
    // was used under.
    EXPECT_FALSE(held->ActiveSelf());
    EXPECT_EQ(held->GetTransform()->Parent(), nullptr);
}

TEST_F(AssetServicesTest, AnEnemyIsAssembledFromItsPartsInOrder)
{
    struct Case {
        std::string id;
        bool pushable;
        bool healthBars;
        std::vector<std::string> parts;
    };
    // Each case differs in a switch or in the kind of enemy. Push depends on isPushable; HealthBar
    // and Messages come together with the health bar switch. StumpKing has that switch on and
    // still gets neither, but ends with the Boss part. The parts that do appear keep their order.
    const std::vector<Case> cases = {
        {"Goblin", true, false, {"Manager", "Animations", "Vfx", "TargetVisual", "Push", "HitShake", "DropLoot"}},
        {"Goblin", false, false, {"Manager", "Animations", "Vfx", "TargetVisual", "HitShake", "DropLoot"}},
        {"Troll", true, true,
         {"Manager", "Animations", "Vfx", "TargetVisual", "Push", "HitShake", "HealthBar", "Messages", "DropLoot"}},
        // A boss never gets the ordinary health bar, whatever the switch says.
        {"StumpKing", true, true, {"Manager", "Animations", "Vfx", "TargetVisual", "Push", "HitShake", "DropLoot", "Boss"}},
    };
    RecordEveryPart();
    Engine::GameObject* level = Engine::GameObject::Create("Level");
    for (const Case& c : cases) {
        auto record = Engine::Resources::Load<Brimrock::Data::EnemyInfo>("Data/Enemies/Infos/Data_Enemies_Infos_" + c.id);
        ASSERT_NE(record, nullptr);
        // This changes the shared record that the service loads as well, which is how the switch
        // reaches the assembly. The change outlasts the case, so each case sets the value again.
        record->isPushable = c.pushable;
        Ua().UaDebug().SetAreHealthBarsEnabled(c.healthBars);
        // The recorders only append, so what the previous case left must go first, or the order
        // check would see both enemies.
        parts.clear();
        enemies.clear();

        auto* manager = Assets().Enemy().InstantiateEnemy(c.id, level->GetTransform(), Engine::Vector3(2, 0, 5));
        EXPECT_EQ(parts, c.parts) << c.id;
        ASSERT_NE(manager, nullptr);
        // The copy made by the first part. Record, root, name, layer, parent, position and skin
        // are checked on it, so they must all be in place before any part is built.
        const EnemyAssembly& a = enemies.front();
        EXPECT_EQ(a.record, record) << "the shared record asset";
        EXPECT_EQ(a.root->Name(), "Enemy_" + c.id);
        EXPECT_EQ(a.root->Layer(), LayerManager::EnemyLayer());
        EXPECT_EQ(a.root->GetTransform()->Parent(), level->GetTransform());
        EXPECT_EQ(a.root->GetTransform()->Position(), Engine::Vector3(2, 0, 5));
        EXPECT_EQ(a.skin->Name(), "Enemies_Skins_" + c.id + "(Clone)") << "the skin is found by the mob id";
        EXPECT_EQ(a.skin->GetTransform()->Parent(), a.root->GetTransform());
        // Both flags count: overkill must be enabled and its animations must not be skipped.
        EXPECT_EQ(a.showOverkill, record->enableOverkill && !record->isSkipOverkillAnimations);
        // The last part's copy holds the manager that the call returned, so a later part can rely
        // on it.
        EXPECT_EQ(enemies.back().manager, manager) << "later parts see the manager";
    }
}

TEST_F(AssetServicesTest, TwoEnemiesOfOneIdGetTwoSkinsAndShareTheRecord)
{
    RecordEveryPart();
    Assets().Enemy().InstantiateEnemy("Goblin", nullptr, Engine::Vector3::zero);
    // A copy and not a reference, since clearing the list on the next line would leave a reference
    // dangling.
    const EnemyAssembly first = enemies.front();
    enemies.clear();
    Assets().Enemy().InstantiateEnemy("Goblin", nullptr, Engine::Vector3::zero);
    EXPECT_NE(enemies.front().skin, first.skin);
    EXPECT_NE(enemies.front().root, first.root);
    // Only the record is shared between the two: a change to it reaches each enemy of this id,
    // while skin and root belong to one enemy.
    EXPECT_EQ(enemies.front().record, first.record);
}

TEST_F(AssetServicesTest, AHeroIsAssembledFromItsPartsInOrder)
{
    RecordEveryPart();
    auto ranger = Engine::Resources::Load<Brimrock::Data::HeroInfo>("Data/Heroes/Infos/Data_Heroes_Infos_Ranger");
    ASSERT_NE(ranger, nullptr);
    Brimrock::Character::Stats stats;
    // A value of its own, so that finding 120 in the assembly shows that the stats passed in were
    // used.
    stats.hp = 120;
    Engine::GameObject* squad = Engine::GameObject::Create("Squad");
    auto* manager = Assets().Hero().InstantiateCurrentHero(squad->GetTransform(), stats, ranger);
    ASSERT_NE(manager, nullptr);
    // A hero's parts run in an order of their own: Push and HitShake come before Animations here,
    // and after them for an enemy.
    EXPECT_EQ(parts, (std::vector<std::string>{"Manager", "Push", "HitShake", "Invincibility", "Animations", "Vfx",
                                               "HealthBar", "Messages", "VisualRadius", "FinalAutoMovement"}));
    // As with enemies, the first copy shows that root, skin and stats are ready before the first
    // part. The manager is checked on the last copy.
    const HeroAssembly& a = heroes.front();
    EXPECT_EQ(a.root->Name(), "Hero");
    EXPECT_EQ(a.root->Layer(), LayerManager::PlayerLayer());
    EXPECT_EQ(a.root->GetTransform()->Parent(), squad->GetTransform());
    EXPECT_EQ(a.skin->Name(), "Heroes_Skins_Ranger(Clone)");
    EXPECT_EQ(a.stats.hp, 120);
    EXPECT_TRUE(a.showBulletBar) << "the ranger uses clips";
    EXPECT_EQ(heroes.back().manager, manager);
}

TEST_F(AssetServicesTest, AMissingSkinStopsTheAssemblyAndLeavesNothing)
{
    RecordEveryPart();
    Engine::LogCapture capture;
    // A record made in code and given nothing but a name. The skin's path is built from the end of
    // that name, so Data_Heroes_Infos_Ghost asks for Heroes_Skins_Ghost, which the kit does not
    // have.
    auto ghost = std::make_shared<Brimrock::Data::HeroInfo>();
    ghost->SetName("Data_Heroes_Infos_Ghost");
    EXPECT_EQ(Assets().Hero().InstantiateCurrentHero(nullptr, {}, ghost), nullptr);
    EXPECT_TRUE(capture.Contains(
        LogType::Error, "[AssetServiceBase] Instantiate error : prefab not found in path Prefabs/Heroes/Skins/Heroes_Skins_Ghost"));
    // No part has run, so the skin is looked up before the first builder is called.
    EXPECT_TRUE(parts.empty());
    // Lets a requested removal take effect before the scene is searched for the hero's root.
    Engine::Runtime::Step();
    EXPECT_EQ(Engine::GameObject::Find("Hero"), nullptr);
}

// The enemy service counts an enemy it could not make as gone, so its body must not stay
// behind as a silent obstacle.
TEST_F(AssetServicesTest, WithoutAManagerPartAnEnemyIsNotMadeAndLeavesNothing)
{
    // Empties the table of builders, so that no part can supply a manager. TearDown puts the saved
    // ones back.
    CharacterAssembly::Restore({});
    EXPECT_EQ(Assets().Enemy().InstantiateEnemy("Bull", nullptr, Engine::Vector3(1, 0, 1)), nullptr);
    Engine::Runtime::Step();
    // Searched by the name the assembly gives to an enemy's root, "Enemy_" and the id, so a body
    // left behind would be found.
    EXPECT_EQ(Engine::GameObject::Find("Enemy_Bull"), nullptr);
}

TEST_F(AssetServicesTest, TheSquadMarkersAreCopiesOfTheCommonTemplates)
{
    Engine::GameObject* level = Engine::GameObject::Create("Level");
    Engine::GameObject* target = Assets().Hero().InstantiateTargetPoint(level->GetTransform());
    ASSERT_NE(target, nullptr);
    // The markers keep the name of their template with "(Clone)" added, unlike the assembled
    // heroes and enemies, whose roots get names of their own.
    EXPECT_EQ(target->Name(), "HeroesTargetPoint(Clone)");
    // The typed form returns a component of the copy, so its name is read through the game object.
    // The target point above is returned as the game object itself.
    auto* slot = Assets().Hero().InstantiateHeroPoint<Engine::Transform>(level->GetTransform());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetGameObject()->Name(), "HeroSlotPoint(Clone)");
}
