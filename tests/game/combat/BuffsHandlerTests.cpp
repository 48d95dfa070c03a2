// The buffs handler over the real engine: a goblin of the kit assembled by the asset
// services carries the handler its manager added. Probe buffs record what the handler
// asks of them, so each stacking rule is read from the calls a copy received.
#include "tests/game/combat/CombatFixture.h"

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/managers/EnemyManager.h"
#include "game/combat/buffs/BuffsHandler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CombatTest {

namespace {

using Brimrock::Combat::BuffPtr;
using Brimrock::Combat::BuffsHandler;
using Brimrock::Combat::IBuff;
using Brimrock::Combat::IBuffSimpleStack;
using Brimrock::Combat::IBuffStack;
using Brimrock::Character::EnemyManager;
using Engine::Color;

const Color Red{1, 0, 0, 1};
const Color Green{0, 1, 0, 1};
const Color Blue{0, 0, 1, 1};

// "<copy> <call>" per call, in order; copies are named after their template plus a number.
using CallLog = std::vector<std::string>;

// A buff of any stacking kind: plain by default, a summing stack with `summing`, a
// simple stack when made on IBuffSimpleStack.
template <class Contract>
class Probe : public Contract, public IBuffStack {
public:
    using Manager = IBuff::Manager;
    using Hook = std::function<void(Probe&, Manager*)>;

    // The log is shared between a template and its copies, so the calls of different buffs line up
    // in one sequence.
    Probe(std::string id, std::string name, std::shared_ptr<CallLog> log)
        : id_(std::move(id)), name_(std::move(name)), log_(std::move(log))
    {
    }

    bool summing = false;
    int maximum = 3;
    std::vector<Color> colors;
    Hook onApply;
    Hook onTick;

    const std::string& BuffId() const override { return id_; }
    IBuff::ExpiredSignal& OnBuffExpired() override { return expired_; }
    BuffPtr Copy() const override
    {
        // The copy is named after this template and the next number: the first copy of "I" is
        // "I1". Settings and hooks go along, while lastSender and lastRoot start empty.
        auto copy = std::make_shared<Probe>(id_, name_ + std::to_string(++*copies_), log_);
        copy->summing = summing;
        copy->maximum = maximum;
        copy->colors = colors;
        copy->onApply = onApply;
        copy->onTick = onTick;
        return copy;
    }
    void ApplyBuff(Manager* sender, Manager* manager, Engine::Transform* root) override
    {
        Log("Apply");
        lastSender = sender;
        lastRoot = root;
        // The hook runs after the call is logged, so an expiry or a kill started inside it shows
        // up after this entry.
        if (onApply) onApply(*this, manager);
    }
    void CustomUpdate(Manager* manager, float) override
    {
        Log("Tick");
        if (onTick) onTick(*this, manager);
    }
    void Disable(Manager*) override { Log("Disable"); }
    void Reset(Manager*) override { Log("Reset"); }
    void DieCharacter(Manager*) override { Log("DieCharacter"); }
    int MaximumStacksNumber() const override { return maximum; }
    bool ShouldApplySummation() const override { return summing; }
    const std::vector<Color>& StackColor() const override { return colors; }
    void OverImpact(Manager*) override { Log("OverImpact"); }

    // Reports the end the way a real buff would, through the signal the handler listens to. The
    // handler may let go of this copy during the call.
    void Expire(Manager* manager) { expired_.Emit(this, manager); }

    Manager* lastSender = nullptr;
    Engine::Transform* lastRoot = nullptr;

private:
    void Log(const char* call) { log_->push_back(name_ + " " + call); }

    std::string id_;
    std::string name_;
    std::shared_ptr<CallLog> log_;
    // Held by pointer so that the const Copy() can count. Each probe starts a counter of its own,
    // so copies of two templates with the same name are both numbered 1.
    std::shared_ptr<int> copies_ = std::make_shared<int>(0);
    IBuff::ExpiredSignal expired_;
};

using PlainProbe = Probe<IBuff>;
using SimpleProbe = Probe<IBuffSimpleStack>;

class BuffsHandlerTest : public CombatTest {
protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        goblin = MakeEnemy("Goblin");
        ASSERT_NE(goblin, nullptr);
        buffs = dynamic_cast<BuffsHandler*>(goblin->BuffsHandler());
        ASSERT_NE(buffs, nullptr);
        // Read before any buff is applied, as the colour that must come back once the stacks are
        // gone.
        original = Tint();
    }

    template <class P = PlainProbe>
    std::shared_ptr<P> Make(const std::string& id, const std::string& name)
    {
        return std::make_shared<P>(id, name, log);
    }
    std::shared_ptr<PlainProbe> IceStack(int maximum)
    {
        auto stack = Make("Ice", "I");
        stack->summing = true;
        stack->maximum = maximum;
        // Three different colours, so that a tint shows which index the handler picked.
        stack->colors = {Red, Green, Blue};
        return stack;
    }
    // Fetches the copy by its place in the handler's list. An index past the end or a copy that is
    // no PlainProbe throws, so simple stacks cannot be read this way.
    PlainProbe& Held(std::size_t index) const { return dynamic_cast<PlainProbe&>(*buffs->Buffs().at(index)); }
    Color Tint() const { return goblin->Skin()->AciveSkin()->GetComponent<Engine::Renderer>()->Material()->color; }

    EnemyManager* goblin = nullptr;
    BuffsHandler* buffs = nullptr;
    Color original;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
};

TEST_F(BuffsHandlerTest, TheManagerBindsTheHandlerAndACopyIsAppliedWithTheSenderAndTheEffectsAnchor)
{
    EXPECT_EQ(buffs->Owner(), goblin);
    ICharacterManager* hero = MakeHero("Knight");
    auto plain = Make("Plain", "P");
    buffs->AddBuff(hero, plain);

    ASSERT_EQ(buffs->GetBuffCount(), 1);
    EXPECT_NE(buffs->Buffs()[0], plain) << "the template itself is never held";
    EXPECT_EQ(Held(0).lastSender, hero);
    EXPECT_EQ(Held(0).lastRoot, goblin->SkinHandler()->EffectsRoot());
    EXPECT_TRUE(buffs->HasBuff("Plain"));
    EXPECT_FALSE(buffs->HasBuff("Other"));
    // A null buff is ignored and leaves the held copy alone.
    buffs->AddBuff(hero, nullptr);
    EXPECT_EQ(buffs->GetBuffCount(), 1);
}

TEST_F(BuffsHandlerTest, ASummingStackTintsPerStackAndAFourthApplicationOverloadsTheFirstCopyOnly)
{
    auto ice = IceStack(3);
    std::vector<Color> tints;
    for (int i = 0; i < 4; ++i) {
        buffs->AddBuff(nullptr, ice);
        tints.push_back(Tint());
    }
    // Application n picks the colour at index n - 1. The fourth adds no stack, so the tint stays
    // on the last colour.
    EXPECT_EQ(tints, (std::vector<Color>{Red, Green, Blue, Blue}));
    EXPECT_EQ(buffs->GetBuffCount("Ice"), 3);
    // The application beyond the maximum reaches only the oldest copy, as OverImpact, and no
    // fourth copy is applied.
    EXPECT_EQ(*log, (CallLog{"I1 Apply", "I2 Apply", "I3 Apply", "I1 OverImpact"}));
}

TEST_F(BuffsHandlerTest, ASummingStackWithMaximumZeroDoesNothingAtAll)
{
    buffs->AddBuff(nullptr, IceStack(0));
    EXPECT_EQ(buffs->GetBuffCount(), 0);
    // An empty log shows that not even OverImpact was called, although the stack is already at its
    // maximum of zero.
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(Tint(), original);
}

TEST_F(BuffsHandlerTest, StacksExpiringInTurnTintByTheStacksLeftThenRestoreTheBaseColour)
{
    auto ice = IceStack(3);
    for (int i = 0; i < 3; ++i) buffs->AddBuff(nullptr, ice);
    std::vector<Color> tints;
    for (int i = 0; i < 3; ++i) {
        // The first copy is fetched again on each pass, because an expiry removes it and moves the
        // next one to index 0.
        Held(0).Expire(goblin);
        tints.push_back(Tint());
    }
    // Here the index is the number of stacks left: two left give index 2, Blue, and one left gives
    // index 1, Green. Two stacks therefore look different on the way down than on the way up,
    // where the second application gave Green.
    EXPECT_EQ(tints, (std::vector<Color>{Blue, Green, original}));
    EXPECT_EQ(buffs->GetBuffCount(), 0);
}

TEST_F(BuffsHandlerTest, AnExpiryReportedForAnotherCharacterIsIgnored)
{
    buffs->AddBuff(nullptr, Make("Plain", "P"));
    Held(0).Expire(MakeEnemy("Goblin"));
    EXPECT_EQ(buffs->GetBuffCount(), 1);
}

TEST_F(BuffsHandlerTest, ASimpleStackAppliedFiveTimesHoldsFiveCopies)
{
    auto haste = Make<SimpleProbe>("Haste", "H");
    for (int i = 0; i < 5; ++i) buffs->AddBuff(nullptr, haste);
    EXPECT_EQ(buffs->GetBuffCount("Haste"), 5);
    EXPECT_EQ(std::count(log->begin(), log->end(), std::string("H5 Apply")), 1);
    // Five entries for five applications, so no copy was reset or overloaded along the way.
    EXPECT_EQ(log->size(), 5u);
}

TEST_F(BuffsHandlerTest, APlainBuffAppliedAgainResetsTheHeldCopyAndIgnoresTheSecondTemplate)
{
    buffs->AddBuff(nullptr, Make("Plain", "A"));
    // Another template of the same kind, and a stack that does not sum: both refresh.
    auto other = Make("Plain", "B");
    buffs->AddBuff(nullptr, other);
    auto notSumming = Make("Ice", "N");
    buffs->AddBuff(nullptr, notSumming);
    buffs->AddBuff(nullptr, notSumming);

    EXPECT_EQ(buffs->GetBuffCount(), 2);
    // Copies are matched by BuffId and not by template: A and B share the id "Plain", so applying
    // B resets A1 and no copy of B is applied.
    EXPECT_EQ(*log, (CallLog{"A1 Apply", "A1 Reset", "N1 Apply", "N1 Reset"}));
}

TEST_F(BuffsHandlerTest, ABuffThatEndsInsideItsApplicationIsAddedAndGoneWithinTheCall)
{
    auto chain = Make("Chain", "C");
    // The copy expires while ApplyBuff is still running. The handler must already hold it and
    // listen to it at that point, or the finished buff would stay in the list.
    chain->onApply = [](PlainProbe& self, ICharacterManager* holder) { self.Expire(holder); };
    buffs->AddBuff(nullptr, Make("Plain", "P"));
    buffs->AddBuff(nullptr, chain);
    EXPECT_EQ(buffs->GetBuffCount(), 1);
    EXPECT_FALSE(buffs->HasBuff("Chain"));
}

TEST_F(BuffsHandlerTest, DeathTellsEveryCopyThenDisablesItEmptiesTheListAndRestoresTheTint)
{
    buffs->AddBuff(nullptr, Make("Plain", "P"));
    buffs->AddBuff(nullptr, IceStack(3));
    ASSERT_EQ(Tint(), Red);
    log->clear();

    Hit(goblin, 1000);
    ASSERT_TRUE(goblin->StatsHandler()->IsDead());
    // Every copy hears of the death before the first one is disabled. Disabling each right after
    // telling it would give P1, P1, I1, I1.
    EXPECT_EQ(*log, (CallLog{"P1 DieCharacter", "I1 DieCharacter", "P1 Disable", "I1 Disable"}));
    EXPECT_EQ(buffs->GetBuffCount(), 0);
    EXPECT_EQ(Tint(), original);
}

TEST_F(BuffsHandlerTest, TheRoomEndDisablesEveryCopyWithoutDeathAndRestoresTheTint)
{
    buffs->AddBuff(nullptr, Make("Plain", "P"));
    buffs->AddBuff(nullptr, IceStack(3));
    buffs->AddBuff(nullptr, IceStack(3));
    // The two stacks come from separate templates with the same id, yet they count as one stack of
    // two.
    ASSERT_EQ(Tint(), Green);
    // Keeps the copy alive after the handler drops it, so that it can still report an expiry
    // later.
    const BuffPtr dropped = buffs->Buffs()[0];
    log->clear();

    Events().LevelEvents().FinishRoom(nullptr);
    // Both ice copies are called I1, since each is the first copy of its own template.
    EXPECT_EQ(*log, (CallLog{"P1 Disable", "I1 Disable", "I1 Disable"}));
    EXPECT_EQ(buffs->GetBuffCount(), 0);
    EXPECT_EQ(Tint(), original);

    // A copy dropped at the room's end is no longer listened to: its late expiry takes
    // nothing from the next room's buffs.
    buffs->AddBuff(nullptr, Make("Plain", "Q"));
    dynamic_cast<PlainProbe&>(*dropped).Expire(goblin);
    EXPECT_EQ(buffs->GetBuffCount(), 1);
}

TEST_F(BuffsHandlerTest, TicksRunLastToFirstAndATickThatKillsEndsTheWalk)
{
    buffs->AddBuff(nullptr, Make("A", "A"));
    auto killer = Make("K", "K");
    killer->onTick = [this](PlainProbe&, ICharacterManager* holder) { Hit(holder, 1000); };
    buffs->AddBuff(nullptr, killer);
    buffs->AddBuff(nullptr, Make("B", "B"));
    log->clear();

    buffs->Tick(0.02f);
    // K kills the holder in its tick, and the death empties the list while the walk is still
    // going. A is therefore told of the death and disabled but not ticked, and the walk must not
    // touch the old indices afterwards.
    EXPECT_EQ(*log, (CallLog{"B1 Tick", "K1 Tick", "A1 DieCharacter", "K1 DieCharacter", "B1 DieCharacter",
                             "A1 Disable", "K1 Disable", "B1 Disable"}));
    EXPECT_EQ(buffs->GetBuffCount(), 0);
}

TEST_F(BuffsHandlerTest, ACopyExpiringInItsOwnTickLeavesTheOthersTicked)
{
    buffs->AddBuff(nullptr, Make("A", "A"));
    auto brief = Make("E", "E");
    brief->onTick = [](PlainProbe& self, ICharacterManager* holder) { self.Expire(holder); };
    buffs->AddBuff(nullptr, brief);
    buffs->AddBuff(nullptr, Make("B", "B"));
    log->clear();

    buffs->Tick(0.02f);
    // Walking from last to first makes this removal harmless: taking E out of the middle shifts
    // only B, which has had its tick, and A keeps its index.
    EXPECT_EQ(*log, (CallLog{"B1 Tick", "E1 Tick", "A1 Tick"}));
    EXPECT_EQ(buffs->GetBuffCount(), 2);
}

TEST_F(BuffsHandlerTest, TheBuffEventReachesOnlyTheTargetsHandler)
{
    EnemyManager* other = MakeEnemy("Goblin", {2.0f, 0.0f, 2.0f});
    auto plain = Make("Plain", "P");
    // The event goes out to all listeners, so each handler has to compare the target with its own
    // character.
    Events().CharacterEvents().SetBuffOnTarget(nullptr, other, plain);
    EXPECT_EQ(buffs->GetBuffCount(), 0);
    EXPECT_EQ(other->BuffsHandler()->GetBuffCount("Plain"), 1);

    Events().CharacterEvents().SetBuffOnTarget(other, goblin, plain);
    EXPECT_EQ(buffs->GetBuffCount(), 1);
    EXPECT_EQ(Held(0).lastSender, other);
}

TEST_F(BuffsHandlerTest, TheEngineTicksTheHeldCopiesOnEveryPhysicsStep)
{
    buffs->AddBuff(nullptr, Make("Plain", "P"));
    log->clear();
    RunSeconds(0.2f);
    // 0.2 s of frames hold ten physics steps of 0.02 s, give or take one at the edge.
    const auto ticks = std::count(log->begin(), log->end(), std::string("P1 Tick"));
    EXPECT_GE(ticks, 9);
    EXPECT_LE(ticks, 11);
}

} // namespace

} // namespace CombatTest
