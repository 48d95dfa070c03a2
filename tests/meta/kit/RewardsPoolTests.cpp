// The rewards pool: reservations, skips, received and premium entries, the walk over
// several lists, draws for several metas, questions that change nothing, and the saved
// record (its form, a round trip, damaged copies).
#include "engine/types/Exceptions.h"
#include "tests/meta/kit/KitServicesFixture.h"

#include <optional>
#include <string>
#include <vector>

using namespace KitServices;
using Engine::LogCapture;
using Engine::LogType;
using Names = std::vector<std::string>;

namespace {

// Draws entries from a rewards pool for named metas and checks both the entry returned and the
// record that the pool saves. Most tests use the pool of the started services, whose armoury list
// gives sword, shield and boots in that order, while FreshPool makes a separate pool over a record
// text chosen by the test. A draw normally reserves its entry for the meta, and marking that entry
// as received releases it, so the order of draws and marks decides what comes next. The tests
// follow this state through SavedData and through the stored JSON text.
constexpr const char* kKey = "prize_pool.saved_data";

class Pools : public KitServicesTest {
protected:
    void SetUp() override
    {
        KitServicesTest::SetUp();
        ASSERT_TRUE(StartServices());
        ASSERT_TRUE(Pool());
    }
    // A pool of its own with these lists, over the record text given (none: no record).
    std::shared_ptr<RewardsPool> FreshPool(IRewardsPool::RewardsMap lists, const std::string& savedText = "")
    {
        // The record left by an earlier pool goes first, and the new text is in place before the
        // pool is made, so the pool finds this text whenever it reads.
        Corvel::DataStateService::Instance()->Remove(kKey);
        if (!savedText.empty()) Engine::PlayerPrefs::SetString(kKey, savedText);
        auto pool = std::make_shared<RewardsPool>();
        pool->SetRewards(std::move(lists));
        return pool;
    }
    // Turns an empty result into "none", so that one comparison covers both a draw that failed and
    // one that gave the wrong entry.
    static std::string IdOf(const std::optional<RewardInfo>& entry) { return entry ? entry->id : "none"; }
};

TEST_F(Pools, AMetaGetsItsReservedEntryUntilItIsTakenThenTheNext)
{
    auto pool = Pool();
    EXPECT_EQ(IdOf(pool->GetNextReward("chest", "armoury", false, false)), "sword");
    EXPECT_EQ(IdOf(pool->GetNextReward("chest", "armoury", false, false)), "sword");
    EXPECT_EQ(pool->SavedData().GetReservedReward("chest"), "sword");
    pool->MarkAsReceived("sword");
    EXPECT_FALSE(pool->SavedData().GetReservedReward("chest")) << "taking it releases it";
    EXPECT_EQ(IdOf(pool->GetNextReward("chest", "armoury", false, false)), "shield");
    EXPECT_TRUE(pool->IsReceived("sword"));
    // The stored text already shows the new reservation and the received mark, without a call to
    // save.
    EXPECT_EQ(Stored(kKey), R"({"reserved":{"chest":"shield"},"selected":{},"received":["sword"],"skipped":[],"loops":{}})");
}

TEST_F(Pools, SkippingMarksTheHeldEntryAndAnExhaustedListClearsItsMarks)
{
    auto pool = Pool();
    EXPECT_EQ(IdOf(pool->GetNextReward("chest", "armoury", true, false)), "sword") << "nothing held: nothing to skip";
    EXPECT_EQ(IdOf(pool->GetNextReward("chest", "armoury", true, false)), "shield");
    EXPECT_EQ(pool->SavedData().skipped, (Names{"sword"}));
    // The skip applies to the entry held at the time of the call. Here shield is marked, and with
    // sword marked before only boots is left.
    EXPECT_EQ(IdOf(pool->GetNextReward("chest", "armoury", true, false)), "boots");
    EXPECT_EQ(pool->SavedData().skipped, (Names{"sword", "shield"}));
    // boots skipped too: nothing left, so the list's marks go and the first comes back.
    EXPECT_EQ(IdOf(pool->GetNextReward("chest", "armoury", true, false)), "sword");
    EXPECT_TRUE(pool->SavedData().skipped.empty());
}

TEST_F(Pools, MetasGetDifferentEntriesWhileTheirReservationsStand)
{
    auto pool = Pool();
    EXPECT_EQ(IdOf(pool->GetNextReward("left", "armoury", false, false)), "sword");
    EXPECT_EQ(IdOf(pool->GetNextReward("right", "armoury", false, false)), "shield");
    // Asking again does not move left on: it keeps sword, even though right has drawn in between.
    EXPECT_EQ(IdOf(pool->GetNextReward("left", "armoury", false, false)), "sword");
    EXPECT_EQ(pool->SavedData().GetReservedMeta("shield"), "right");

    // With everything else received, a list hands out an entry another meta holds by
    // releasing that reservation first.
    pool->MarkAsReceived("boots");
    // This also releases left's hold on sword. Only shield is not yet received, and right still
    // holds it.
    pool->MarkAsReceived("sword");
    EXPECT_EQ(IdOf(pool->GetNextReward("third", "armoury", false, false)), "shield");
    EXPECT_FALSE(pool->SavedData().GetReservedReward("right"));
}

TEST_F(Pools, PremiumInactiveOpenedAndUnknownEntriesAreNeverDrawn)
{
    auto pool = Pool();
    EXPECT_EQ(IdOf(pool->GetNextReward("m", "hats", false, false)), "none") << "crown premium, helmet opened";
    EXPECT_EQ(IdOf(pool->GetNextReward("m", "retired", false, false)), "none") << "inactive";
    EXPECT_TRUE(pool->IsReceived("helmet"));
    // helmet counts as opened from the start, so it cannot be received whatever the second member
    // says.
    EXPECT_FALSE(pool->CanBeReceived(RewardInfo{"helmet", true}));

    EXPECT_FALSE(pool->IsReceived("crown")) << "no store: no subscription";
    auto store = RegisterStore();
    EXPECT_FALSE(pool->IsReceived("crown"));
    store->subscribed = true;
    EXPECT_TRUE(pool->IsReceived("crown")) << "premium items are the subscribers'";
    EXPECT_FALSE(pool->IsReceived("sword"));
    // Whether there is no store, no subscription or an active one, the premium entry is not handed
    // out by a draw.
    EXPECT_EQ(IdOf(pool->GetNextReward("m", "hats", false, false)), "none");

    // An empty override opens nothing, so helmet turns into an ordinary entry that can be drawn.
    pool->SetInitiallyOpenedRewardsIds({});
    EXPECT_EQ(IdOf(pool->GetNextReward("m", "hats", false, false)), "helmet") << "the override list";

    LogCapture capture;
    pool->SetPoolFromAbTest({{"odd", {{"ghost", true}, {"boots", true}}}});
    EXPECT_EQ(IdOf(pool->GetNextReward("m", "odd", false, false)), "boots");
    EXPECT_TRUE(capture.Contains(LogType::Log, "Missing content with id: ghost"));
}

TEST_F(Pools, AnExhaustedListGivesNoneAndOnlyReleasesReservations)
{
    auto pool = Pool();
    for (const char* id : {"sword", "shield", "boots"}) pool->MarkAsReceived(id);
    // This has to follow the marks, since marking boots as received would release the reservation
    // again. It leaves box holding an entry that is already taken.
    pool->ReserveReward("box", "boots");
    pool->GetNextReward("m", "capes", false, false);
    // A copy, whereas after below is a reference to the live record. With two references the
    // comparisons would hold whatever the draw did.
    const auto before = pool->SavedData();
    EXPECT_EQ(IdOf(pool->GetNextReward("other", "armoury", false, false)), "none");
    const auto& after = pool->SavedData();
    EXPECT_FALSE(after.GetReservedReward("box")) << "released on the way";
    EXPECT_EQ(after.GetReservedReward("m"), "cape") << "a reservation of another list stays";
    EXPECT_EQ(after.reserved.Size(), 1u);
    // The one reservation left is m's, so the failed draw stored nothing for other.
    EXPECT_EQ(after.received, before.received);
    EXPECT_EQ(after.skipped, before.skipped);
    EXPECT_EQ(after.loops, before.loops);
}

TEST_F(Pools, SeveralListsAreTriedFromTheOneAfterTheMetasLastList)
{
    // One entry per list, so receiving that entry exhausts the list and the id drawn tells which
    // list was used.
    const IRewardsPool::RewardsMap lists{{"l0", {{"sword", true}}}, {"l1", {{"shield", true}}},
                                         {"l2", {{"boots", true}}}, {"l3", {{"cape", true}}}};
    const Names names{"l0", "l1", "l2", "l3"};
    const char* ids[] = {"sword", "shield", "boots", "cape"};
    struct Case {
        int loop;           // -1: none stored
        Names exhausted;    // received before the draw
        int expected;       // list index, -1 for none
    } cases[] = {
        {1, {}, 2}, {1, {"boots"}, 3}, {1, {"boots", "cape"}, 1}, {1, {"boots", "cape", "shield"}, 0},
        {1, {"boots", "cape", "shield", "sword"}, -1},
        {3, {}, 0}, {3, {"sword"}, 1}, {3, {"sword", "shield"}, 2}, {3, {"sword", "shield", "boots"}, 3},
        {-1, {}, 0}, {-1, {"sword"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("loop " + std::to_string(c.loop) + ", " + std::to_string(c.exhausted.size()) + " exhausted");
        std::string received;
        // Joins the ids as JSON strings: boots and cape become "boots","cape".
        for (const std::string& id : c.exhausted) received += (received.empty() ? "\"" : ",\"") + id + "\"";
        const std::string loops = c.loop < 0 ? "{}" : "{\"chest\":" + std::to_string(c.loop) + "}";
        auto pool = FreshPool(lists, R"({"reserved":{},"selected":{},"received":[)" + received +
                                         R"(],"skipped":[],"loops":)" + loops + "}");
        auto entry = pool->GetNextReward("chest", names, false, false);
        EXPECT_EQ(IdOf(entry), c.expected < 0 ? "none" : ids[c.expected]);
        // The index of the list that gave the entry is stored. When no list gives one, the old
        // index stays, or -1 if there was none.
        EXPECT_EQ(pool->SavedData().GetCurrentLoop("chest"), c.expected < 0 ? c.loop : c.expected);
    }

    // A meta that holds a reservation draws from its last list first, whatever comes next.
    auto pool = FreshPool(lists, R"({"reserved":{"chest":"shield"},"selected":{},"received":[],"skipped":[],"loops":{"chest":1}})");
    // Without the reservation an index of 1 would lead to l2 and boots. The held shield keeps the
    // meta on l1, and the index does not move.
    EXPECT_EQ(IdOf(pool->GetNextReward("chest", names, false, false)), "shield");
    EXPECT_EQ(pool->SavedData().GetCurrentLoop("chest"), 1);
    EXPECT_EQ(IdOf(pool->GetNextReward("chest", Names{}, false, false)), "none");
}

TEST_F(Pools, DrawsForSeveralMetas)
{
    auto pool = Pool();
    const Names lists{"armoury"};
    // The three metas get three different entries within one call, even though no reservation is
    // left when it returns.
    auto draws = pool->GetNextRewards(lists, true, {"a", "b", "c"});
    ASSERT_TRUE(draws);
    ASSERT_EQ(draws->size(), 3u);
    EXPECT_EQ(IdOf((*draws)[0]), "sword");
    EXPECT_EQ(IdOf((*draws)[1]), "shield");
    EXPECT_EQ(IdOf((*draws)[2]), "boots");
    EXPECT_TRUE(pool->SavedData().reserved.Empty()) << "dontReserve leaves no reservation";

    draws = pool->GetNextRewards(lists, false, {"a", "b", "c"});
    ASSERT_TRUE(draws);
    EXPECT_EQ(IdOf((*draws)[1]), "shield");
    EXPECT_EQ(pool->SavedData().reserved.Size(), 3u);
    EXPECT_EQ(pool->SavedData().GetReservedReward("c"), "boots");

    // b keeps its shield; z finds everything held and takes the first held entry.
    draws = pool->GetNextRewards(lists, true, {"b", "z"});
    ASSERT_TRUE(draws);
    EXPECT_EQ(IdOf((*draws)[0]), "shield");
    EXPECT_EQ(IdOf((*draws)[1]), "sword");
    EXPECT_FALSE(pool->SavedData().GetReservedReward("b")) << "also a reservation held before the call";
    EXPECT_FALSE(pool->SavedData().GetReservedReward("z"));

    // Without metas or without lists the result itself is empty. That differs from exhausted
    // lists, which below give one empty entry for each meta.
    EXPECT_FALSE(pool->GetNextRewards(lists, false, {}));
    EXPECT_FALSE(pool->GetNextRewards({}, false, {"a"}));
    for (const char* id : {"sword", "shield", "boots"}) pool->MarkAsReceived(id);
    draws = pool->GetNextRewards(lists, false, {"a", "b"});
    ASSERT_TRUE(draws);
    ASSERT_EQ(draws->size(), 2u);
    EXPECT_FALSE((*draws)[0]);
    EXPECT_FALSE((*draws)[1]);
}

TEST_F(Pools, AQuestionLeavesTheSavedRecordAsItWas)
{
    auto pool = Pool();
    pool->GetNextReward("chest", "capes", false, false);      // chest holds cape, of another list
    pool->GetNextReward("box", "armoury", false, false);      // box holds sword
    pool->GetNextReward("box", "armoury", true, false);       // sword skipped, box holds shield
    pool->MarkAsReceived("shield");
    // Now shield and boots are received and sword is skipped, so armoury has nothing to give until
    // its skip marks are cleared.
    pool->MarkAsReceived("boots");
    const std::string stored = Stored(kKey);
    const auto held = pool->SavedData();

    // The draws behind these would drop chest's reservation, clear the skip marks and
    // store a loop index; a question keeps all of it.
    EXPECT_TRUE(pool->HasRewardFor("chest", "armoury"));
    EXPECT_TRUE(pool->HasRewardFor("chest", Names{"armoury", "capes"}));
    EXPECT_FALSE(pool->HasRewardFor("chest", "hats"));
    EXPECT_EQ(Stored(kKey), stored);
    EXPECT_EQ(pool->SavedData(), held);
    EXPECT_THROW(pool->HasRewardFor("chest", "nope"), Engine::KeyNotFoundException);
    // An unknown list raises an exception, and the record must be unchanged on that path as well.
    EXPECT_EQ(pool->SavedData(), held);
}

TEST_F(Pools, ListNamesTheMapLacksAndReceivedEntries)
{
    auto pool = Pool();
    // Caught by hand because the text matters here, and EXPECT_THROW would check only the type.
    try {
        pool->GetNextReward("m", "nope", false, false);
        FAIL() << "an unknown list";
    } catch (const Engine::KeyNotFoundException& e) {
        EXPECT_STREQ(e.what(), "List nope not found in prizes pool.");
    }
    EXPECT_THROW(pool->GetReceivedRewards({"armoury", "nope"}), Engine::KeyNotFoundException);

    pool->SetPoolFromAbTest({{"x", {{"boots", true}, {"sword", true}}}, {"y", {{"sword", false}}}});
    pool->MarkAsReceived("sword");
    pool->MarkAsReceived("boots");
    pool->MarkAsReceived("sword");
    const auto received = pool->GetReceivedRewards({"x", "y"});
    // The order follows the lists and their entries and not the order of the marks. sword appears
    // once for each list that has it, although it was marked twice.
    EXPECT_EQ(received, (std::vector<RewardInfo>{{"boots", true}, {"sword", true}, {"sword", false}}));
    // The marks are sword, boots, sword. Removing the first one leaves boots, sword, so sword
    // still counts as received.
    pool->MarkAsNotReceived("sword");
    EXPECT_EQ(pool->SavedData().received, (Names{"boots", "sword"})) << "the first mark goes";
    pool->MarkAllAsNotReceived();
    EXPECT_TRUE(pool->SavedData().received.empty());
}

TEST_F(Pools, TheRecordKeepsItsFiveMembersInOrderAndReadsBack)
{
    auto pool = Pool();
    pool->SetSelectedItem("gallery", "cape");
    // No index is stored yet, so the draw takes cape from list 0. The next draw starts at list 1
    // and gives sword, hence the index 1 in the text.
    pool->GetNextReward("chest", Names{"capes", "armoury"}, false, false);
    pool->MarkAsReceived("cape");
    // A second mark is kept and not merged with the first, so the stored array names cape twice.
    pool->MarkAsReceived("cape");
    pool->GetNextReward("chest", Names{"capes", "armoury"}, false, false);
    // Releasing for a meta that holds nothing must leave the record as it is.
    pool->UnreserveReward("nothing-held");
    const std::string text = Stored(kKey);
    EXPECT_EQ(text, R"({"reserved":{"chest":"sword"},"selected":{"gallery":"cape"},"received":["cape","cape"],)"
                    R"("skipped":[],"loops":{"chest":1}})");
    EXPECT_EQ(pool->GetSelectedItem("gallery"), "cape");
    EXPECT_FALSE(pool->GetSelectedItem("nobody"));

    // Texts that JSON must escape read back as they were.
    pool->SetSelectedItem("quote\"back\\slash", std::string("tab\tline\ncontrol\x01") + "\xC3\xA9");
    const auto held = pool->SavedData();
    // Stored runs before FreshPool's body, so the text is read before that body removes the
    // record.
    auto again = FreshPool({}, Stored(kKey));
    EXPECT_EQ(again->SavedData(), held);
}

TEST_F(Pools, ADamagedRecordIsSetAsideOrReadAsFarAsItGoes)
{
    {
        LogCapture capture;
        auto pool = FreshPool({{"l", {{"sword", true}}}}, "{\"reserved\": {\"m\": ");
        EXPECT_TRUE(pool->SavedData().reserved.Empty());
        EXPECT_TRUE(capture.Contains(LogType::Warning, "'prize_pool.saved_data' does not parse"));
        // The text that could not be read is kept whole under a second key, so the next save does
        // not destroy it.
        EXPECT_EQ(Stored("prize_pool.saved_data.unreadable"), "{\"reserved\": {\"m\": ");
        EXPECT_EQ(IdOf(pool->GetNextReward("m", "l", false, false)), "sword");
        EXPECT_EQ(Stored(kKey), R"({"reserved":{"m":"sword"},"selected":{},"received":[],"skipped":[],"loops":{}})");
    }
    {
        LogCapture capture;
        // This text parses, so the good parts are kept one by one. Dropped are the number in
        // reserved, the array for selected, the 3 in received, the string for skipped, the
        // fraction 1.5 and 9999999999, which is beyond a 32-bit integer.
        auto pool = FreshPool({}, R"({"reserved":{"a":"sword","b":5},"selected":[],"received":["x",3],)"
                                  R"("skipped":"no","loops":{"a":1.5,"b":2,"c":9999999999}})");
        const auto& data = pool->SavedData();
        EXPECT_EQ(data.GetReservedReward("a"), "sword");
        EXPECT_FALSE(data.GetReservedReward("b"));
        EXPECT_TRUE(data.selected.Empty());
        EXPECT_EQ(data.received, (Names{"x"}));
        EXPECT_TRUE(data.skipped.empty());
        EXPECT_EQ(data.GetCurrentLoop("b"), 2);
        // A dropped index reads as -1, the same as one that was not stored.
        EXPECT_EQ(data.GetCurrentLoop("a"), -1);
        EXPECT_EQ(data.GetCurrentLoop("c"), -1);
        // Six values are dropped, but they share one warning.
        EXPECT_EQ(capture.Count(LogType::Warning), 1);
        EXPECT_TRUE(capture.Contains(LogType::Warning, "has members of the wrong kind"));
    }
}

} // namespace
