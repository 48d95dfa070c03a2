// The skin handler and the weapon: anchors and the bullet origin as weapons come and go,
// a weapon built into the model, skins without any weapon, tinting, the looks of death and
// of the end of an overkill, the attack animation's moments relayed to the weapon, and the
// muzzle flash, which only its owner's attacks play, and only in a level.
#include "tests/game/characters/CharactersFixture.h"

#include "devtools/game/UaService.h"
#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/log/LogCapture.h"
#include "engine/physics/Collider.h"
#include "game/combat/weapons/Weapon.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/physics/LayerManager.h"
#include "tests/support/EngineFixture.h"

#include <cmath>

using namespace CharactersTest;
using Brimrock::Character::Skins::SkinHandler;
using Brimrock::Weapon::Weapon;

namespace {

// Tests skins in two settings: bare copies from Preview, which have no character behind them, and
// the skins of characters made by the fixture, which react to the game's events.
class SkinTest : public CharactersTest::CharactersTest {
protected:
    // A copy of a kit skin outside any character (as the hero card shows one).
    static SkinHandler* Preview(const std::string& path)
    {
        // The handler is looked for on the root of the copy. The result is null when there is no
        // copy or no handler there, so a caller should assert before using it.
        Engine::GameObject* copy = Engine::Instantiate(Engine::Resources::LoadPrefab(path));
        return copy ? copy->GetComponent<SkinHandler>() : nullptr;
    }
    // The two skins differ in what the weapon tests need: the Ranger's has a weapon root and the
    // Goblin's has none.
    static constexpr const char* RangerSkin = "Prefabs/Heroes/Skins/Heroes_Skins_Ranger";
    static constexpr const char* GoblinSkin = "Prefabs/Enemies/Skins/Enemies_Skins_Goblin";
};

TEST_F(SkinTest, TheBulletOriginMovesToTheWeaponsBulletRootAndANewWeaponReplacesTheOld)
{
    SkinHandler* skin = Preview(RangerSkin);
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->WeaponRoot(), nullptr);
    EXPECT_EQ(skin->BulletOrigin(), skin->WeaponRoot()) << "no weapon yet";

    // The hero's record decides which weapon is spawned. The null stands where the character would
    // be given, and the weapon's Manager() below is null for that reason.
    skin->Initialize(Data().Heroes()->GetInfo("Ranger"), nullptr);
    Weapon* bow = skin->GetWeapon();
    ASSERT_NE(bow, nullptr);
    EXPECT_EQ(bow->GetTransform()->Parent(), skin->WeaponRoot());
    // If the copy still referred to the points of its prefab, the parent would be another
    // transform and bullets would leave from a place that does not move with the bow.
    EXPECT_EQ(bow->BulletRoot()->Parent(), bow->GetTransform()) << "the copy's own points";
    EXPECT_EQ(skin->BulletOrigin(), bow->BulletRoot());
    // Anchors under the skin root follow when the model is moved or turned. One outside it would
    // stay behind.
    for (Engine::Transform* anchor : {skin->CharacterCenter(), skin->EffectsRoot(), skin->HealthBarRoot(),
                                      skin->CameraTarget(), skin->WeaponRoot()})
        EXPECT_TRUE(anchor && anchor->IsChildOf(skin->SkinRoot()));
    EXPECT_EQ(bow->ShootEffectId(), "MuzzleFlash");
    EXPECT_EQ(bow->Manager(), nullptr) << "a preview has no character";

    // The handle can still be asked after the weapon is destroyed, when the plain pointer must no
    // longer be used.
    const Engine::Handle<Weapon> old(bow);
    skin->SpawnWeapon("Staff");
    ASSERT_NE(skin->GetWeapon(), nullptr);
    EXPECT_FALSE(old.IsAlive()) << "the bow is destroyed (outside a frame, at once)";
    // One child means that the old weapon has already left the root and does not hang beside the
    // new one.
    EXPECT_EQ(skin->WeaponRoot()->ChildCount(), 1);
    EXPECT_EQ(skin->BulletOrigin(), skin->GetWeapon()->BulletRoot());
}

TEST_F(SkinTest, WithoutAWeaponRootTheModelsOwnWeaponIsKeptOrTheCentreServes)
{
    // A weapon built into the model is found and re-initialized, never replaced.
    SkinHandler* armed = Preview(GoblinSkin);
    Engine::GameObject* club = Engine::GameObject::Create("Club");
    club->GetTransform()->SetParent(armed->GetTransform());
    // The component is added without any weapon id, so the effect found on it later can only come
    // from SpawnWeapon.
    Weapon* builtIn = club->AddComponent<Weapon>();
    // Two different weapons in a row on the same component: the second call must overwrite what
    // the first one set, not skip a weapon that is already there.
    armed->SpawnWeapon("Bow");
    armed->SpawnWeapon("Sword");
    EXPECT_EQ(armed->GetWeapon(), builtIn);
    EXPECT_EQ(builtIn->ShootEffectId(), "Slash") << "re-initialized with the last weapon's effect";
    // The argument includes inactive objects, so a second weapon that was spawned and hidden would
    // be counted too.
    EXPECT_EQ(armed->GetComponentsInChildren<Weapon>(true).size(), 1u);

    // No weapon root, nothing in the model: one error, and projectiles leave the centre.
    SkinHandler* bare = Preview(GoblinSkin);
    // The capture opens before the first call, since the missing place for a weapon is reported
    // once and the second call stays silent.
    Engine::LogCapture capture;
    bare->SpawnWeapon("Bow");
    bare->SpawnWeapon("Bow");
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 1u);
    EXPECT_EQ(bare->GetWeapon(), nullptr);
    EXPECT_EQ(bare->BulletOrigin(), bare->CharacterCenter());
    // An unknown id is reported with its own message, even though the error about the missing
    // place was already given for this skin.
    bare->SpawnWeapon("Axe");
    EXPECT_TRUE(capture.Contains(Engine::LogType::Error, "no weapon 'Axe' in the weapons table"));
}

TEST_F(SkinTest, ATintIsTakenOffToExactlyTheColourTheSkinStartedWith)
{
    SkinHandler* skin = Preview(GoblinSkin);
    auto* renderer = skin->AciveSkin()->GetComponent<Engine::Renderer>();
    // The shared material is held from before the tint. Once the renderer has a material of its
    // own, asking it again might not lead back to the original.
    const std::shared_ptr<Engine::Material> shared = renderer->sharedMaterial;
    const Engine::Color start = shared->color;
    // Neither a record nor a character is given. Tinting has to work without them.
    skin->Initialize(nullptr, nullptr);
    skin->SetColor(Engine::Color(1.0f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(renderer->Material()->color, Engine::Color(1.0f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(shared->color, start) << "the shared material is never tinted";
    skin->ResetOriginalColor();
    // Exact equality holds because the starting colour is put back as it was, not worked out from
    // the tint.
    EXPECT_EQ(renderer->Material()->color, start);
    EXPECT_EQ(skin->OriginalColor(), start);
}

TEST_F(SkinTest, AColourLookEnemySwapsItsModelsAtDeathAndAgainWhenItsOverkillEnds)
{
    EnemyManager* troll = MakeEnemy("Troll");
    ASSERT_NE(troll, nullptr);
    SkinHandler* skin = troll->Skin();
    ASSERT_TRUE(troll->EnemyInfo()->enableOverkill);
    ASSERT_NE(skin->InaciveSkin(), nullptr);
    // The living state comes first: one model shown, the other hidden, and a solid collider.
    // Without these checks the swaps below could pass on a skin that started out swapped.
    auto* capsule = skin->GetGameObject()->GetComponent<Engine::CapsuleCollider>();
    EXPECT_TRUE(skin->AciveSkin()->ActiveSelf());
    EXPECT_FALSE(skin->InaciveSkin()->ActiveSelf());
    EXPECT_FALSE(capsule->IsTrigger());

    bool ended = false;
    Keep(Events().CharacterEvents().CharacterOverkilled()->Subscribe(
        [&](const std::shared_ptr<Brimrock::Level::OverkilledEventData>& data) { ended = data->CharacterManager() == troll; }));
    Hit(troll, 100000);
    EXPECT_TRUE(capsule->IsTrigger()) << "projectiles pass through the body";
    EXPECT_FALSE(skin->AciveSkin()->ActiveSelf());
    EXPECT_TRUE(skin->InaciveSkin()->ActiveSelf());
    skin->AciveSkin()->SetActive(true); // so the second swap shows

    // At 60 frames a second this allows 30 s for the overkill to end by itself. The check on the
    // event's character keeps another enemy's end from stopping the wait.
    ASSERT_TRUE(Engine::Runtime::RunUntil([&] { return ended; }, 60 * 30));
    const int layer = Brimrock::Services::LayerManager::CharacterMovementLayer();
    EXPECT_FALSE(skin->AciveSkin()->ActiveSelf());
    EXPECT_TRUE(skin->InaciveSkin()->ActiveSelf());
    // Both models change layer, including the one that is hidden at that moment.
    EXPECT_EQ(skin->AciveSkin()->Layer(), layer);
    EXPECT_EQ(skin->InaciveSkin()->Layer(), layer);

    // The squad's restore (a revive, the developer menu's restore) names nobody.
    Events().CharacterEvents().HpRestore(nullptr);
    EXPECT_TRUE(skin->HitCollider()->IsTrigger()) << "a restore naming nobody leaves the fallen body";
    Events().CharacterEvents().HpRestore(troll);
    EXPECT_FALSE(skin->HitCollider()->IsTrigger()) << "a revival naming the character";
}

TEST_F(SkinTest, AFakeDeathTipsTheBodyOnItsBack)
{
    auto record = Engine::Resources::Load<Brimrock::Data::EnemyInfo>(Data().Enemies()->GetInfoPath("Goblin"));
    // Set before the goblin is made, because the goblin takes its record at creation.
    record->fakeDeathAnimation = true;
    EnemyManager* goblin = MakeEnemy("Goblin");
    Hit(goblin, 1000);
    // Leaves time for the tipping to finish, so the checks below see the final pose.
    RunSeconds(0.9f);
    const Engine::Vector3 up = goblin->Skin()->GetTransform()->Up();
    // An up vector with no height means that the body lies flat. Its whole length is then along z,
    // and the absolute value accepts either sign.
    EXPECT_NEAR(up.y, 0.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(up.z), 1.0f, 1e-3f);
    EXPECT_TRUE(goblin->Skin()->AciveSkin()->ActiveSelf()) << "the goblin's record has no second model";
}

TEST_F(SkinTest, TheHiddenPartGoesAtTheOwnersAttackHitAndReturnsWhenItsAttackEnds)
{
    HeroManager* knight = MakeHero("Knight");
    HeroManager* ranger = MakeHero("Ranger");
    Weapon* sword = knight->SkinHandler()->GetWeapon();
    ASSERT_NE(sword, nullptr);
    EXPECT_EQ(sword->Manager(), knight);
    Engine::GameObject* blade = Engine::GameObject::Create("Blade");
    blade->GetTransform()->SetParent(sword->GetTransform());
    // The part to hide is assigned by hand, so the test does not depend on what the kit's sword
    // carries.
    sword->hiddenOnAttackTransform = blade->GetTransform();

    auto& characters = Events().CharacterEvents();
    // The other hero's event goes first, while the blade is visible. Had the weapon ignored whose
    // attack it is, the blade would already be gone here.
    characters.AnimationEventAttackHit(ranger);
    EXPECT_TRUE(blade->ActiveSelf());
    characters.AnimationEventAttackHit(knight);
    EXPECT_FALSE(blade->ActiveSelf());
    // The same order for the return: a stranger's end of attack must leave the blade hidden.
    characters.ExitAttackAnimation(ranger, 0, true);
    EXPECT_FALSE(blade->ActiveSelf()) << "another character's attack ended";
    characters.ExitAttackAnimation(knight, 0, true);
    EXPECT_TRUE(blade->ActiveSelf());
}

// ---------------------------------------------------------------- in a level of the kit

class WeaponInLevel : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        BrimTest::ResetGameSingletons();
        // Singletons and pools outlive a single test, so both are emptied here and again in
        // TearDown. The level is started only after that.
        Brimrock::Services::SceneObjectPool::ClearAll();
        if (auto chapter = Brimrock::Data::DataHub::Instance().Chapter()) chapter->SetCurrentChapter(0);
        BrimTest::PlayTheFirstPlainLevel();
    }
    void TearDown() override
    {
        // Undoes SetUp from the inside out: the game's objects go while the engine still runs, and
        // the engine goes last.
        BrimTest::ResetGameSingletons();
        Brimrock::Services::SceneObjectPool::ClearAll();
        BrimTest::EngineTest::TearDown();
    }
    static Brimrock::Services::ServicesHub& Hub() { return Brimrock::Services::ServicesHub::Instance(); }
    static int LiveFlashes()
    {
        int count = 0;
        // Looks through the whole world, whatever the parent. Searching for the prefix at position
        // 0 is a starts-with test, so a suffix added to a copy's name does not matter. The
        // condition adds 1 or 0.
        for (Engine::GameObject* object : Engine::GameObject::AllLive())
            count += object->ActiveInHierarchy() && object->Name().rfind("VFX_MuzzleFlash", 0) == 0;
        return count;
    }
    static int Flashes(Engine::Transform* under)
    {
        int count = 0;
        // Counts direct children only, so a flash that hangs deeper, for instance under a weapon,
        // is not included.
        for (Engine::Transform* child : under->Children())
            count += child->GetGameObject()->ActiveSelf() && child->GetGameObject()->Name().rfind("VFX_MuzzleFlash", 0) == 0;
        return count;
    }
};

TEST_F(WeaponInLevel, OnlyTheOwnersAttacksFlashAndOnlyWhileALevelIsActive)
{
    Hub().LevelService()->StartLevel();
    Engine::Runtime::Step();
    Brimrock::Level::LevelController* level = Hub().LevelService()->ActiveLevelController();
    ASSERT_NE(level, nullptr);
    Engine::Transform* squad = Engine::GameObject::Create("Squad")->GetTransform();
    auto heroes = Brimrock::Data::DataHub::Instance().Heroes();
    auto& assets = Hub().AssetServices()->Hero();
    ICharacterManager* ranger = assets.InstantiateCurrentHero(squad, heroes->GetInfo("Ranger")->BaseStats(),
                                                              heroes->GetInfo("Ranger"));
    ICharacterManager* mage = assets.InstantiateCurrentHero(squad, heroes->GetInfo("Mage")->BaseStats(),
                                                            heroes->GetInfo("Mage"));
    ASSERT_NE(ranger, nullptr);
    ASSERT_NE(mage, nullptr);
    // Turned by 90 degrees about y, the ranger looks along +x instead of +z. A flash left in its
    // default direction would fail the check on its forward.
    ranger->Root()->GetTransform()->SetEulerAngles(Engine::Vector3(0, 90, 0));

    auto& characters = Hub().EventsService()->CharacterEvents();
    characters.CharacterAttack(ranger);
    // Both heroes exist at this point, so a count of 1 also shows that the mage's staff kept
    // quiet.
    ASSERT_EQ(Flashes(level->GetTransform()), 1) << "the flash stays in the world, under the level";
    for (Engine::Transform* child : level->GetTransform()->Children()) {
        // The level has children of its own, which are skipped by name.
        if (child->GetGameObject()->Name().rfind("VFX_MuzzleFlash", 0) != 0) continue;
        Weapon* bow = ranger->SkinHandler()->GetWeapon();
        EXPECT_LT(Engine::Vector3::Distance(child->Position(), bow->MuzzleEffectRoot()->Position()), 1e-4f);
        EXPECT_LT(Engine::Vector3::Distance(child->Forward(), Engine::Vector3::right), 1e-4f)
            << "looking along the owner's skin";
    }
    // The mage's staff flashes for the mage only.
    characters.CharacterAttack(mage);
    // No frame has run since the first attack, so the ranger's flash is still there. One more
    // makes 2, and 3 would mean that the bow had answered the mage's attack.
    EXPECT_EQ(Flashes(level->GetTransform()), 2);

    Hub().LevelService()->DisposeActiveLevel();
    Engine::Runtime::Step();
    ASSERT_EQ(Hub().LevelService()->ActiveLevelController(), nullptr);
    // Measured instead of assumed to be 0: the check is that the attack adds nothing, whatever is
    // still alive from the level.
    const int before = LiveFlashes();
    characters.CharacterAttack(ranger);
    EXPECT_EQ(LiveFlashes(), before) << "between levels no flash is played";
}

} // namespace
