// The subscriber's reward on a fake trusted clock: the first count from the purchase, the
// claim that keeps a started period, the development build's two-minute periods, a
// clock behind the stored date, an unreadable stored date, and the reward popup.
#include "PopupFixture.h"

#include "engine/core/Application.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/storage/CustomPlayerPrefs.h"

#include <string>

using namespace KitPopups;
using namespace Modules::Quillon::Subscriptions;
using Corvel::CustomPlayerPrefs;
using Engine::DateTime;
using Engine::TimeSpan;
using Engine::Sdk::PurchasingSim;

namespace {

// The time of day is not midnight, so a count or a claim that rounded to calendar dates would miss
// the exact tick values expected below.
const char* const kPurchase = "2024-05-01T10:00:00Z";

// A value is returned here, so EXPECT is used: ASSERT needs a void function. On a bad literal the
// test is marked as failed but goes on with a default DateTime.
DateTime At(const char* iso)
{
    DateTime out;
    EXPECT_TRUE(DateTime::TryParseIso8601(iso, out)) << iso;
    return out;
}

TimeSpan Minutes(std::int64_t n) { return TimeSpan(n * TimeSpan::TicksPerMinute); }
TimeSpan Hours(std::int64_t n) { return TimeSpan(n * TimeSpan::TicksPerHour); }
TimeSpan Days(std::int64_t n) { return TimeSpan(n * TimeSpan::TicksPerDay); }

class SubscriptionRewardTest : public PopupTest {
protected:
    // The application info is static and outlives the fixture. Without this reset a debug build
    // set by one test would turn the next test's store into a sandbox.
    void TearDown() override
    {
        Engine::Application::Configure(Engine::Application::Info{});
        PopupTest::TearDown();
    }
    // A subscriber since kPurchase, with the store started; `developmentBuild` makes the
    // store a sandbox.
    void Subscriber(bool developmentBuild = false)
    {
        // The build kind and the owned item are set before the store starts, and the two checks at
        // the end confirm that the started store took both. A failed ASSERT leaves just this
        // helper, so the calling test still runs on.
        Engine::Application::Info info;
        info.isDebugBuild = developmentBuild;
        Engine::Application::Configure(info);
        OwnWeeklySince(kPurchase);
        LaunchStore();
        ASSERT_TRUE(store->HasAnyActiveSubscription());
        ASSERT_EQ(store->IsSandboxEnvironment(), developmentBuild);
    }
    // An absent key gives nullopt, which lets a test tell "never written" from a date that was
    // written.
    static std::optional<DateTime> Stored()
    {
        if (!CustomPlayerPrefs::HasKey(SubscriptionManager::RewardDateKey)) return std::nullopt;
        return CustomPlayerPrefs::GetDateTime(SubscriptionManager::RewardDateKey);
    }
};

} // namespace

TEST_F(SubscriptionRewardTest, TheFirstCountStartsAtThePurchaseAndTheClaimKeepsTheStartedDay)
{
    Subscriber();
    const DateTime purchase = At(kPurchase);
    // The half day beyond three whole days shows what happens to a part of a period: it adds
    // nothing to the count and is not lost at the claim.
    auto clock = RegisterClock(purchase + Days(3) + Hours(12));
    SubscriptionManager manager;
    EXPECT_TRUE(manager.IsSubscriptionActive());
    EXPECT_EQ(manager.SubscriptionDaysForReward(), 4) << "three whole days and the day of the purchase";
    ASSERT_TRUE(Stored());
    // The test itself never writes this key and nothing is claimed yet, so the manager has stored
    // the purchase date on its own as the base of the count.
    EXPECT_EQ(Stored()->Ticks(), purchase.Ticks());
    EXPECT_TRUE(manager.IsRewardPopupAvailable());

    // The clock stands at 4 May 22:00. The claim moves the stored date from 1 May 10:00 to 4 May
    // 10:00 and not to the present moment, so the twelve hours already begun count towards the
    // next reward.
    manager.ClaimReward();
    EXPECT_EQ(Stored()->Ticks(), (purchase + Days(3)).Ticks());
    // The extra day belongs to the first count alone: twelve hours after the moved date give 0,
    // not 1.
    EXPECT_EQ(manager.SubscriptionDaysForReward(), 0);
    EXPECT_FALSE(manager.IsRewardPopupAvailable());

    // Exactly 24 hours after the moved date a day is due, so the limit is inclusive. Had the claim
    // stored the clock's time, this would still be 0.
    clock->now = purchase + Days(4);
    EXPECT_EQ(manager.SubscriptionDaysForReward(), 1);
}

TEST_F(SubscriptionRewardTest, ADevelopmentBuildCountsWholeTwoMinutePeriodsOfTheWholeSpan)
{
    struct Case {
        std::int64_t minutes;
        int periods;
        // Minutes by which the claim moves the stored date, which is twice the number of periods.
        // For 9 minutes that is 4 periods and 8 minutes, with one minute left running.
        std::int64_t claimMoves;
    };
    // 61 minutes: the span's minutes part alone (1) would give 0 periods.
    for (const Case c : {Case{9, 4, 8}, Case{61, 30, 60}, Case{1, 0, 0}, Case{60 * 24 + 3, 721, 60 * 24 + 2}}) {
        SCOPED_TRACE(c.minutes);
        // Each round builds a new store, so the services and the simulated platform of the
        // previous round are cleared first.
        Services::ResetForTests();
        PurchasingSim::Reset();
        Subscriber(true);
        const DateTime last = At("2024-06-01T08:00:00Z");
        // With a date already stored the count has no extra first period: 9 minutes give 4 and not
        // 5. Writing it in each round also overwrites what the previous claim left.
        CustomPlayerPrefs::SetDateTime(SubscriptionManager::RewardDateKey, last);
        RegisterClock(last + Minutes(c.minutes));
        SubscriptionManager manager;
        EXPECT_EQ(manager.SubscriptionDaysForReward(), c.periods);
        manager.ClaimReward();
        EXPECT_EQ(Stored()->Ticks(), (last + Minutes(c.claimMoves)).Ticks());
    }
}

TEST_F(SubscriptionRewardTest, AClockBehindTheStoredDateGivesNothingAndMovesNothing)
{
    Subscriber();
    const DateTime last = At("2024-06-10T00:00:00Z");
    CustomPlayerPrefs::SetDateTime(SubscriptionManager::RewardDateKey, last);
    // The span is minus two days. It has to count as 0, and the claim must leave the date alone:
    // moved back to 8 June, it would make days due that were already paid.
    RegisterClock(last - Days(2));
    SubscriptionManager manager;
    EXPECT_EQ(manager.SubscriptionDaysForReward(), 0);
    manager.ClaimReward();
    EXPECT_EQ(Stored()->Ticks(), last.Ticks());
}

TEST_F(SubscriptionRewardTest, AnUnreadableStoredDateCountsFromThePurchase)
{
    Subscriber();
    CustomPlayerPrefs::SetString(SubscriptionManager::RewardDateKey, "last tuesday");
    RegisterClock(At(kPurchase) + Days(2) + Hours(1));
    // The fallback counts like a first count: two whole days and the day of the purchase make 3,
    // and the hour is dropped.
    EXPECT_EQ(SubscriptionManager().SubscriptionDaysForReward(), 3);
    EXPECT_TRUE(capture->Contains(Engine::LogType::Error, "'subscription_reward_date' is not a date"));
    EXPECT_EQ(Stored()->Ticks(), At(kPurchase).Ticks()) << "the purchase date replaces it";
}

TEST_F(SubscriptionRewardTest, APlayerWithoutASubscriptionIsDueNothing)
{
    LaunchStore();
    // Nine days have passed on the clock, so the zero comes from the missing subscription and not
    // from a short span.
    RegisterClock(At(kPurchase) + Days(9));
    SubscriptionManager manager;
    EXPECT_FALSE(manager.IsSubscriptionActive());
    EXPECT_EQ(manager.SubscriptionDaysForReward(), 0);
    manager.ClaimReward();
    // A claim with nothing due must not create the key, since a stored date is taken as the base
    // of later counts in place of the purchase.
    EXPECT_FALSE(Stored());

    Services::ResetForTests();  // no store at all
    EXPECT_EQ(manager.SubscriptionDaysForReward(), 0);
}

TEST_F(SubscriptionRewardTest, TheRewardPopupShowsTheRewardForTheDueDaysAndHandsThemOver)
{
    Subscriber();
    const DateTime last = At("2024-06-01T08:00:00Z");
    CustomPlayerPrefs::SetDateTime(SubscriptionManager::RewardDateKey, last);
    RegisterClock(last + Days(3) + Hours(5));
    auto settings = std::make_shared<PopupRewardSettings>();
    settings->rewardCount = 50;
    std::vector<int> claimed;
    settings->claimCallback = [&](int days) {
        // The check runs inside the callback, which is the one moment that shows the order. A
        // callback that fails or leaves early therefore cannot make the same days due again.
        claimed.push_back(days);
        EXPECT_EQ(Stored()->Ticks(), (last + Days(3)).Ticks()) << "the claim is recorded first";
    };
    auto* popup = Open<PopupReward>("Kit/Popups/PopupReward");
    popup->GetGameObject()->SetActive(true);
    popup->Initialize(settings);
    popup->OnShow();
    // Three whole days at 50 each give 150, and the five hours add nothing.
    EXPECT_EQ(TextOf(popup, "Description"), "150");
    EXPECT_TRUE(Trigger(popup, "show"));

    Click(popup, "Claim");
    EXPECT_EQ(claimed, std::vector<int>{3});
    EXPECT_TRUE(Trigger(popup, "hide"));
    EXPECT_FALSE(Trigger(popup, "show"));

    // Without a claim callback the claim is still recorded.
    settings->claimCallback = nullptr;
    // The date is put back because the first claim has already moved it. Without this the last
    // check would pass even if the second click did nothing.
    CustomPlayerPrefs::SetDateTime(SubscriptionManager::RewardDateKey, last);
    popup->Initialize(settings);
    Click(popup, "Claim");
    EXPECT_EQ(Stored()->Ticks(), (last + Days(3)).Ticks());
}

TEST_F(SubscriptionRewardTest, TheQueueRegistersTheManagerAndInstancePrefersTheRegisteredOne)
{
    auto config = Engine::Resources::Load<Modules::General::InitializationQueueConfiguration>("Kit/SubscriptionQueue");
    ASSERT_TRUE(config);
    auto& queue = Modules::General::InitializationQueue::Instance();
    // No frame is stepped between this call and the check below, so the queue has to finish within
    // Apply.
    queue.Apply(*config);
    ASSERT_TRUE(queue.IsComplete());
    auto registered = Services::GetService<ISubscriptionManager>();
    ASSERT_TRUE(std::dynamic_pointer_cast<SubscriptionManager>(registered));
    EXPECT_EQ(SubscriptionManager::Instance(), registered);

    Services::ResetForTests();
    EXPECT_EQ(SubscriptionManager::Instance(), registered) << "the first answer is kept";
    // This drops the kept answer. As the registry is empty by now, the next call makes a manager
    // of its own and keeps that one in turn.
    SubscriptionManager::ResetInstanceForTests();
    auto made = SubscriptionManager::Instance();
    EXPECT_NE(made, registered);
    EXPECT_EQ(SubscriptionManager::Instance(), made);
}
