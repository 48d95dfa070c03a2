// The chest slots on a fake clock: states and times of a timer kind and a kind that opens
// at once, what adding a chest does and in which order, collecting (the rewards of a
// seeded draw, never twice), the notification time, the developer menu's timer skip, and
// saved chests of a kind the content does not know.
#include "devtools/game/UaService.h"
#include "engine/core/Clock.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Random.h"
#include "engine/types/Exceptions.h"
#include "game/flow/ChestDataService.h"
#include "game/flow/TimeProvider.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/events/IEventsService.h"
#include "tests/game/flow/MetaFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Brimrock::Flow;
using Brimrock::Data::CurrencyVo;
using Brimrock::Data::ECurrencyType;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::Guid;
using Engine::LogCapture;
using Engine::LogType;
using Engine::TimeSpan;

namespace {

// Runs the chest service against a fake clock and a small content of two slots and three chest
// kinds. SetUp builds the content, loads the service with an empty record and turns each
// announcement, custom analytics event and save into a line of the shared `events` list, so a test
// can compare a whole order of effects with one vector. Tests place time with At, add chests with
// Add and then ask the service for states and times, which follow from the clock at the moment of
// the query. A test that checks an order clears `events` first, because adding and unlocking write
// to it too.
class ChestServiceTest : public MetaTest::MetaTestBase {
protected:
    void SetUp() override
    {
        // The bus, the player and the save hook used below are inherited, so the base has to be
        // set up first.
        MetaTestBase::SetUp();
        // The expected times count from this noon: an hour chest unlocked now is ready at 13:00
        // UTC.
        clock = std::make_shared<Engine::FakeClock>(DateTime(2026, 1, 1, 12, 0, 0, DateTimeKind::Utc).Ticks());
        scopedClock = std::make_unique<Engine::ScopedClock>(clock);

        auto chests = std::make_shared<Brimrock::Data::ChestsData>();
        chests->chestSlotsCount = 2;
        AddKind(*chests, "Data_Chest_Infos_Hour", 3600, "Table", 4);
        AddKind(*chests, "Data_Chest_Infos_Instant", 0, "Table", 1);
        // No reward table is called "Missing", so this kind can be added and unlocked but not
        // collected.
        AddKind(*chests, "Data_Chest_Infos_Broken", 10, "Missing", 1);
        auto rewards = std::make_shared<Brimrock::Data::ChestRewardData>();
        auto table = std::make_shared<Brimrock::Data::ChestRewardInfo>();
        table->SetName("Table");
        using Type = Brimrock::Data::ChestsRewardType;
        // Two fixed items (one of a currency nobody knows), then two draws of B or Fire.
        table->chestsRewardInfoItems = {
            {Type::Currency, "", "", "Soft", 0, 5, 5, true},
            {Type::Currency, "", "", "Gold", 0, 5, 5, true},
            {Type::Card, "B", "", "", 1, 5, 5, false},
            {Type::Spell, "", "Fire", "", 1, 5, 5, false},
        };
        // The key has to equal the RewardChest text given to AddKind; the link between a kind and
        // its rewards is by name only.
        rewards->infoPathsByIdes.Add("Table", table);

        cards = MakeCards();
        cards->CreateDefaultCards();
        service = std::make_shared<ChestDataService>(bus, cards, player, std::make_shared<TimeProviderEngine>(),
                                                     ChestsContent{chests, rewards});
        service->SetLoadedData(GameDataVo{}, true);
        // The subscriptions follow the load, so `events` starts empty whatever loading may
        // announce.
        changes = service->OnChestsChange()->Subscribe([this](const ChestListPtr& list) {
            events.push_back("change " + std::to_string(list->size()));
        });
        added = service->OnChestAdded()->Subscribe([this](const Guid& guid) { events.push_back("added " + guid.ToString()); });
        unlocked = service->OnChestUnlock()->Subscribe([this](const Guid& guid) { events.push_back("unlock " + guid.ToString()); });
        // This stream belongs to the services hub, not to the chest service, so resetting the
        // service alone would leave a callback that captures this fixture.
        analytics = Brimrock::Services::ServicesHub::Instance().EventsService()->AnalyticsEvent().CustomEvent()->Subscribe(
            [this](const std::shared_ptr<Brimrock::Services::Analytics::CustomEventData>& data) {
                // Flattens an event into one line, such as "chest_take
                // chest_type=data_chest_infos_hour", so that it can stand in the same list as the
                // other effects.
                std::string text = data->EventName();
                for (const auto& [name, value] : data->Parameters()) text += " " + name + "=" + value;
                events.push_back(text);
            });
        onSave = [this] { events.push_back("save"); };
    }
    void TearDown() override
    {
        // The callbacks write to `events` of this object, so they are cut before anything they
        // could report on is taken down.
        for (auto* sub : {&changes, &added, &unlocked, &analytics}) (*sub)->Dispose();
        service.reset();
        cards.reset();
        scopedClock.reset();
        MetaTestBase::TearDown();
    }

    // Registers a kind under its id. A time of 0 seconds makes a kind without a timer, and the
    // table name is not checked here, which lets a test set up a broken one.
    static void AddKind(Brimrock::Data::ChestsData& chests, const char* id, int seconds, const char* table, int items)
    {
        auto info = std::make_shared<Brimrock::Data::ChestInfo>();
        info->SetName(id);
        info->openTimeSeconds = seconds;
        info->RewardChest = table;
        info->itemsCount = items;
        chests.infoPathsByIdes.Add(id, info);
    }

    // Sets an absolute time on the test's day, so the clock can also go back. A tick is 100 ns:
    // 12:59:59 with 9,999,999 extra ticks is one tick before 13:00.
    void At(int hour, int minute, int second, std::int64_t extraTicks = 0)
    {
        clock->SetUtcNowTicks(DateTime(2026, 1, 1, hour, minute, second, DateTimeKind::Utc).Ticks() + extraTicks);
    }

    // Relies on AddChest appending to the list. For an unknown kind nothing is appended, and this
    // would return the GUID of an older chest or read the back of an empty list, so such a kind is
    // added through the service directly.
    Guid Add(const std::string& kind)
    {
        service->AddChest(kind);
        return service->GetChestsVo()->back().Guid;
    }

    // Shared with scopedClock, so that a test can move the time the service reads.
    std::shared_ptr<Engine::FakeClock> clock;
    std::unique_ptr<Engine::ScopedClock> scopedClock;
    std::shared_ptr<CardsDataService> cards;
    std::shared_ptr<ChestDataService> service;
    std::vector<std::string> events;
    Engine::DisposablePtr changes, added, unlocked, analytics;
};

} // namespace

// Unlocking only stamps the start time; state and remaining time are worked out anew from that
// stamp at each query. So the cases can jump in any order, and moving the clock back turns a
// collectable chest into one in progress again.
TEST_F(ChestServiceTest, AnUnlockedTimerRunsOutOnTheClock)
{
    const Guid guid = Add("Data_Chest_Infos_Hour");
    EXPECT_EQ(service->GetChestState(guid), EChestState::Lock);
    EXPECT_EQ(service->GetOpeningTime(guid), TimeSpan::FromSeconds(3600));
    service->Unlock(guid);
    EXPECT_EQ(service->GetChestVoByGuid(guid)->StartUnlockTime, DateTime(2026, 1, 1, 12, 0, 0, DateTimeKind::Utc));

    struct Case {
        int hour, minute, second;
        std::int64_t extraTicks;
        EChestState state;
        bool reached;
    };
    const Case cases[] = {
        {12, 0, 0, 0, EChestState::Progress, false},
        {12, 59, 59, 9'999'999, EChestState::Progress, false},
        {13, 0, 0, 0, EChestState::Collect, false}, // remaining exactly 0: ready, not yet "reached"
        {13, 0, 0, 1, EChestState::Collect, true},
        {18, 0, 0, 0, EChestState::Collect, true},
        {11, 0, 0, 0, EChestState::Progress, false}, // the clock moved back: the timer trusts it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + ":" + std::to_string(c.second));
        At(c.hour, c.minute, c.second, c.extraTicks);
        EXPECT_EQ(service->GetChestState(guid), c.state);
        EXPECT_EQ(service->IsRemainingOpenTimeReached(guid), c.reached);
        // The remaining time is signed and not cut at zero: at 18:00 it is minus five hours, at
        // 11:00 plus two, more than the chest's whole hour. Only ticks are compared, so the
        // expected time needs no kind.
        EXPECT_EQ(service->GetRemainingOpenTime(guid).Ticks(),
                  DateTime(2026, 1, 1, 13, 0, 0).Ticks() - clock->UtcNowTicks());
    }
}

// The state query has a side effect for a kind with 0 seconds: it sets IsUnlock. That is why the
// flag is read before the first query.
TEST_F(ChestServiceTest, AKindWithoutATimerIsReadyAtOnceAndMarkedUnlocked)
{
    const Guid guid = Add("Data_Chest_Infos_Instant");
    EXPECT_FALSE(service->GetChestVoByGuid(guid)->IsUnlock);
    // Adding the chest has saved already, so the count is compared with this value and not with
    // zero.
    const int savesBefore = saves;
    EXPECT_EQ(service->GetChestState(guid), EChestState::Collect);
    EXPECT_TRUE(service->GetChestVoByGuid(guid)->IsUnlock);
    EXPECT_EQ(saves, savesBefore) << "marked in memory only";
}

TEST_F(ChestServiceTest, AddingLogsSavesReportsThenAnnounces)
{
    LogCapture capture;
    std::vector<bool> loggedBeforeSave;
    // Replaces the hook from SetUp, so it has to record "save" itself. Looking into the log at the
    // moment of the save proves that the log line was written earlier.
    onSave = [&] {
        events.push_back("save");
        loggedBeforeSave.push_back(capture.Contains(LogType::Log, "[ChestDataService] AddChest id = Data_Chest_Infos_Hour"));
    };
    EXPECT_TRUE(service->CanAddChest());
    const Guid guid = Add("Data_Chest_Infos_Hour");
    EXPECT_EQ(events, (std::vector<std::string>{"save", "chest_take chest_type=data_chest_infos_hour", "change 1",
                                                "added " + guid.ToString()}));
    // A single true also shows that adding one chest saves once.
    EXPECT_EQ(loggedBeforeSave, std::vector<bool>{true});
    const ChestVo& chest = *service->GetChestVoByGuid(guid);
    EXPECT_EQ(chest.Id, "Data_Chest_Infos_Hour");
    EXPECT_FALSE(chest.Guid.IsEmpty());
    EXPECT_FALSE(chest.IsUnlock);
    // A start time of MinValue stands for a chest that has not been unlocked.
    EXPECT_EQ(chest.StartUnlockTime, DateTime::MinValue());

    EXPECT_TRUE(service->CanAddChest());
    const Guid second = Add("Data_Chest_Infos_Hour");
    EXPECT_NE(second, guid);
    EXPECT_FALSE(service->CanAddChest()) << "two slots, two chests";
    // The limit is the caller's to keep: CanAddChest answers the question, but AddChest takes a
    // third chest into two slots.
    Add("Data_Chest_Infos_Hour");
    EXPECT_EQ(service->GetChestsVo()->size(), 3u) << "adding does not look at the free slots";

    events.clear();
    service->Unlock(guid);
    EXPECT_EQ(events, (std::vector<std::string>{"save", "change 3", "unlock " + guid.ToString()}));

    events.clear();
    // Called without the Add helper, since an unknown kind leaves the list as it was and gives no
    // new GUID.
    service->AddChest("Data_Chest_Infos_Nothing");
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(capture.Contains(LogType::Error, "'Data_Chest_Infos_Nothing'"));
    EXPECT_EQ(service->GetChestsVo()->size(), 3u);
}

// The kind gives 4 items and its table has 2 fixed ones, so 4 - 2 = 2 are drawn. The fixed "Gold"
// item fails on its unknown currency but still uses up its place; otherwise there would be three
// draws.
TEST_F(ChestServiceTest, CollectGrantsASeededDrawOnceAndFreesTheSlot)
{
    const Guid guid = Add("Data_Chest_Infos_Hour");
    // The same kind again: it shows that only the collected chest leaves, and later repeats the
    // draw with the same seed.
    const Guid other = Add("Data_Chest_Infos_Hour");
    service->Unlock(guid);
    // Exactly one hour after the unlock the remaining time is 0, which already allows collecting.
    At(13, 0, 0);
    player->SetCurrencySoft(10);

    auto collect = [&](std::uint32_t seed, std::vector<CardReward>& cardRewards, std::vector<CurrencyVo>& currencies) {
        // The generator is global, so it is seeded directly before Collect, with no other draw in
        // between.
        Engine::Random::InitState(static_cast<std::int32_t>(seed));
        return service->Collect(guid, cardRewards, currencies);
    };
    LogCapture capture;
    // Drops the entries of the two adds and the unlock, so that what follows belongs to Collect
    // alone.
    events.clear();
    saves = 0;
    std::vector<CardReward> cardRewards;
    std::vector<CurrencyVo> currencies;
    ASSERT_TRUE(collect(5, cardRewards, currencies));
    EXPECT_TRUE(capture.Contains(LogType::Error, "'Table'"));
    EXPECT_TRUE(capture.Contains(LogType::Error, "'Gold'"));
    EXPECT_EQ(currencies, (std::vector<CurrencyVo>{{ECurrencyType::Soft, 5}})) << "the bad item is skipped, not the rest";
    ASSERT_EQ(cardRewards.size(), 2u) << "the two places after the fixed items";
    for (const auto& [kind, count] : cardRewards) {
        EXPECT_TRUE(kind == "B" || kind == "Fire") << kind;
        EXPECT_EQ(count, 5);
    }
    EXPECT_EQ(player->CurrencySoft()->Value(), 15);
    int shardsB = 0, shardsFire = 0;
    // Adds up by kind because both draws may hit the same one: two draws of B make 10 shards.
    for (const auto& [kind, count] : cardRewards) (kind == "B" ? shardsB : shardsFire) += count;
    EXPECT_EQ(cards->GetShardsCount("B"), shardsB);
    EXPECT_EQ(cards->GetShardsCount("Fire"), shardsFire);
    if (shardsFire) {
        EXPECT_NE(cards->GetFirstCard("Fire"), nullptr) << "shards of a kind not owned bring the card";
    }
    EXPECT_EQ(service->GetChestsVo()->size(), 1u);
    EXPECT_EQ(service->GetChestsVo()->front().Guid, other);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"save", "change 1"}));

    // The same seed draws the same rewards.
    const auto firstDraw = cardRewards;

    // The chest is gone: a second collect grants nothing.
    EXPECT_FALSE(service->Collect(guid, cardRewards, currencies));
    // The output lists still held the first draw, so being empty shows that a failing Collect
    // clears them.
    EXPECT_TRUE(cardRewards.empty());
    EXPECT_TRUE(currencies.empty());
    EXPECT_EQ(player->CurrencySoft()->Value(), 15);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(capture.Contains(LogType::Warning, guid.ToString()));

    // A chest still locked, or in progress, pays nothing either.
    EXPECT_FALSE(service->Collect(other, cardRewards, currencies));
    // Unlocked at 13:00, so this chest is in progress now and ready at 14:00.
    service->Unlock(other);
    EXPECT_FALSE(service->Collect(other, cardRewards, currencies));
    EXPECT_EQ(service->GetChestsVo()->size(), 1u);
    EXPECT_EQ(player->CurrencySoft()->Value(), 15);

    At(14, 0, 0);
    std::vector<CardReward> again;
    Engine::Random::InitState(5);
    ASSERT_TRUE(service->Collect(other, again, currencies));
    // The whole lists are compared, so the order of the draws has to repeat as well.
    EXPECT_EQ(again, firstDraw);
}

// The kind needs 10 seconds and the clock moves on by an hour, so the missing table is the only
// reason left for the refusal. The chest is kept and not lost without a reward.
TEST_F(ChestServiceTest, AChestWhoseRewardTableIsMissingStays)
{
    const Guid guid = Add("Data_Chest_Infos_Broken");
    service->Unlock(guid);
    At(13, 0, 0);
    LogCapture capture;
    std::vector<CardReward> cardRewards;
    std::vector<CurrencyVo> currencies;
    EXPECT_FALSE(service->Collect(guid, cardRewards, currencies));
    EXPECT_TRUE(capture.Contains(LogType::Error, "'Missing'"));
    EXPECT_EQ(service->GetChestsVo()->size(), 1u);
}

TEST_F(ChestServiceTest, TheNotificationTimeIsThatOfTheFirstChestInProgressInLocalTime)
{
    clock->SetLocalUtcOffsetHours(2.0);
    // Starts from a value other than MinValue, to show that a false answer still overwrites the
    // argument.
    DateTime unlockTime(5);
    EXPECT_FALSE(service->HasProgressChestTimeForNotification(unlockTime));
    EXPECT_EQ(unlockTime, DateTime::MinValue());

    const Guid ready = Add("Data_Chest_Infos_Instant");
    const Guid first = Add("Data_Chest_Infos_Hour");
    const Guid second = Add("Data_Chest_Infos_Hour");
    // The unlocks come in the reverse of the slot order: the second hour chest ends at 13:10, the
    // first at 13:20. This tells "first in the list" from "first to finish".
    At(12, 10, 0);
    service->Unlock(second);
    At(12, 20, 0);
    service->Unlock(first);
    At(12, 30, 0);
    // This query also marks the instant chest as unlocked, so the next check shows that an
    // unlocked chest that is ready does not count as in progress.
    EXPECT_EQ(service->GetChestState(ready), EChestState::Collect);
    ASSERT_TRUE(service->HasProgressChestTimeForNotification(unlockTime));
    // The first in slot order (ready 13:20 UTC), not the earliest (13:10 UTC), in local time.
    EXPECT_EQ(unlockTime, DateTime(2026, 1, 1, 15, 20, 0));
    EXPECT_EQ(unlockTime.Kind(), DateTimeKind::Local);

    ChestVo* inProgress = nullptr;
    ASSERT_TRUE(service->HasChestsInProgress(inProgress));
    EXPECT_EQ(inProgress->Guid, first);
}

TEST_F(ChestServiceTest, TheDeveloperMenuSkipsTheTimerAndAddsChests)
{
    // Connects the service to the developer menu; SetUp leaves this out, so the other tests run
    // without it.
    service->Initialize();
    auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Brimrock::Services::ServicesHub::Instance().UaService());
    ASSERT_TRUE(ua);
    ua->Data().AddChest("Data_Chest_Infos_Hour");
    ua->Data().AddChest("Data_Chest_Infos_Hour");
    ASSERT_EQ(service->GetChestsVo()->size(), 2u);
    const Guid first = service->GetChestsVo()->at(0).Guid;
    const Guid second = service->GetChestsVo()->at(1).Guid;
    service->Unlock(first);
    service->Unlock(second);
    At(12, 5, 0);

    events.clear();
    // The skip moves the start time back to now minus the full opening time: 12:05 minus one hour
    // is 11:05, which leaves a remaining time of 0.
    ua->Data().SkipChestTimer();
    EXPECT_TRUE(events.empty()) << "no save, no announcement";
    EXPECT_EQ(service->GetChestState(first), EChestState::Collect);
    EXPECT_EQ(service->GetChestState(second), EChestState::Progress) << "only the first chest in progress";
    EXPECT_EQ(service->GetChestVoByGuid(first)->StartUnlockTime, DateTime(2026, 1, 1, 11, 5, 0, DateTimeKind::Utc));

    service->Dispose();
    // After Dispose the menu's request no longer reaches the service, so the list stays at two.
    ua->Data().AddChest("Data_Chest_Infos_Hour");
    EXPECT_EQ(service->GetChestsVo()->size(), 2u);
}

TEST_F(ChestServiceTest, SavedChestsOfAnUnknownKindStayLockedInTheirSlots)
{
    auto list = std::make_shared<ChestList>();
    // Flagged as unlocked an hour ago, so the Lock state expected below can come only from the
    // unknown kind.
    list->push_back({"Data_Chest_Infos_Gone", Guid::NewGuid(), true, DateTime(2026, 1, 1, 11, 0, 0, DateTimeKind::Utc)});
    list->push_back({"Data_Chest_Infos_Hour", Guid::NewGuid(), false, DateTime::MinValue()});
    GameDataVo record;
    record.Chests = list;
    LogCapture capture;
    service->SetLoadedData(record, false);
    // The service works on the very list of the record, so later changes show in the record
    // without copying back.
    EXPECT_EQ(service->GetChestsVo(), list) << "the record's own list";
    EXPECT_EQ(capture.Count(LogType::Warning), 1u);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "'Data_Chest_Infos_Gone'"));

    const Guid gone = list->front().Guid;
    EXPECT_EQ(service->GetChestState(gone), EChestState::Lock);
    EXPECT_EQ(service->GetOpeningTime(gone), TimeSpan::Zero());
    EXPECT_FALSE(service->IsRemainingOpenTimeReached(gone));
    ChestVo* inProgress = nullptr;
    EXPECT_FALSE(service->HasChestsInProgress(inProgress));
    saves = 0;
    // Unlock leaves an unknown kind alone: a new stamp or a save here would overwrite what the
    // record holds.
    service->Unlock(gone);
    std::vector<CardReward> cardRewards;
    std::vector<CurrencyVo> currencies;
    EXPECT_FALSE(service->Collect(gone, cardRewards, currencies));
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(list->size(), 2u);
    EXPECT_EQ(list->front().StartUnlockTime, DateTime(2026, 1, 1, 11, 0, 0, DateTimeKind::Utc)) << "nothing changed";

    // A GUID that is not in the list fails the queries for the caller.
    EXPECT_EQ(service->GetChestVoByGuid(Guid::NewGuid()), nullptr);
    // The pointer query can answer null for an unknown GUID; the queries that return a state or a
    // time have no such value and throw.
    EXPECT_THROW(service->GetChestState(Guid::NewGuid()), Engine::KeyNotFoundException);
    EXPECT_THROW(service->GetRemainingOpenTime(Guid::NewGuid()), Engine::KeyNotFoundException);

    // A reset empties the record's list in place, without a save of its own.
    events.clear();
    service->Reset();
    EXPECT_TRUE(list->empty());
    EXPECT_EQ(events, std::vector<std::string>{"change 0"});
}

// MaxValue plus an hour does not fit into a DateTime. The ready time has to stop at MaxValue
// instead of failing, and the skip then repairs the chest by writing a new start time.
TEST_F(ChestServiceTest, ADamagedUnlockTimeDoesNotBreakTheQueries)
{
    auto list = std::make_shared<ChestList>();
    list->push_back({"Data_Chest_Infos_Hour", Guid::NewGuid(), true, DateTime::MaxValue()});
    GameDataVo record;
    record.Chests = list;
    service->SetLoadedData(record, false);
    const Guid guid = list->front().Guid;
    EXPECT_EQ(service->GetChestState(guid), EChestState::Progress);
    DateTime unlockTime;
    EXPECT_TRUE(service->HasProgressChestTimeForNotification(unlockTime));
    EXPECT_EQ(unlockTime, DateTime::MaxValue());
    service->SkipChestTimer();
    EXPECT_EQ(service->GetChestState(guid), EChestState::Collect);
}
