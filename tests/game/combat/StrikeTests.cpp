// The strikes of the melee and ram skills (the sphere, the cone, one hit per collider,
// the attack point and its effect) and the charge arrow's lengths.
#include "tests/game/combat/EnemyCombatFixture.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/types/Exceptions.h"
#include "game/combat/skills/BullArrowIndicatorController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CombatTest {

// A hero that is only a root.
class StruckHero final : public Engine::MonoBehaviour, public ICharacterManager {
public:
    bool IsHero() const override { return true; }
    Engine::GameObject* Root() const override { return GetGameObject(); }
};

} // namespace CombatTest

BRIM_COMPONENT(CombatTest::StruckHero, "CombatTest")

namespace CombatTest {

namespace {

using Brimrock::Combat::BullArrowIndicatorController;
using Brimrock::Skills::BullRamAttackSkill;
using Brimrock::Skills::MeleeAttackSkill;
using Engine::Vector3;

// Strikes are made from Point, where the attacker stands, and read back from the base fixture's
// hits. That list grows with each strike, so a test that strikes twice and wants only the later
// hits clears it in between.
class StrikeTest : public EnemyCombatTest {
protected:
    void SetUp() override
    {
        EnemyCombatTest::SetUp();
        // The attacker stands on the same Point that Strike passes as the attack point, so
        // distances and angles from Off hold for the attacker and the strike alike.
        attacker = MakeWalker(Point);
    }
    // A hero collider (a sphere of 0.3 on the player layer) at `at`, on a new hero or as a
    // further collider of `owner`.
    StruckHero* MakeHero(const Vector3& at, StruckHero* owner = nullptr)
    {
        Engine::GameObject* object = Engine::GameObject::Create("Hero");
        object->SetLayer(Brimrock::Services::LayerManager::PlayerLayer());
        // The parent comes before the position, so `at` is a place in the world and not an offset
        // from the owner.
        if (owner) object->GetTransform()->SetParent(owner->GetTransform());
        object->GetTransform()->SetPosition(at);
        object->AddComponent<Engine::SphereCollider>()->SetRadius(0.3f);
        // A further collider gets no StruckHero of its own. Both colliders then lead to one
        // character, which is what the test of repeated hits needs.
        return owner ? owner : object->AddComponent<StruckHero>();
    }
    // Around the direction `degrees` off the attacker's forward (+z), `distance` away.
    static Vector3 Off(float degrees, float distance)
    {
        // The sine goes to x and the cosine to z, so 0 degrees lies straight ahead at +z, 90 at
        // +x, and negative angles on the -x side. Off(90, 2) is Point + (2, 0, 0).
        const float r = degrees * 3.14159265f / 180.0f;
        return Point + Vector3(std::sin(r), 0.0f, std::cos(r)) * distance;
    }
    // Strikes with a fresh copy set up for the attacker, so a test can change a field of `skill`
    // and strike again with the new value. No target and a zero vector are passed: the direction
    // of the cone has to come from the attacker.
    template <class Skill>
    void Strike(const Skill& skill, int damage = 7)
    {
        auto copy = skill.Copy();
        copy->Initialize(nullptr, attacker);
        // No frame runs between placing the colliders and the strike, so the new positions are
        // pushed to the physics by hand; otherwise the sphere could search the old ones.
        Engine::Physics::SyncTransforms();
        copy->TryAttack(nullptr, Point, Vector3::zero, damage, false, Brimrock::Services::LayerManager::PlayerLayer(), "");
    }
    int HitsOn(const ICharacterManager* target) const
    {
        int n = 0;
        for (const auto& hit : hits) n += hit->Target() == target ? 1 : 0;
        return n;
    }

    static constexpr Vector3 Point{4.5f, 1.0f, 4.5f};
    Walker* attacker = nullptr;
};

// A splash angle of 90 reaches 45 degrees to each side, so the hero at 44 is hit and the one at 46
// is not. The hero above is 3 away, inside the range of 4, and is still left out because it is not
// in front.
TEST_F(StrikeTest, MeleeHitsOnlyStrictlyInsideItsCone)
{
    MeleeAttackSkill skill;
    skill.splashAngle = 90.0f;
    skill.attackCheckRange = 4.0f;
    StruckHero* inside = MakeHero(Off(44.0f, 3.0f));
    StruckHero* outside = MakeHero(Off(46.0f, 3.0f));
    StruckHero* above = MakeHero(Point + Vector3(0.0f, 3.0f, 0.0f));
    Strike(skill, 12);
    EXPECT_EQ(HitsOn(inside), 1);
    EXPECT_EQ(HitsOn(outside), 0);
    EXPECT_EQ(HitsOn(above), 0);
    // Stops the test before hits[0] is read from an empty list.
    ASSERT_EQ(hits.size(), 1u);
    const auto& hit = *hits[0];
    EXPECT_TRUE(Brimrock::Services::Events::IsSameObject(hit.Sender(), attacker));
    EXPECT_EQ(hit.Damage(), 12);
    EXPECT_EQ(hit.PushSettings(), skill.pushParameters);
    EXPECT_EQ(hit.DamageObject, inside->GetGameObject());
    // The push is a flat direction of length 1; its strength is not in the force but travels with
    // the push settings.
    EXPECT_NEAR(hit.Force().Magnitude(), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(hit.Force().y, 0.0f);
    EXPECT_EQ(hit.DamageType(), Brimrock::Services::Events::DamageType::None);
    EXPECT_FALSE(hit.IsImpaled());
}

// With 360 degrees only the sphere decides. The hero's own collider and its child's give one hit
// each, so the same character is struck twice. The stone is on the player layer and in range but
// has no character above it, so the total stays at 2.
TEST_F(StrikeTest, EachColliderIsAHitAndCollidersOfNoCharacterArePassedOver)
{
    BullRamAttackSkill skill;
    skill.splashAngle = 360.0f;
    skill.attackCheckRange = 3.0f;
    StruckHero* hero = MakeHero(Off(0.0f, 1.0f));
    MakeHero(Off(10.0f, 1.5f), hero);
    Engine::GameObject* stone = Engine::GameObject::Create("Stone");
    stone->SetLayer(Brimrock::Services::LayerManager::PlayerLayer());
    stone->GetTransform()->SetPosition(Off(-20.0f, 1.0f));
    stone->AddComponent<Engine::SphereCollider>();
    Strike(skill);
    EXPECT_EQ(HitsOn(hero), 2);
    EXPECT_EQ(hits.size(), 2u);

    hits.clear();
    // At angle 0 even the hero exactly ahead is missed, since the comparison is strict: an offset
    // of 0 degrees is not less than a half angle of 0.
    skill.splashAngle = 0.0f;
    Strike(skill);
    EXPECT_TRUE(hits.empty());
}

// Turned 90 degrees, the attacker faces +x and the offset (0, 0, 2) becomes (2, 0, 0). The hero at
// x + 2.3 is then 0.3 from the sphere's centre, inside 0.6. The one at z + 2.3 is about 3 away,
// though an offset left unturned would have put the sphere on it.
TEST_F(StrikeTest, TheConeFollowsTheRootAtTheHitAndTheOffsetTurnsWithIt)
{
    MeleeAttackSkill skill;
    skill.splashAngle = 60.0f;
    skill.attackCheckRange = 0.6f;
    skill.offset = {0.0f, 0.0f, 2.0f};
    StruckHero* right = MakeHero(Point + Vector3(2.3f, 0.0f, 0.0f));
    StruckHero* ahead = MakeHero(Point + Vector3(0.0f, 0.0f, 2.3f));
    attacker->GetTransform()->SetRotation(Engine::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    Strike(skill);
    EXPECT_EQ(HitsOn(right), 1);
    EXPECT_EQ(HitsOn(ahead), 0);
}

// The first strike finds nobody: no effect is added, yet the marker appears. The second finds a
// hero the cone rejects: no hit, but the effect is played as one new child of the attacker.
TEST_F(StrikeTest, TheEffectPlaysWhenTheSphereFindsAnythingAndTheDebugMarkerAlways)
{
    MeleeAttackSkill skill;
    skill.splashAngle = 10.0f;
    skill.attackCheckRange = 2.0f;
    skill.applyPositionVfxType = "Slash";
    skill.debugCreatePrimitiveInAttackPoint = true;
    // Taken before the first strike, so later differences are the effect's doing and not children
    // the walker already had.
    const int children = attacker->GetTransform()->ChildCount();
    Strike(skill);
    EXPECT_EQ(attacker->GetTransform()->ChildCount(), children);
    Engine::GameObject* marker = Engine::GameObject::Find("Sphere");
    ASSERT_NE(marker, nullptr);
    EXPECT_FALSE(marker->GetComponent<Engine::SphereCollider>()->Enabled());
    EXPECT_EQ(marker->GetTransform()->Position(), Point);

    // Behind the attacker: found by the sphere, outside the cone.
    MakeHero(Off(180.0f, 1.0f));
    Strike(skill);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(attacker->GetTransform()->ChildCount(), children + 1);
    // Both strikes left a marker, and Find returns null only when neither remains, so each lives
    // for less than 2.1 seconds.
    RunSeconds(2.1f);
    EXPECT_EQ(Engine::GameObject::Find("Sphere"), nullptr);
}

// TryAttack is called directly because Strike fixes the layer and the critical flag, and here both
// matter.
TEST_F(StrikeTest, AStrikeNeedsNoTargetAndALayerWithoutNameHitsNothing)
{
    MeleeAttackSkill skill;
    skill.splashAngle = 180.0f;
    skill.attackCheckRange = 2.0f;
    StruckHero* hero = MakeHero(Off(0.0f, 1.0f));
    auto copy = skill.Copy();
    copy->Initialize(nullptr, attacker);
    Engine::Physics::SyncTransforms();
    // The hero is in range and in front, so only the layer can keep this strike from landing. The
    // next call differs in nothing but the layer and does hit.
    copy->TryAttack(nullptr, Point, Vector3::zero, 5, true, 31, "");
    EXPECT_TRUE(hits.empty());
    copy->TryAttack(nullptr, Point, Vector3::zero, 5, true, Brimrock::Services::LayerManager::PlayerLayer(), "");
    ASSERT_EQ(HitsOn(hero), 1);
    EXPECT_TRUE(hits[0]->IsCritical());
    EXPECT_THROW(copy->TryAttackInGroup(nullptr, Point, Point, 1, false, 0, "", {}), Engine::NotImplementedException);
    EXPECT_THROW(copy->CanRicochet(), Engine::NotImplementedException);
    EXPECT_THROW(copy->SetCanGoThrough(true), Engine::NotImplementedException);
    // The answer is no although the strike above landed with a null target: this flag does not
    // stop TryAttack.
    EXPECT_FALSE(copy->CanBeUsedWithoutTarget());
    EXPECT_FALSE(copy->ShouldGroupAttack());
}

// Works on an instance of the real prefab, so the two sprites and their starting state are those
// the game loads. A failed ASSERT in SetUp keeps the test body from running on null pointers.
class ArrowTest : public EnemyCombatTest {
protected:
    void SetUp() override
    {
        EnemyCombatTest::SetUp();
        Engine::GameObject* prefab = Engine::Resources::LoadPrefab("Prefabs/Vfx/VFX_RamArrow");
        ASSERT_NE(prefab, nullptr);
        arrow = Engine::Instantiate(prefab)->GetComponent<BullArrowIndicatorController>();
        ASSERT_NE(arrow, nullptr);
        active = arrow->activeArrow.Get();
        inactive = arrow->inactiveArrow.Get();
        ASSERT_TRUE(active && inactive);
    }
    BullArrowIndicatorController* arrow = nullptr;
    Engine::SpriteRenderer* active = nullptr;
    Engine::SpriteRenderer* inactive = nullptr;
};

// Progress is a share of the maximum distance: 0.5 of 8 draws the inactive arrow 4 long. At 1 the
// active arrow takes over at the full 8, then SetCurrentDistance shortens it, and 0 hides both.
TEST_F(ArrowTest, TheWindUpFillsTheInactiveArrowAndTheChargeShortensTheActiveOne)
{
    EXPECT_FALSE(active->Enabled());
    EXPECT_FALSE(inactive->Enabled());
    Walker* bull = MakeWalker();
    arrow->Initialize(bull->GetTransform());
    EXPECT_TRUE(inactive->Enabled());
    EXPECT_FLOAT_EQ(inactive->size.y, 0.0f);
    // Kept to show later that only the length changes while the width stays as the prefab has it.
    const float width = active->size.x;

    arrow->SetMaxDistance(8.0f);
    arrow->SetProgress(0.5f);
    EXPECT_FLOAT_EQ(inactive->size.y, 4.0f);
    EXPECT_FALSE(active->Enabled());
    arrow->SetProgress(1.0f);
    EXPECT_FLOAT_EQ(active->size.y, 8.0f);
    EXPECT_TRUE(active->Enabled());
    EXPECT_FALSE(inactive->Enabled());
    arrow->SetCurrentDistance(3.0f);
    EXPECT_FLOAT_EQ(active->size.y, 3.0f);
    EXPECT_FLOAT_EQ(active->size.x, width);
    arrow->SetCurrentDistance(0.0f);
    EXPECT_FALSE(active->Enabled());
    EXPECT_FALSE(inactive->Enabled());
}

// Without SetMaxDistance a distance of 0.3 is drawn 3.0 long, whereas in the test above, with a
// maximum set, 3.0 is drawn as 3.0.
TEST_F(ArrowTest, BeforeAMaximumTheDistanceIsDrawnTenTimesAndTheArrowFollowsItsEnemy)
{
    Walker* bull = MakeWalker({2.0f, 0.0f, 3.0f});
    bull->GetTransform()->SetRotation(Engine::Quaternion::Euler(0.0f, 30.0f, 0.0f));
    arrow->Initialize(bull->GetTransform());
    arrow->SetCurrentDistance(0.3f);
    EXPECT_FLOAT_EQ(active->size.y, 3.0f);
    // The arrow takes its enemy's place and turn during a frame, so one has to run before they are
    // compared.
    Engine::Runtime::Run(1);
    EXPECT_EQ(arrow->GetTransform()->Position(), bull->GetTransform()->Position());
    EXPECT_NEAR(Vector3::Angle(arrow->GetTransform()->Right(), bull->GetTransform()->Right()), 0.0f, 0.01f);

    // Once the enemy is gone the arrow stays where it was.
    Engine::DestroyImmediate(bull->GetGameObject());
    // The frame after the destruction shows that the arrow's update copes with an enemy that no
    // longer exists.
    Engine::Runtime::Run(1);
    EXPECT_EQ(arrow->GetTransform()->Position(), Vector3(2.0f, 0.0f, 3.0f));
}

} // namespace

} // namespace CombatTest
