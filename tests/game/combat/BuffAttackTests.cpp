// The buff attack over the real squad service: which hero of the squad gets the buff, the
// inner attack, and each character's own copy of it. The squad members are stand-ins
// whose buffs handlers record what they are given.
#include "tests/game/characters/CharactersFixture.h"

#include "engine/core/Objects.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/combat/IAttackController.h"
#include "game/combat/buffs/IBuffsHandler.h"
#include "game/combat/buffs/SpeedBuffs.h"
#include "game/combat/skills/BuffAttackSkill.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace BuffAttackTest {

using Brimrock::Character::ICharacterManager;

class Buff final : public Brimrock::Combat::IBuff {
public:
    const std::string& BuffId() const override
    {
        static const std::string id = "TestBuff";
        return id;
    }
    ExpiredSignal& OnBuffExpired() override { return expired; }
    Brimrock::Combat::BuffPtr Copy() const override { return std::make_shared<Buff>(); }
    void ApplyBuff(Manager*, Manager*, Engine::Transform*) override {}
    void CustomUpdate(Manager*, float) override {}
    void Disable(Manager*) override {}
    void Reset(Manager*) override {}
    void DieCharacter(Manager*) override {}
    ExpiredSignal expired;
};

// Holds the buff or not as the test says; records each buff given and by whom.
class Buffs final : public Brimrock::Combat::IBuffsHandler {
public:
    void Initialize(ICharacterManager*, Brimrock::Character::IStatsHandler*,
                    std::shared_ptr<Brimrock::Services::Events::IEventsService>, Brimrock::Character::ISkinHandler*) override
    {
    }
    void AddBuff(ICharacterManager* sender, const Brimrock::Combat::BuffPtr& buff) override
    {
        given.push_back({sender, buff.get()});
    }
    bool HasBuff(const std::string& id) const override { return holds && id == "TestBuff"; }
    int GetBuffCount() const override { return holds ? 1 : 0; }
    int GetBuffCount(const std::string& id) const override { return HasBuff(id) ? 1 : 0; }

    bool holds = false;
    std::vector<std::pair<ICharacterManager*, Brimrock::Combat::IBuff*>> given;
};

// The inner attack: records its owner and each attack's arguments.
class Strike final : public Brimrock::Skills::IAttackSkill {
public:
    const std::string& Id() const override
    {
        static const std::string id = "Strike";
        return id;
    }
    Brimrock::Skills::AttackSkillPtr Copy() const override { return std::make_shared<Strike>(); }
    void Initialize(const std::shared_ptr<Brimrock::Data::CharacterInfo>&, ICharacterManager* sender) override
    {
        owner = sender;
    }
    void TryAttack(ICharacterManager* enemy, const Engine::Vector3& from, const Engine::Vector3& to, int damage,
                   bool isCritical, int layer, const std::string& vfx) override
    {
        attacks.push_back({enemy, from, to, damage, isCritical, layer, vfx, nullptr});
    }
    ICharacterManager* owner = nullptr;
    std::vector<Brimrock::Skills::AttackRequest> attacks;
};

class Member final : public Engine::MonoBehaviour, public ICharacterManager {
public:
    class Life final : public Brimrock::Character::IStatsHandler {
    public:
        int Health() const override { return 10; }
        bool IsDead() const override { return false; }
    };
    bool IsHero() const override { return true; }
    Engine::GameObject* Root() const override { return GetGameObject(); }
    Brimrock::Character::IStatsHandler* StatsHandler() const override { return &life; }
    Brimrock::Combat::IBuffsHandler* BuffsHandler() const override { return &buffs; }
    mutable Life life;
    mutable Buffs buffs;
};

} // namespace BuffAttackTest

BRIM_COMPONENT(BuffAttackTest::Member, "BuffAttackTest")

namespace {

using BuffAttackTest::Member;
using Brimrock::Character::ICharacterManager;
using Brimrock::BuffAttackSkill;

class BuffAttackSkillTest : public CharactersTest::CharactersTest {
protected:
    void SetUp() override
    {
        CharactersTest::CharactersTest::SetUp();
        source->buff = std::make_shared<BuffAttackTest::Buff>();
        source->attackSkill = std::make_shared<BuffAttackTest::Strike>();
    }
    void TearDown() override
    {
        for (Member* member : members) Squad()->RemoveHero(member);
        CharactersTest::CharactersTest::TearDown();
    }
    static std::shared_ptr<Brimrock::Character::HeroesGroupService> Squad()
    {
        return std::dynamic_pointer_cast<Brimrock::Character::HeroesGroupService>(Hub().HeroesGroupService());
    }
    // A squad of `count` members; the first one attacks.
    void MakeSquad(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto* member = Engine::GameObject::Create("Member" + std::to_string(i))->AddComponent<Member>();
            member->GetTransform()->SetPosition({1.0f + i, 0.5f, 2.0f});
            Squad()->AddHero(member);
            members.push_back(member);
        }
        skill = std::dynamic_pointer_cast<BuffAttackSkill>(source->Copy());
        skill->Initialize(nullptr, members.front());
    }
    void Attack() { skill->TryAttack(nullptr, {1, 2, 3}, {4, 5, 6}, 7, true, 8, "Smoke"); }
    BuffAttackTest::Strike& Inner() const { return dynamic_cast<BuffAttackTest::Strike&>(*skill->attackSkill); }

    std::shared_ptr<BuffAttackSkill> source = std::make_shared<BuffAttackSkill>();
    std::shared_ptr<BuffAttackSkill> skill;
    std::vector<Member*> members;
};

} // namespace

// One of the others already holds the buff: it always goes to the third hero, given by the
// attacker, after the inner attack with the attack's own arguments.
TEST_F(BuffAttackSkillTest, TheBuffGoesToTheHeroThatLacksIt)
{
    MakeSquad(3);
    members[1]->buffs.holds = true;
    for (int i = 0; i < 10; ++i) Attack();
    EXPECT_TRUE(members[1]->buffs.given.empty());
    ASSERT_EQ(members[2]->buffs.given.size(), 10u);
    EXPECT_EQ(members[2]->buffs.given.front().first, members[0]);
    EXPECT_EQ(members[2]->buffs.given.front().second, source->buff.get()) << "the template: the handler copies it";
    EXPECT_TRUE(members[0]->buffs.given.empty()) << "never the attacker";
    ASSERT_EQ(Inner().attacks.size(), 10u);
    const auto& request = Inner().attacks.front();
    EXPECT_EQ(request.from, (Engine::Vector3{1, 2, 3}));
    EXPECT_EQ(request.aimPoint, (Engine::Vector3{4, 5, 6}));
    EXPECT_EQ(request.damage, 7);
    EXPECT_TRUE(request.isCritical);
    EXPECT_EQ(request.layer, 8);
    EXPECT_EQ(request.destroyVfxName, "Smoke");
}

// When every other hero holds it, either of them gets it again.
TEST_F(BuffAttackSkillTest, WhenBothOthersHoldItEitherGetsItAgain)
{
    MakeSquad(3);
    members[1]->buffs.holds = true;
    members[2]->buffs.holds = true;
    for (int i = 0; i < 40; ++i) Attack();
    EXPECT_EQ(members[1]->buffs.given.size() + members[2]->buffs.given.size(), 40u);
    EXPECT_FALSE(members[1]->buffs.given.empty());
    EXPECT_FALSE(members[2]->buffs.given.empty());
}

// A squad of one: the inner attack and nothing else.
TEST_F(BuffAttackSkillTest, ASquadOfOneGetsTheInnerAttackOnly)
{
    MakeSquad(1);
    Attack();
    EXPECT_EQ(Inner().attacks.size(), 1u);
    EXPECT_TRUE(members[0]->buffs.given.empty());
}

// Two characters from one record each strike with an inner skill of their own, bound to
// them; the flags of a copy start cleared.
TEST_F(BuffAttackSkillTest, EachCharacterRunsItsOwnInnerSkill)
{
    MakeSquad(2);
    source->SetCanRicochet(true);
    auto first = std::dynamic_pointer_cast<BuffAttackSkill>(source->Copy());
    auto second = std::dynamic_pointer_cast<BuffAttackSkill>(source->Copy());
    first->Initialize(nullptr, members[0]);
    second->Initialize(nullptr, members[1]);
    ASSERT_NE(first->attackSkill, second->attackSkill);
    EXPECT_NE(first->attackSkill, source->attackSkill);
    EXPECT_EQ(dynamic_cast<BuffAttackTest::Strike&>(*first->attackSkill).owner, members[0]);
    EXPECT_EQ(dynamic_cast<BuffAttackTest::Strike&>(*second->attackSkill).owner, members[1]);
    EXPECT_EQ(first->buff, source->buff);
    EXPECT_FALSE(first->CanRicochet());
    EXPECT_TRUE(first->CanBeUsedWithoutTarget());
    EXPECT_THROW(first->TryAttackInGroup(nullptr, {}, {}, 1, false, 0, "", {}), Engine::NotImplementedException);
}

// The kit's heroes with their own buffs handlers: the Ranger's attack speeds up the Mage,
// since the Knight already has the buff.
TEST_F(BuffAttackSkillTest, RealHeroesTakeTheBuffThroughTheirHandlers)
{
    auto haste = std::make_shared<Brimrock::Combat::AttackSpeedBuff>();
    haste->percentage = 50;
    source->buff = haste;
    ICharacterManager* ranger = MakeHero("Ranger");
    ICharacterManager* knight = MakeHero("Knight");
    ICharacterManager* mage = MakeHero("Mage");
    ASSERT_TRUE(ranger && knight && mage);
    for (ICharacterManager* hero : {ranger, knight, mage}) Squad()->AddHero(hero);
    ASSERT_NE(knight->BuffsHandler(), nullptr);
    knight->BuffsHandler()->AddBuff(nullptr, haste);
    skill = std::dynamic_pointer_cast<BuffAttackSkill>(source->Copy());
    skill->Initialize(nullptr, ranger);
    Attack();
    EXPECT_EQ(Inner().attacks.size(), 1u);
    EXPECT_EQ(mage->BuffsHandler()->GetBuffCount(haste->BuffId()), 1);
    EXPECT_EQ(knight->BuffsHandler()->GetBuffCount(haste->BuffId()), 1);
    EXPECT_EQ(ranger->BuffsHandler()->GetBuffCount(haste->BuffId()), 0);
    for (ICharacterManager* hero : {ranger, knight, mage}) Squad()->RemoveHero(hero);
}
