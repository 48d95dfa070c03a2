// The overkill phase of a dead enemy: how it ends (reserve used up, time out, no phase at
// all), what a hit does during and after it, the fall check, and the bounce that one hit
// at a time may start.
#include "tests/game/level/loot/LootFixture.h"

#include "game/level/overkill/OverKillController.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/events/CharacterDamagedInfo.h"

using namespace LootTest;
using Brimrock::Level::OverKillController;
using Brimrock::Level::OverkilledEventData;

namespace {

// Drives the overkill controller of a single enemy through events and frames, and logs what it
// reports. Enemy() builds the body and makes it the target of Die() and Hit(), the game raises its
// events in return, and the handlers note each end of a phase, each start and each reported fall.
// Enemy() has to come before Die() and Hit(), which read the stored pointer.
class Overkill : public LootFixture {
protected:
    void SetUp() override
    {
        LootFixture::SetUp();
        auto& characters = Events().CharacterEvents();
        Keep(characters.CharacterOverkilled()->Subscribe(
            [this](const std::shared_ptr<OverkilledEventData>& d) { ends.push_back({d->CharacterManager(), d->IsSuccess(), d->IsShakeEnabled(), Engine::Time::FrameCount()}); }));
        Keep(characters.CharacterOverkillStarted()->Subscribe([this](ICharacterManager*) { ++starts; }));
        Keep(characters.CharacterFell()->Subscribe([this](ICharacterManager*) { ++falls; }));
    }

    // Replaces the enemy that Die() and Hit() act on, so a second body in the same test is added
    // with AddEnemy() instead.
    OverKillController* Enemy(std::shared_ptr<Brimrock::Data::EnemyInfo> info)
    {
        record = std::move(info);
        enemy = AddEnemy(Engine::Vector3::zero);
        auto* controller = enemy->GetGameObject()->AddComponent<OverKillController>();
        controller->Initialize(enemy, record);
        return controller;
    }
    // Both shake flags are on, so a missing shake or fall report in a test comes from the
    // controller's rules unless the test turns the flag off.
    static std::shared_ptr<Brimrock::Data::EnemyInfo> WithOverkill(float duration, int heals)
    {
        auto info = std::make_shared<Brimrock::Data::EnemyInfo>();
        info->enableOverkill = true;
        info->duration = duration;
        info->additionalHeals = heals;
        info->shakeOnOverkill = true;
        info->shakeOnFell = true;
        return info;
    }
    void Die() { Events().CharacterEvents().DieCharacter(enemy); }
    // Hits the fixture's enemy unless another target is given.
    void Hit(int damage, ICharacterManager* target = nullptr)
    {
        Events().CharacterEvents().DamageCharacter(std::make_shared<Brimrock::Services::Events::CharacterDamagedInfo>(
            nullptr, target ? target : enemy, damage, false, Engine::Vector3(1, 0, 0), nullptr, nullptr,
            Brimrock::Services::Events::DamageType::None, false));
    }

    // A copy of the event's values, so nothing depends on how long the event data lives.
    struct End {
        ICharacterManager* enemy;
        bool success;
        bool shake;
        // The frame in which the end was reported, which tells an end inside the death event from
        // one in a later frame.
        std::int64_t frame;
    };
    std::vector<End> ends;
    int starts = 0;
    int falls = 0;
    std::shared_ptr<Brimrock::Data::EnemyInfo> record;
    TestEnemy* enemy = nullptr;
};

} // namespace

// With no phase to play, the end is reported inside the death event itself, as not successful. The
// record's shake flag has no effect, no start is reported, and the later hit brings no second end.
TEST_F(Overkill, WithoutAPhaseTheEndComesAtDeathNeitherCompletedNorShaking)
{
    auto info = std::make_shared<Brimrock::Data::EnemyInfo>();
    info->shakeOnOverkill = true; // ignored without a phase
    OverKillController* controller = Enemy(info);
    EXPECT_FALSE(controller->IsOverKillEnabled());

    Die();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].enemy, enemy);
    EXPECT_FALSE(ends[0].success);
    EXPECT_FALSE(ends[0].shake);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(controller->IsOverKillActive());
    EXPECT_FALSE(enemy->blocked) << "nothing else happens";

    Hit(100);
    RunFrames(10);
    EXPECT_EQ(ends.size(), 1u);
}

// An empty reserve does not complete the phase by itself: the death starts it, frames pass, and it
// takes a hit to finish it. Hits before the death leave the reserve alone.
TEST_F(Overkill, WithNoReserveTheFirstHitAfterDeathCompletesThePhase)
{
    OverKillController* controller = Enemy(WithOverkill(3.0f, 0));
    Hit(5); // alive: not counted
    EXPECT_EQ(controller->CurrentHeals(), 0);
    EXPECT_TRUE(ends.empty());

    Die();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(controller->IsOverKillActive());
    RunFrames(3);
    EXPECT_TRUE(ends.empty());
    Hit(1);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].success);
    EXPECT_TRUE(ends[0].shake) << "the record's shakeOnOverkill";
    EXPECT_TRUE(enemy->blocked);
    EXPECT_FALSE(controller->IsOverKillActive());
    EXPECT_TRUE(controller->IsOverkilled());

    Hit(1);
    // Longer than the phase of 3 s, so a timer still running after the completion would show up as
    // a second end.
    RunSeconds(4.0);
    EXPECT_EQ(ends.size(), 1u) << "hits and time after the end change nothing";
    // The completing hit took the reserve from 0 to -1. It is not clamped at 0, and the hit after
    // the end was not counted, or it would be -2.
    EXPECT_EQ(controller->CurrentHeals(), -1);
}

// 10 - 4 leaves 6, the 50 dealt to the other body changes nothing, and 6 - 6 reaches 0, which is
// enough to complete the phase.
TEST_F(Overkill, AReserveIsEatenByTheHitsOnThisBodyOnly)
{
    OverKillController* controller = Enemy(WithOverkill(3.0f, 10));
    TestEnemy* other = AddEnemy(Engine::Vector3(5, 0, 0), "Other");
    Die();
    Hit(4);
    Hit(50, other);
    EXPECT_EQ(controller->CurrentHeals(), 6);
    Hit(6);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].success);
}

// Even a duration of 0 does not end the phase inside the death event; the time is checked in the
// next frame. A phase that ran out still blocks the enemy and shakes, and only the success flag
// differs.
TEST_F(Overkill, WithNoTimeThePhaseFailsInTheNextFrame)
{
    OverKillController* controller = Enemy(WithOverkill(0.0f, 5));
    Die();
    EXPECT_TRUE(ends.empty());
    const std::int64_t deathFrame = Engine::Time::FrameCount();
    RunFrames(1);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].frame, deathFrame + 1);
    EXPECT_FALSE(ends[0].success);
    EXPECT_TRUE(ends[0].shake);
    EXPECT_TRUE(enemy->blocked);
    EXPECT_FALSE(controller->IsOverKillActive());
}

TEST_F(Overkill, ThePhaseRunsOnGameTime)
{
    Enemy(WithOverkill(1.0f, 5));
    Die();
    Engine::Time::SetTimeScale(0.5f);
    // 122 frames, or 1.906 s. At half speed that is 0.953 s of game time, just short of the
    // phase's 1 s.
    RunSeconds(1.9);
    EXPECT_TRUE(ends.empty());
    // 13 more frames make 135, or 2.109 s, which is 1.055 s of game time, so the phase has run
    // out.
    RunSeconds(0.2);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].success);
}

// ------------------------------------------------------------------ fall check

struct FallCase {
    float tilt; // degrees about the x axis
    bool fires;
};

class OverkillFall : public Overkill, public ::testing::WithParamInterface<FallCase> {};

// The long phase and the large reserve keep the phase from ending during the test. The body is
// already tilted before the death, which shows that the check starts with the death and not with
// the tilt.
TEST_P(OverkillFall, TheFallCountsOnlyStrictlyBetween85And95DegreesAndOnce)
{
    const FallCase c = GetParam();
    OverKillController* controller = Enemy(WithOverkill(10.0f, 100));
    enemy->GetTransform()->SetRotation(Engine::Quaternion::Euler(c.tilt, 0, 0));
    RunFrames(2);
    EXPECT_EQ(falls, 0) << "no check before the death";
    Die();
    RunFrames(3);
    // Three frames passed with the body still tilted, yet a single fall is reported.
    EXPECT_EQ(falls, c.fires ? 1 : 0);
    // The check turns itself off when it fires and otherwise goes on watching.
    EXPECT_EQ(controller->IsCharacterFellCheckEnabled(), !c.fires);
}

// The limits themselves, 85 and 95, must not fire, while half a degree inside them must. Lying
// upside down at 180 degrees is no fall either.
INSTANTIATE_TEST_SUITE_P(Angles, OverkillFall,
                         ::testing::Values(FallCase{0.0f, false}, FallCase{85.0f, false}, FallCase{85.5f, true},
                                           FallCase{90.0f, true}, FallCase{94.5f, true}, FallCase{95.0f, false},
                                           FallCase{180.0f, false}));

// The phase of 0 s is over before the body tips, and the check still fires. It turns itself off
// even when the record asks for no shake; only the report is left out.
TEST_F(Overkill, TheFallCheckGoesOnAfterThePhaseEndedAndAFallWithoutShakeIsNotReported)
{
    auto info = WithOverkill(0.0f, 5);
    info->shakeOnFell = false;
    OverKillController* controller = Enemy(info);
    Die();
    RunFrames(2);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(controller->IsCharacterFellCheckEnabled());
    // Tilted about the z axis here, and about x in the cases above: the direction of the fall does
    // not matter.
    enemy->GetTransform()->SetRotation(Engine::Quaternion::Euler(0, 0, 90));
    RunFrames(1);
    EXPECT_FALSE(controller->IsCharacterFellCheckEnabled()) << "it fired";
    EXPECT_EQ(falls, 0) << "no shake asked for";
}

// ------------------------------------------------------------------ bounce

TEST_F(Overkill, HitsDuringABounceStartNoSecondOneAndEachBounceLeavesTheBodyOnePercentLarger)
{
    // Off unless set, as the last test shows. The reserve of 100 keeps these few hits from ending
    // the phase.
    Data().GameTimings()->isBounceEnabled = true;
    OverKillController* controller = Enemy(WithOverkill(10.0f, 100));
    Die();

    Hit(1);
    EXPECT_TRUE(controller->IsBouncing());
    // 4 frames are 0.0625 s, so the next two hits fall within the 0.2 s of shake.
    RunFrames(4);
    Hit(1);
    Hit(1);
    // 0.2 s of shake, then 0.1 s to the new size.
    RunSeconds(0.4);
    EXPECT_FALSE(controller->IsBouncing());
    // Three separate bounces would have given 1.01 * 1.01 * 1.01, about 1.0303.
    EXPECT_FLOAT_EQ(controller->CurrentSizeValue(), 1.01f) << "one bounce for three hits";
    EXPECT_NEAR(enemy->GetTransform()->LocalScale().x, 1.01f, 1e-4f);

    Hit(1);
    RunSeconds(0.4);
    // The growth builds on the size already reached, 1.01 * 1.01 = 1.0201, and not on the original
    // size.
    EXPECT_FLOAT_EQ(controller->CurrentSizeValue(), 1.01f * 1.01f) << "a new hit after the bounce bounces again";
    EXPECT_NEAR(enemy->GetTransform()->LocalScale().y, 1.01f * 1.01f, 1e-4f);
}

// The hit still counts as an overkill hit; without the switch it just leaves the scale at 1.
TEST_F(Overkill, WithoutTheBounceSwitchHitsLeaveTheBodyAsItIs)
{
    OverKillController* controller = Enemy(WithOverkill(10.0f, 100));
    Die();
    Hit(1);
    EXPECT_FALSE(controller->IsBouncing());
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(enemy->GetTransform()->LocalScale().x, 1.0f);
}
