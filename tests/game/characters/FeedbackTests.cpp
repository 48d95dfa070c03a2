// What a character shows and sounds like on a baked room: its own effects at the moments
// of its life (pick-up cool-downs, the hit splash turned to the attacker, running dust, the
// death burst that stays, the stun marker), the death blink and the hit shake, the floating
// numbers and their styles, the attack and hit sounds, and the exit arrow after a cleared
// room.
#include "tests/game/characters/CharactersFixture.h"
#include "tests/support/AllocationCounter.h"

#include "devtools/game/UaService.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Renderer.h"
#include "framework/common/SingletonComponent.h"
#include "game/characters/presentation/BlinkAndShake.h"
#include "game/characters/presentation/CharacterMessageHandler.h"
#include "game/characters/presentation/CharacterVfx.h"
#include "game/characters/presentation/DoorDirectionController.h"
#include "game/level/ILevelService.h"
#include "game/level/IVfxService.h"
#include "game/level/LevelController.h"
#include "game/level/objects/LevelMarkers.h"
#include "game/services/events/CharacterDamagedInfo.h"
#include "game/services/helpers/AnimationEventsHandler.h"
#include "modules/audio/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace CharactersTest;
using Brimrock::Character::BlinkTweener;
using Brimrock::Character::DoorDirectionController;
using Brimrock::Character::HitShakeController;
using Brimrock::Character::Messages::CharacterMessageHandler;
using Brimrock::Character::Messages::CharacterStateType;
using Brimrock::Character::Vfxs::BaseVfxController;
using Brimrock::Character::Vfxs::StunEffect;
using Brimrock::Data::VfxType;
using Brimrock::Level::LootItemType;
using Brimrock::Services::Events::CharacterDamagedInfo;

namespace {

// Active copies of an effect template directly under `parent`.
int Copies(Engine::Transform* parent, const std::string& templateName)
{
    // Only direct children that are active count, so an effect switched off or parented deeper is
    // left out. rfind with position 0 is a prefix test: a copy whose name carries a suffix after
    // the template's still matches.
    int count = 0;
    for (Engine::Transform* child : parent->Children())
        count += child->GetGameObject()->ActiveSelf() && child->GetGameObject()->Name().rfind(templateName, 0) == 0;
    return count;
}

Engine::Transform* FirstCopy(Engine::Transform* parent, const std::string& templateName)
{
    // Same match as in Copies, taken in child order; with several active copies the earliest child
    // wins, and with none the result is null, which callers assert on before using it.
    for (Engine::Transform* child : parent->Children())
        if (child->GetGameObject()->ActiveSelf() && child->GetGameObject()->Name().rfind(templateName, 0) == 0) return child;
    return nullptr;
}

void HitWithForce(ICharacterManager* target, int damage, const Engine::Vector3& force)
{
    // Only the target, the damage and the force vary between calls. With the other arguments null,
    // false or None, a difference in splash or shake direction can only come from the force.
    Brimrock::Services::ServicesHub::Instance().EventsService()->CharacterEvents().DamageCharacter(std::make_shared<CharacterDamagedInfo>(
        nullptr, target, damage, false, force, nullptr, nullptr, DamageType::None, false));
}

// Returns a pointer into the record's own list, so writing through it changes the record that the
// character's effects read. It is null for a type the list lacks; the callers below dereference it
// at once, so they may only ask for types the hero's record has.
Brimrock::Data::VfxInfo* Entry(const std::shared_ptr<Brimrock::Data::CharacterVfxsInfo>& info, VfxType type)
{
    for (auto& entry : info->vfxInfos)
        if (entry.type == type) return &entry;
    return nullptr;
}

class FeedbackTest : public CharactersTest::CharactersTest {
protected:
    void SetUp() override
    {
        CharactersTest::CharactersTest::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no test here runs on a
        // room that was not baked.
        ASSERT_TRUE(baked_);
    }
    // The troll's shared record, before a troll is built from it.
    static std::shared_ptr<Brimrock::Data::EnemyInfo> TrollRecord()
    {
        // Loading hands out the record itself, not a private copy for the test: the tests write
        // their durations and colours into it and only then call MakeEnemy, so that the troll is
        // built with them.
        return Engine::Resources::Load<Brimrock::Data::EnemyInfo>(Data().Enemies()->GetInfoPath("Troll"));
    }
};

// ---------------------------------------------------------------- effects

TEST_F(FeedbackTest, APickUpSparklesOncePerCoolDownAndManaHasItsOwn)
{
    HeroManager* ranger = MakeHero("Ranger");
    ASSERT_NE(ranger, nullptr);
    auto info = ranger->HeroInfo()->GetCharacterVfxsInfo();
    // Half a second is longer than the whole burst of coins below, while the mana timer of 0
    // leaves only the limit of one effect per frame.
    Entry(info, VfxType::CoinCollect)->timerOfAdding = 0.5f;
    Entry(info, VfxType::GemCollect)->timerOfAdding = 0.0f;
    Engine::Transform* root = ranger->Root()->GetTransform();
    auto& characters = Events().CharacterEvents();

    for (int i = 0; i < 10; ++i) {
        characters.CollectCoin(ranger, LootItemType::Coin);
        Engine::Runtime::Run(2); // ten coins within a third of a second
    }
    EXPECT_EQ(Copies(root, "VFX_CoinCollect"), 1);
    characters.CollectCoin(ranger, LootItemType::Mana);
    characters.CollectCoin(ranger, LootItemType::Mana);
    EXPECT_EQ(Copies(root, "VFX_GemCollect"), 1) << "mana cools down on its own; without a timer, once a frame";
    // One frame is enough to lift the limit of a zero timer, so the next mana sparkles again while
    // the coins are still cooling down.
    Engine::Runtime::Run(1);
    characters.CollectCoin(ranger, LootItemType::Mana);
    EXPECT_EQ(Copies(root, "VFX_GemCollect"), 2);

    // The loop's 20 frames, the one frame for mana and these 0.2 s make about 0.55 s since the
    // first coin, past its 0.5 s. The last refused coin came only about 0.25 s ago, so the second
    // sparkle also shows that refused coins do not restart the cool-down.
    RunSeconds(0.2f); // the coin cool-down has run out
    characters.CollectCoin(ranger, LootItemType::Coin);
    EXPECT_EQ(Copies(root, "VFX_CoinCollect"), 2);
    // Another hero's pick-up is not this hero's.
    HeroManager* knight = MakeHero("Knight");
    characters.CollectCoin(knight, LootItemType::Coin);
    EXPECT_EQ(Copies(root, "VFX_CoinCollect"), 2);
}

// A fight's loot reaches the heroes in a stream: pick-up after pick-up finds its cool-down
// run out and starts it again, with no heap call once the effects' pool holds the stream.
TEST_F(FeedbackTest, APickUpAfterItsCoolDownRanOutTakesNoHeap)
{
    HeroManager* ranger = MakeHero("Ranger");
    ASSERT_NE(ranger, nullptr);
    auto info = ranger->HeroInfo()->GetCharacterVfxsInfo();
    // The timers are shortened to 0.1 s so that the 0.5 s pause in the stream outlasts them with a
    // wide margin.
    Entry(info, VfxType::CoinCollect)->timerOfAdding = 0.1f;
    Entry(info, VfxType::GemCollect)->timerOfAdding = 0.1f;
    Engine::Transform* root = ranger->Root()->GetTransform();
    auto& characters = Events().CharacterEvents();
    // The pick-ups' own heap calls, and the effects they played; the frames between them
    // run the whole room, which is not what is counted.
    auto stream = [&](long& made) {
        // Counts what is visible now. Taken right before and right after a pair of pick-ups, with
        // no frame between, the difference is what that pair played, even if older effects are
        // still showing.
        auto effects = [&] { return Copies(root, "VFX_CoinCollect") + Copies(root, "VFX_GemCollect"); };
        int played = 0;
        for (int i = 0; i < 5; ++i) {
            const int shown = effects();
            // The counter is read directly around the two events. Counting the effects stays
            // outside this span, because it builds name strings that could use the heap
            // themselves.
            const long before = AllocationCount();
            characters.CollectCoin(ranger, LootItemType::Coin);
            characters.CollectCoin(ranger, LootItemType::Mana);
            made += AllocationCount() - before;
            played += effects() - shown;
            RunSeconds(0.5f);
        }
        return played;
    };
    // The first stream fills the pool and lets containers reach their size; its heap calls are
    // expected and its count is thrown away.
    long warming = 0;
    stream(warming);
    long made = 0;
    // Five rounds of one coin and one mana give 10 effects. The check is needed beside the next
    // one: pick-ups refused by their cool-down would also use no heap, and a count of 0 would then
    // prove nothing.
    EXPECT_EQ(stream(made), 10) << "every pick-up came after its cool-down";
    EXPECT_EQ(made, 0);
}

TEST_F(FeedbackTest, TheHitSplashFacesTheAttackerAndDustFollowsTheRunning)
{
    HeroManager* knight = MakeHero("Knight");
    ASSERT_NE(knight, nullptr);
    // Two parents are in play: the hit splash is looked for under the effects root, the running
    // dust under the character's own root.
    Engine::Transform* effects = knight->SkinHandler()->EffectsRoot();
    // The force pushes the knight towards +x, so the attacker stands on the -x side and the splash
    // must look along Vector3::left, against the force.
    HitWithForce(knight, 1, {3.0f, 0.0f, 0.0f});
    Engine::Transform* splash = FirstCopy(effects, "VFX_Hit");
    ASSERT_NE(splash, nullptr);
    EXPECT_LT(Engine::Vector3::Distance(splash->Forward(), Engine::Vector3::left), 1e-4f);

    Engine::Transform* root = knight->Root()->GetTransform();
    auto& characters = Events().CharacterEvents();
    characters.ChangeMovementState(knight, true);
    EXPECT_EQ(Copies(root, "VFX_RunDust"), 1);
    characters.ChangeMovementState(knight, false);
    // No frame runs between the event and the count, so the dust has to be stopped by the event
    // itself and not by a later update.
    EXPECT_EQ(Copies(root, "VFX_RunDust"), 0);
    characters.ChangeMovementState(knight, true);
    EXPECT_EQ(Copies(root, "VFX_RunDust"), 1) << "a new run plays fresh dust";
}

// A fight's first dust and first hits find room under a character's root and its effects
// root, hero or enemy: neither list grows at the character's first step or hit.
TEST_F(FeedbackTest, ACharacterHasRoomForItsEffectsBeforeTheFirst)
{
    HeroManager* knight = MakeHero("Knight");
    EnemyManager* troll = MakeEnemy("Troll");
    ASSERT_NE(knight, nullptr);
    ASSERT_NE(troll, nullptr);
    // The casts give the hero and the enemy one common pointer type, which the braced list needs
    // before a single loop can walk both.
    for (Brimrock::Character::ICharacterManager* character : {static_cast<Brimrock::Character::ICharacterManager*>(knight),
                                                              static_cast<Brimrock::Character::ICharacterManager*>(troll)}) {
        for (Engine::Transform* parent : {character->Root()->GetTransform(), character->SkinHandler()->EffectsRoot()}) {
            ASSERT_NE(parent, nullptr);
            // Capacity is compared, not size, because no effect has been played yet. A vector
            // grows without a new allocation until its size passes its capacity, so this is the
            // room a first step or hit finds.
            EXPECT_GE(parent->Children().capacity(), Brimrock::Level::IVfxService::EffectsAtOnce)
                << parent->GetGameObject()->Name();
        }
    }
}

TEST_F(FeedbackTest, TheDeathBurstStaysInTheLevelAndTheBodysEffectsGoBack)
{
    // Below the heroes' last-chance threshold, so one hit kills.
    HeroManager* ranger = MakeHero("Ranger", Stats{10, 10, 0, 0.0f, 1.0f, 6.0f});
    ASSERT_NE(ranger, nullptr);
    Engine::Transform* root = ranger->Root()->GetTransform();
    auto* relay = ranger->Root()->GetComponentInChildren<Brimrock::Helpers::AnimationEventsHandler>(true);
    ASSERT_NE(relay, nullptr);
    // The relay's hit moment is raised by hand, which gives the muzzle flash at a known point
    // without playing an attack animation up to it.
    relay->OnHitEvent();
    EXPECT_EQ(Copies(root, "VFX_MuzzleFlash"), 1) << "the attack hit moment";
    Events().CharacterEvents().ChangeMovementState(ranger, true);
    ASSERT_EQ(Copies(root, "VFX_RunDust"), 1);

    // Read before the kill, since the root is turned and destroyed further down and can no longer
    // be asked for its position.
    const Engine::Vector3 diedAt = root->Position();
    Hit(ranger, 100000);
    ASSERT_TRUE(ranger->StatsHandler()->IsDead());
    // Both effects were active just before the hit, and no frame has run since: the death itself
    // must take them off the body.
    EXPECT_EQ(Copies(root, "VFX_MuzzleFlash"), 0);
    EXPECT_EQ(Copies(root, "VFX_RunDust"), 0);
    Engine::Transform* burst = FirstCopy(level_->GetTransform(), "VFX_Death");
    ASSERT_NE(burst, nullptr) << "under the body's parent";
    root->SetEulerAngles({90.0f, 0.0f, 0.0f});
    // A burst still parented to the body would be destroyed with it here. The two frames after it
    // let the destruction finish before the burst is examined.
    Engine::Destroy(ranger->Root());
    Engine::Runtime::Run(2);
    // Asserted first, because the lines after it dereference the burst and must not run on a
    // destroyed object.
    ASSERT_TRUE(Engine::IsAlive(burst));
    EXPECT_TRUE(burst->GetGameObject()->ActiveSelf());
    EXPECT_LT(Engine::Vector3::Distance(burst->Position(), diedAt), 1e-4f);
}

TEST_F(FeedbackTest, TheStunMarkerShowsThroughTheOverkillAndMissingEntriesPlayNothing)
{
    // Shortens the overkill phase to half a second so that the 0.6 s run at the end passes it. It
    // has to be written before the troll is made.
    TrollRecord()->duration = 0.5f;
    EnemyManager* troll = MakeEnemy("Troll");
    ASSERT_NE(troll, nullptr);
    auto* vfx = troll->Root()->GetComponent<BaseVfxController>();
    ASSERT_NE(vfx, nullptr);
    StunEffect* stun = vfx->GetStunEffect();
    ASSERT_NE(stun, nullptr);
    // The marker exists from the troll's creation and is merely switched on and off, so the same
    // pointer serves for the checks before, during and after the phase.
    EXPECT_FALSE(stun->GetGameObject()->ActiveSelf());

    // An enemy's list has no dash, level-up or pick-up effect.
    Engine::LogCapture capture;
    // Counts children whether active or not, so even an effect that was added and switched off
    // again would show. Together with the warning count it requires a missing entry to be passed
    // over silently.
    const std::size_t childrenBefore = troll->Root()->GetTransform()->Children().size();
    auto& characters = Events().CharacterEvents();
    characters.OccurDash(troll);
    characters.CollectCoin(troll, LootItemType::Coin);
    EXPECT_EQ(troll->Root()->GetTransform()->Children().size(), childrenBefore);
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 0u);

    Hit(troll, 100000);
    EXPECT_TRUE(stun->GetGameObject()->ActiveSelf()) << "the overkill phase has started";
    RunSeconds(0.6f);
    EXPECT_FALSE(stun->GetGameObject()->ActiveSelf()) << "the phase ran out";
}

// ---------------------------------------------------------------- blink and shake

TEST_F(FeedbackTest, TheHitShakeMakesThreeFallingJoltsAlongTheHitAndRestartsOnTheNext)
{
    HeroManager* knight = MakeHero("Knight");
    ASSERT_NE(knight, nullptr);
    Engine::Runtime::Run(1); // the shake listens from its first frame
    Engine::Transform* anchor = knight->Skin()->ShakeTarget();
    ASSERT_NE(anchor, nullptr);
    // The anchor's own resting place need not be zero, so it is recorded before the first hit and
    // the expected jolts are measured from it.
    const Engine::Vector3 rest = anchor->LocalPosition();

    // The force is 4 units long, the later ones 1 and 2, yet the first jolt stays at 0.15: the
    // direction of the force is used, its strength is not.
    HitWithForce(knight, 1, {0.0f, 0.0f, 4.0f});
    // Each move lasts 0.05 s, three frames: out 0.15, back, out 0.10, back, out 0.05, back.
    const float expected[] = {0.15f, 0.0f, 0.10f, 0.0f, 0.05f, 0.0f};
    for (int move = 0; move < 6; ++move) {
        // Three frames end exactly one move, so the samples fall on the turning points: 0.15 after
        // frame 3, rest after frame 6, 0.10 after frame 9, and so on to rest after frame 18.
        Engine::Runtime::Run(3);
        const Engine::Vector3 offset = anchor->LocalPosition() - rest;
        EXPECT_NEAR(offset.z, expected[move], 1e-3f) << "move " << move;
        EXPECT_NEAR(offset.x, 0.0f, 1e-5f);
    }

    HitWithForce(knight, 1, {0.0f, 0.0f, 1.0f});
    // Four frames is one frame into the way back from the first jolt, so the anchor is still well
    // off its rest when the next hit arrives.
    Engine::Runtime::Run(4);
    EXPECT_GT((anchor->LocalPosition() - rest).z, 0.05f);
    HitWithForce(knight, 1, {-2.0f, 0.0f, 0.0f});
    // Checked before a frame runs. If the new shake started from the displaced point instead, its
    // end would be displaced too, and the model would drift a little with repeated hits.
    EXPECT_LT(Engine::Vector3::Distance(anchor->LocalPosition(), rest), 1e-6f) << "back to rest at once";
    Engine::Runtime::Run(3);
    const Engine::Vector3 offset = anchor->LocalPosition() - rest;
    EXPECT_NEAR(offset.x, -0.15f, 1e-3f) << "in the new hit's direction";
    EXPECT_NEAR(offset.z, 0.0f, 1e-5f);
}

TEST_F(FeedbackTest, HitsThatCutTheShakeShortReplayItFromRestAndItEndsAtRest)
{
    HeroManager* knight = MakeHero("Knight");
    ASSERT_NE(knight, nullptr);
    Engine::Runtime::Run(1);
    Engine::Transform* anchor = knight->Skin()->ShakeTarget();
    ASSERT_NE(anchor, nullptr);
    const Engine::Vector3 rest = anchor->LocalPosition();
    // Each hit lands while the last shake still plays, at a different stage of it.
    for (int frames = 1; frames <= 7; ++frames) {
        // Hit n comes n - 1 frames after the one before it, against 18 frames for a full shake.
        // The cuts therefore fall on the way out, at the peak, on the way back and in the second
        // jolt.
        HitWithForce(knight, 1, {0.0f, 0.0f, 1.0f});
        EXPECT_LT(Engine::Vector3::Distance(anchor->LocalPosition(), rest), 1e-6f) << "hit " << frames;
        Engine::Runtime::Run(frames);
    }
    HitWithForce(knight, 1, {1.0f, 0.0f, 0.0f});
    // The last hit points along x while the seven before it pointed along z, so the 0.15 reached
    // after one move belongs to this replay alone.
    Engine::Runtime::Run(3);
    EXPECT_NEAR((anchor->LocalPosition() - rest).x, 0.15f, 1e-3f) << "the replay reaches the full jolt";
    // Thirty frames outlast the 15 still left of the shake, so what is measured is its final
    // place; any offset gathered over the restarts would remain visible here.
    Engine::Runtime::Run(30);
    EXPECT_LT(Engine::Vector3::Distance(anchor->LocalPosition(), rest), 1e-5f) << "and ends where it started";
}

TEST_F(FeedbackTest, DeathStopsTheShakeWhereItStandsAndNoLaterHitShakes)
{
    EnemyManager* goblin = MakeEnemy("Goblin");
    ASSERT_NE(goblin, nullptr);
    Engine::Runtime::Run(1);
    Engine::Transform* anchor = goblin->Skin()->ShakeTarget();
    ASSERT_NE(anchor, nullptr);
    HitWithForce(goblin, 1, {1.0f, 0.0f, 0.0f});
    // Two of the three frames of the first move: the anchor is between rest and peak. From there
    // both a return to rest and a shake that keeps running would change the position and fail the
    // comparison.
    Engine::Runtime::Run(2);
    const Engine::Vector3 stoodAt = anchor->LocalPosition();
    Hit(goblin, 100000);
    ASSERT_TRUE(goblin->StatsHandler()->IsDead());
    Engine::Runtime::Run(10);
    EXPECT_LT(Engine::Vector3::Distance(anchor->LocalPosition(), stoodAt), 1e-6f);
    // The event is still published for the dead goblin. Its direction differs from the first
    // hit's, so a shake started by it would move the anchor along a new axis.
    HitWithForce(goblin, 1, {0.0f, 0.0f, 1.0f});
    Engine::Runtime::Run(3);
    EXPECT_LT(Engine::Vector3::Distance(anchor->LocalPosition(), stoodAt), 1e-6f);
}

TEST_F(FeedbackTest, TheDeathBlinkSweepsTheGradientAndPulsesUntilTheOverkillEnds)
{
    auto record = TrollRecord();
    record->inOverkillVisualType = Brimrock::Data::OverkillVisualType::Shader;
    record->duration = 2.0f;
    // Length of one half of the swing: the power falls for 0.25 s and rises for 0.25 s, which is
    // why sampling every quarter second meets only its extremes.
    record->blinkDuration = 0.25f;
    // The lowest value expected below is 4, which is the starting 10 less this 6.
    record->blinkPower = 6.0f;
    record->colorOverTime = Engine::Gradient();
    // Red at 0 and blue at 1 make the colour a ruler: at a point t of the gradient red is 1 - t
    // and blue is t, so progress can be read straight from the two channels. Alpha stays 1
    // throughout.
    record->colorOverTime.SetKeys({{Engine::Color::red, 0.0f}, {Engine::Color::blue, 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}});
    EnemyManager* troll = MakeEnemy("Troll");
    ASSERT_NE(troll, nullptr);
    BlinkTweener* blink = troll->Blink();
    ASSERT_NE(blink, nullptr);
    ASSERT_TRUE(blink->IsArmed()) << "the troll's models use the falloff shader";
    Engine::Renderer* body = troll->Skin()->AciveSkin()->GetComponent<Engine::Renderer>();
    ASSERT_NE(body, nullptr);
    // Fetches the renderer's property block anew at each call, so the tests see the values
    // currently set on the renderer; the material itself is not consulted.
    auto glow = [body] {
        Engine::MaterialPropertyBlock block;
        body->GetPropertyBlock(block);
        return block;
    };
    EXPECT_EQ(glow().GetColor("_FalloffColor"), Engine::Color::clear);

    HitWithForce(troll, 1, Engine::Vector3::forward);
    // Time for a blink to show itself: with a half swing of 0.25 s, a blink started by the hit
    // would be well under way after 0.1 s.
    RunSeconds(0.1f);
    EXPECT_EQ(glow().GetColor("_FalloffColor"), Engine::Color::clear) << "hits do not blink";

    Hit(troll, 100000);
    // The power swings 10 -> 4 -> 10 every 0.5 s; the colour crosses the gradient in 2 s.
    const float powers[] = {4.0f, 10.0f, 4.0f, 10.0f};
    for (int quarter = 0; quarter < 4; ++quarter) {
        RunSeconds(0.25f);
        EXPECT_NEAR(glow().GetFloat("_FalloffPower"), powers[quarter], 1e-3f) << "quarter " << quarter;
    }
    // Halfway through the phase; the sweep keeps the tween library's default ease
    // (out-quad), so the colour is three quarters of the way along.
    const Engine::Color halfway = glow().GetColor("_FalloffColor");
    // Four quarters make 1 s of the 2 s phase. Out-quad gives 1 - (1 - 0.5)^2 = 0.75, so red is
    // 0.25 and blue 0.75; a linear sweep would show 0.5 for both.
    EXPECT_NEAR(halfway.r, 0.25f, 0.02f);
    EXPECT_NEAR(halfway.b, 0.75f, 0.02f);
    // Now 1.9 s into the phase: 1 - (1 - 0.95)^2 is about 0.998, so the colour is almost pure blue
    // but not yet cleared.
    RunSeconds(0.9f);
    const Engine::Color late = glow().GetColor("_FalloffColor");
    EXPECT_GT(late.b, 0.9f);
    // At 2.1 s the 2 s phase is over, and the glow must be back at the clear colour it had before
    // the death.
    RunSeconds(0.2f); // the overkill phase has run out
    EXPECT_EQ(glow().GetColor("_FalloffColor"), Engine::Color::clear);
}

TEST_F(FeedbackTest, AModelOnAnotherShaderNeverGlows)
{
    HeroManager* knight = MakeHero("Knight");
    ASSERT_NE(knight, nullptr);
    BlinkTweener* blink = knight->Blink();
    ASSERT_NE(blink, nullptr);
    EXPECT_FALSE(blink->IsArmed());
    // Both calls are made although the tweener is not armed; they have to leave the renderers as
    // they were.
    blink->SetPropertyColor(Engine::Color::white);
    blink->SingleBlinkEffect();
    Engine::Runtime::Run(5);
    // Asks for the absence of a property block, which is stricter than a clear colour: an unarmed
    // tweener may not write even neutral values. The renderers are searched through the whole
    // hero, not just the active model.
    for (Engine::Renderer* renderer : knight->Root()->GetComponentsInChildren<Engine::Renderer>(true))
        EXPECT_FALSE(renderer->HasPropertyBlock()) << renderer->GetGameObject()->Name();
}

// ---------------------------------------------------------------- floating messages

struct Request {
    // One recorded message request. The type and text are kept as strings of their own, because
    // the event passes them by reference and they are read after it has returned.
    Engine::Transform* root = nullptr;
    std::optional<Engine::Vector3> position;
    std::string type;
    std::string text;
    float duration = 0.0f;
};

class MessagesTest : public FeedbackTest {
protected:
    void SetUp() override
    {
        FeedbackTest::SetUp();
        // The listener is registered under an id made from the fixture, so that TearDown can name
        // the same listener and remove it.
        Events().MessageEvents().OnMessageRequired().Add(
            Brimrock::Services::Events::ListenerId::Of(this),
            [this](Engine::Transform* root, std::optional<Engine::Vector3> position, const std::string& type,
                   const std::string& text, float duration) { requests.push_back({root, position, type, text, duration}); });
    }
    void TearDown() override
    {
        // The listener captures the fixture, which googletest destroys after the test. Left
        // registered, it would write into a dead object at the next message.
        Events().MessageEvents().OnMessageRequired().Remove(Brimrock::Services::Events::ListenerId::Of(this));
        FeedbackTest::TearDown();
    }
    std::vector<Request> requests;
};

// One health change and the message expected for it. A negative amount is damage and a positive
// one a heal.
struct MessageCase {
    const char* name;
    int amount;
    bool critical;
    DamageType damageType;
    const char* text;  // nullptr: nothing shown
    const char* style;
};

TEST_F(MessagesTest, EachHealthChangeShowsItsTextInTheStyleOfItsSituation)
{
    HeroManager* ranger = MakeHero("Ranger");
    EnemyManager* other = MakeEnemy("Goblin");
    ASSERT_NE(ranger, nullptr);
    Engine::Transform* anchor = ranger->SkinHandler()->HealthBarRoot();
    // The text is the signed amount, with a plus for heals and an exclamation mark for criticals:
    // -40 critical gives "-40!". A damage type decides the style before the critical flag does, so
    // the critical freeze tick keeps its mark but shows as "Freeze".
    const MessageCase cases[] = {
        {"a hit", -25, false, DamageType::None, "-25", "Damage"},
        {"a critical hit", -40, true, DamageType::None, "-40!", "Critical"},
        {"a heal", 10, false, DamageType::None, "+10", "Heal"},
        {"a critical freeze tick", -7, true, DamageType::Freeze, "-7!", "Freeze"},
        {"a fire tick", -3, false, DamageType::Fire, "-3", "Fire"},
        {"a lightning hit", -12, false, DamageType::Lightning, "-12", "Lightning"},
        {"no change", 0, true, DamageType::None, nullptr, ""},
    };
    auto& characters = Events().CharacterEvents();
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied per case, so that the size checked below counts the requests of this case alone.
        requests.clear();
        characters.ChangeHealth(c.amount, 50, ranger, c.critical, c.damageType);
        // The same change for another character. A handler that did not compare the character
        // would answer both events and leave two requests.
        characters.ChangeHealth(c.amount, 50, other, c.critical, c.damageType);
        if (!c.text) {
            // The case carries the critical flag as well, so a change of 0 stays silent even when
            // marked critical.
            EXPECT_TRUE(requests.empty());
            continue;
        }
        ASSERT_EQ(requests.size(), 1u) << "only the own character's changes";
        const Request& r = requests[0];
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.type, c.style);
        EXPECT_FLOAT_EQ(r.duration, 0.35f);
        EXPECT_EQ(r.root, anchor);
        ASSERT_TRUE(r.position.has_value());
        // The start point is scattered, hence ranges instead of values: up to 0.5 to either side
        // of the anchor, 1 to 1.5 above it, and no shift in depth.
        const Engine::Vector3 offset = *r.position - anchor->Position();
        EXPECT_GE(offset.x, -0.5f);
        EXPECT_LE(offset.x, 0.5f);
        EXPECT_GE(offset.y, 1.0f);
        EXPECT_LE(offset.y, 1.5f);
        EXPECT_FLOAT_EQ(offset.z, 0.0f);
    }

    requests.clear();
    Events().CharacterExperienceEvents().NewLevelExperience(
        std::make_shared<Brimrock::Services::Events::ExperienceInfo>(ranger, ranger->CharacterExperience()));
    // The level-up also heals, which shows its own number.
    const auto levelUp = std::find_if(requests.begin(), requests.end(), [](const Request& r) { return r.text == "LEVEL UP"; });
    // Searched by text, since the heal's number may come before or after it. The assertion also
    // guards the iterator, which is dereferenced next.
    ASSERT_NE(levelUp, requests.end());
    EXPECT_EQ(levelUp->type, "LevelUp");
    EXPECT_FLOAT_EQ(levelUp->duration, 1.0f);
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const Request& r) { return r.text == "LEVEL UP"; }), 1);
}

TEST_F(MessagesTest, TwoMessagesAtOnceStartAtIndependentPoints)
{
    HeroManager* ranger = MakeHero("Ranger");
    ASSERT_NE(ranger, nullptr);
    Events().CharacterEvents().ChangeHealth(-5, 50, ranger, false, DamageType::None);
    Events().CharacterEvents().ChangeHealth(-5, 45, ranger, false, DamageType::None);
    // Must hold before the two entries are indexed. Both changes were published without a frame
    // between them, so a scatter point tied to the frame or the time would put the numbers on top
    // of each other.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_GT(Engine::Vector3::Distance(*requests[0].position, *requests[1].position), 1e-4f);
}

TEST_F(MessagesTest, AnEnemyShowsNumbersOnlyWithItsHealthBar)
{
    // Made while the health bars are off; the handler is then not added at all, so the hit below
    // has nobody to turn it into a message.
    EnemyManager* without = MakeEnemy("Goblin");
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->Root()->GetComponent<CharacterMessageHandler>(), nullptr);
    Hit(without, 5);
    EXPECT_TRUE(requests.empty());

    // Switched on before the second goblin is made, since the component is expected right after
    // its creation. The cast to a reference throws if the service is of another type, so a wrong
    // set-up cannot pass unnoticed.
    dynamic_cast<Brimrock::Ua::UaService&>(*Hub().UaService()).UaDebug().SetAreHealthBarsEnabled(true);
    EnemyManager* with = MakeEnemy("Goblin");
    ASSERT_NE(with->Root()->GetComponent<CharacterMessageHandler>(), nullptr);
    Hit(with, 25);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text, "-25");
    EXPECT_EQ(requests[0].type, "Damage");
}

// ---------------------------------------------------------------- sounds and the exit arrow

class SoundsTest : public FeedbackTest {
protected:
    void SetUp() override
    {
        FeedbackTest::SetUp();
        // An earlier test's scene may have ended the manager of its own.
        Corvel::AutoSingleton<Modules::Audio::SoundManager>::ResetForTests();
        sounds = Modules::Audio::SoundManager::Instance();
        ASSERT_NE(sounds, nullptr);
        // Only these two names are registered; any other name a record asks for is unknown to the
        // manager, which the test of the missing sound relies on.
        for (const char* key : {"player_hit_01", "damage_01"}) {
            auto config = std::make_shared<Modules::Audio::SoundConfig>();
            // One second of mono sound: 44100 samples at 44100 per second.
            config->clip = Engine::AudioClip::Create(key, 44100, 1, 44100);
            sounds->AddSound(key, config, false, -1);
        }
    }
    void TearDown() override
    {
        // Ends this test's manager so that its sounds and table do not reach the next test.
        Corvel::AutoSingleton<Modules::Audio::SoundManager>::ResetForTests();
        FeedbackTest::TearDown();
    }
    // The sounds played so far, by name, with where they play.
    std::vector<std::pair<std::string, Engine::Vector3>> Played() const
    {
        // A playing sound is a child of the manager named after its sound, so the children, read
        // in order, tell what was played, in which order and where.
        std::vector<std::pair<std::string, Engine::Vector3>> played;
        for (Engine::Transform* child : sounds->GetTransform()->Children())
            played.emplace_back(child->GetGameObject()->Name(), child->Position());
        return played;
    }
    Modules::Audio::SoundManager* sounds = nullptr;
};

TEST_F(SoundsTest, OnlyTheCharactersOwnAttacksAndHitsSoundAtItsCentre)
{
    // The goblins stand apart, so the position of a sound tells which of the two made it.
    EnemyManager* a = MakeEnemy("Goblin", {2.5f, 0.0f, 2.5f});
    EnemyManager* b = MakeEnemy("Goblin", {6.5f, 0.0f, 6.5f});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    Hit(a, 1);
    auto played = Played();
    ASSERT_EQ(played.size(), 1u) << "a hit on A plays nothing for B";
    EXPECT_EQ(played[0].first, "damage_01");
    EXPECT_LT(Engine::Vector3::Distance(played[0].second, a->SkinHandler()->CharacterCenter()->Position()), 1e-4f);

    Events().CharacterEvents().CharacterAttack(b);
    played = Played();
    // The first sound is still listed because no frame has run since, so the attack's sound is the
    // second entry.
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1].first, "player_hit_01");
    EXPECT_LT(Engine::Vector3::Distance(played[1].second, b->SkinHandler()->CharacterCenter()->Position()), 1e-4f);
}

TEST_F(SoundsTest, ARecordWithoutSoundInfoIsSilentAndAnUnknownNameOnlyWarnsOnce)
{
    auto knightInfo = Data().Heroes()->GetInfo("Knight");
    // Removed from the record before the knight is made, so the hero is built without any sound
    // names; attack and hit must then pass without a sound.
    knightInfo->soundInfo.reset();
    HeroManager* knight = MakeHero("Knight");
    ASSERT_NE(knight, nullptr);
    Events().CharacterEvents().CharacterAttack(knight);
    Hit(knight, 1);
    EXPECT_TRUE(Played().empty());

    // A name the table lacks must not cut the hit short for the listeners after the sounds.
    auto rangerInfo = Data().Heroes()->GetInfo("Ranger");
    rangerInfo->soundInfo->hitTakenSoundName = "no_such_sound";
    HeroManager* ranger = MakeHero("Ranger");
    Engine::Runtime::Run(1);
    // Capturing starts after the ranger is made and has run a frame, so the single warning
    // expected can only stem from the two hits.
    Engine::LogCapture capture;
    HitWithForce(ranger, 1, {0.0f, 0.0f, 1.0f});
    HitWithForce(ranger, 1, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 1u);
    EXPECT_EQ(Copies(ranger->SkinHandler()->EffectsRoot(), "VFX_Hit"), 2) << "the effects still heard both hits";
    EXPECT_TRUE(Played().empty());
}

class ExitArrowTest : public FeedbackTest {
protected:
    // The running level with its exit markers replaced by one at `exit` (none: no marker).
    Brimrock::Level::LevelController* StartLevel(std::optional<Engine::Vector3> exit)
    {
        Hub().LevelService()->StartLevel();
        // One step is run after the start before the level is asked for; a controller that is
        // still missing is returned as null, and the tests assert on it.
        Engine::Runtime::Step();
        Brimrock::Level::LevelController* level = Hub().LevelService()->ActiveLevelController();
        if (!level) return nullptr;
        // Removed immediately instead of at a later point in the frame, so that an old marker
        // cannot be found in place of the one added below.
        for (auto* marker : level->GetGameObject()->GetComponentsInChildren<Brimrock::Level::LevelExit>(true))
            Engine::DestroyImmediate(marker);
        if (exit) {
            Engine::GameObject* marker = Engine::GameObject::Create("Exit");
            marker->GetTransform()->SetParent(level->GetTransform());
            // Set after the parent, so `exit` is a place in the world wherever the level itself
            // stands.
            marker->GetTransform()->SetPosition(*exit);
            marker->AddComponent<Brimrock::Level::LevelExit>();
        }
        return level;
    }
    static DoorDirectionController* Arrow(HeroManager* hero)
    {
        // The search includes inactive objects, which it must: the arrow is hidden most of the
        // time and would otherwise not be found.
        return hero->GetGameObject()->GetComponentInChildren<DoorDirectionController>(true);
    }
    static float Yaw(DoorDirectionController* arrow)
    {
        // The angle is measured from +z towards +x and turned into degrees by 180/pi: a forward of
        // (1, 0, 0) gives 90, (0, 0, 1) gives 0 and (-1, 0, -1) gives -135.
        const Engine::Vector3 forward = arrow->GetTransform()->Forward();
        return std::atan2(forward.x, forward.z) * 57.29578f;
    }
};

TEST_F(ExitArrowTest, AfterAClearedRoomTheArrowPointsAtTheExitUntilTheNextRoom)
{
    // Ten health points keep the knight under the last-chance threshold, so the one hit near the
    // end really kills it.
    HeroManager* knight = MakeHero("Knight", Stats{10, 10, 0, 0.0f, 1.0f, 6.0f});
    ASSERT_NE(knight, nullptr);
    DoorDirectionController* arrow = Arrow(knight);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->GetTransform()->Parent(), knight->GetTransform());
    EXPECT_FALSE(arrow->GetGameObject()->ActiveSelf()) << "hidden from its creation";

    auto& levels = Events().LevelEvents();
    // The event comes while no level is running, so there is no exit to point at and the arrow has
    // to stay hidden.
    levels.FinishRoom(nullptr);
    EXPECT_FALSE(arrow->GetGameObject()->ActiveSelf()) << "no level runs";

    Brimrock::Level::LevelController* level = StartLevel(Engine::Vector3(20.0f, 0.0f, 4.5f));
    ASSERT_NE(level, nullptr);
    // Same z as the exit at (20, 0, 4.5), so the way there is straight along +x, a yaw of 90.
    knight->GetTransform()->SetPosition({4.5f, 0.0f, 4.5f});
    levels.FinishRoom(level);
    ASSERT_TRUE(arrow->GetGameObject()->ActiveSelf());
    Engine::Runtime::Run(1);
    EXPECT_NEAR(Yaw(arrow), 90.0f, 0.5f) << "towards +x";
    // Now the same x as the exit with z 4.5 ahead, so the way is straight along +z. The arrow
    // turns in its update, hence the frame before the check.
    knight->GetTransform()->SetPosition({20.0f, 0.0f, 0.0f});
    Engine::Runtime::Run(1);
    EXPECT_NEAR(Yaw(arrow), 0.0f, 0.5f) << "turned to keep pointing at it";

    levels.ChangeRoom(level);
    EXPECT_FALSE(arrow->GetGameObject()->ActiveSelf());
    // A hero that comes in after the room was cleared waits for the next cleared room.
    HeroManager* late = MakeHero("Ranger");
    EXPECT_FALSE(Arrow(late)->GetGameObject()->ActiveSelf());

    Hit(knight, 100000);
    Engine::Runtime::Run(1);
    EXPECT_EQ(Arrow(knight), nullptr) << "the arrow goes with its hero's death";
    // The second cleared room, the first for the ranger: its arrow appears although the knight's
    // has been destroyed with its owner.
    levels.FinishRoom(level);
    EXPECT_TRUE(Arrow(late)->GetGameObject()->ActiveSelf());
}

TEST_F(ExitArrowTest, ALevelWithoutExitMakesTheArrowPointAtTheOrigin)
{
    HeroManager* knight = MakeHero("Knight");
    ASSERT_NE(knight, nullptr);
    Brimrock::Level::LevelController* level = StartLevel(std::nullopt);
    ASSERT_NE(level, nullptr);
    knight->GetTransform()->SetPosition({4.5f, 0.0f, 4.5f});
    Events().LevelEvents().FinishRoom(level);
    DoorDirectionController* arrow = Arrow(knight);
    ASSERT_TRUE(arrow->GetGameObject()->ActiveSelf());
    // With no marker the target falls back to the origin. From (4.5, 0, 4.5) that is the direction
    // (-1, 0, -1), which gives the yaw of -135 checked below.
    EXPECT_EQ(arrow->Target(), Engine::Vector3::zero);
    Engine::Runtime::Run(1);
    EXPECT_NEAR(Yaw(arrow), -135.0f, 0.5f);
}

} // namespace
