/*
 * Pins down the list, dictionary, callback and randomizer helpers by small worked cases. Where a
 * helper takes a drawing function, the test passes its own, which makes the picks predictable and
 * shows the bounds asked for. The dictionary tests fill two parallel lists, directly or from JSON,
 * let the dictionary rebuild itself, and then check look-ups and order. The other tests mostly fix
 * the edges: empty lists, indexes out of range, duplicates and repeated calls.
 */
#include "framework/common/Collections.h"

#include <gtest/gtest.h>

#include <set>

using namespace Corvel;

TEST(Collections, RandomPicks)
{
    std::vector<int> empty;
    int draws = 0;
    EXPECT_EQ(ArrayExtension::RandomObject(empty, [&](int, int) { ++draws; return 0; }), 0);
    EXPECT_EQ(draws, 0) << "an empty list does not draw";
    std::vector<int> five{1, 2, 3, 4, 5};
    // The upper bound is exclusive: for five items hi is 5, so the function returns index 4 and
    // the last item is picked.
    EXPECT_EQ(ArrayExtension::RandomObject(five, [](int lo, int hi) { return hi - 1 + lo * 0; }), 5);
    // A request for no items still gives one.
    EXPECT_EQ(ArrayExtension::RandomObjects(five, 0).size(), 1u);
    // Asking for more than the list holds must neither fail nor miss an item: five different
    // values among the results show that each was picked.
    auto all = ArrayExtension::RandomObjects(five, 9);
    EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), 5u);
    EXPECT_TRUE(ArrayExtension::RandomObjects(empty, 3).empty());
}

TEST(Collections, ShuffleSwapsFromTheEnd)
{
    std::vector<int> v{0, 1, 2, 3};
    std::vector<std::pair<int, int>> asked;
    // With index 0 drawn each time, the last open place swaps with the front: 0 1 2 3 becomes 3 1
    // 2 0, then 2 1 3 0, then 1 2 3 0. The place at index 0 needs no draw, so there are three
    // draws for four items.
    ArrayExtension::Shuffle(v, [&](int lo, int hi) {
        asked.emplace_back(lo, hi);
        return 0;
    });
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{0, 4}, {0, 3}, {0, 2}}));
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3, 0}));
}

TEST(Collections, ExclusiveAddsAndInsertTable)
{
    struct Row {
        int index;
        std::vector<int> expected;
    };
    // An index below zero inserts at the front and one past the end appends. The second insert of
    // 9 is refused whatever its index, since the value is already there.
    for (const Row& r : {Row{-4, {9, 1, 2}}, Row{1, {1, 9, 2}}, Row{99, {1, 2, 9}}}) {
        std::vector<int> v{1, 2};
        EXPECT_TRUE(ArrayExtension::InsertExclusive(v, r.index, 9));
        EXPECT_EQ(v, r.expected);
        EXPECT_FALSE(ArrayExtension::InsertExclusive(v, 0, 9));
    }
    std::vector<int> v{1};
    // Duplicates within the added range count too: the first 2 goes in and the second is then
    // refused.
    ArrayExtension::AddRangeExclusive(v, {1, 2, 2, 3});
    EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
    // The difference goes both ways: 1 and 3 are only in the first list, 4 only in the second, and
    // both copies of 2 drop out.
    EXPECT_EQ(ArrayExtension::Diff(std::vector<int>{1, 2, 2, 3}, std::vector<int>{2, 4}), (std::vector<int>{1, 3, 4}));
}

TEST(Collections, ForEachEnsureLengthAndRemoveAt)
{
    int calls = 0;
    // A callback that returns true ends the walk, so the second and third items are never visited.
    ArrayExtension::ForEach(std::vector<int>{1, 2, 3}, [&](int) {
        ++calls;
        return true;
    });
    EXPECT_EQ(calls, 1);
    std::vector<int> three{1, 2, 3};
    auto grown = ArrayExtension::EnsureLength(&three, 5, false);
    EXPECT_EQ(grown, std::vector<int>(5)) << "a new empty array, nothing copied";
    // The length is a minimum: a list of three asked for two comes back whole, not cut.
    EXPECT_EQ(ArrayExtension::EnsureLength(&three, 2, true), three);
    EXPECT_EQ(ArrayExtension::RemoveAt(three, 1), (std::vector<int>{1, 3}));
    // Index 3 is one past the last item, and the list comes back unchanged.
    EXPECT_EQ(ArrayExtension::RemoveAt(three, 3), three);
}

TEST(Collections, QueueOperationsAndDeleteWarnings)
{
    std::vector<int> q;
    ListExtensions::Enqueue(q, 4);
    ListExtensions::Enqueue(q, 5);
    EXPECT_EQ(ListExtensions::Peek(q), 4);
    EXPECT_EQ(ListExtensions::Dequeue(q), 4);
    EXPECT_EQ(ListExtensions::Dequeue(q), 5);
    EXPECT_THROW(ListExtensions::Dequeue(q), std::exception);
    EXPECT_EQ(ListExtensions::First<int>(nullptr), 0);
}

TEST(Collections, SerializableDictionaryRebuildsFromItsLists)
{
    SerializableDictionary<std::string, int> d;
    // Keys and values pair up by position. The second "a" overwrites 1 with 3, and "orphan" has no
    // fourth value, so two entries remain.
    d.keysList = {"a", "b", "a", "orphan"};
    d.valuesList = {1, 2, 3};
    d.OnAfterDeserialize();
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d.At("a"), 3) << "a repeated key keeps its last value";
    EXPECT_FALSE(d.ContainsKey("orphan"));
    EXPECT_EQ(d.Get("zz", 42), 42);
}

// Content lists its entries in the order choice lists and decks must show them.
TEST(Collections, SerializableDictionaryKeepsTheAuthoredOrder)
{
    using Keys = std::vector<std::string>;
    SerializableDictionary<std::string, int> d;
    Engine::Json::ReadContext ctx;
    Engine::Json::Value stored;
    std::string error;
    ASSERT_TRUE(Engine::Json::Parse(R"({"keysList": ["zeta", "alpha", "mid", "alpha"], "valuesList": [1, 2, 3, 4]})",
                                    stored, error))
        << error;
    Engine::Json::Read(stored, d, ctx);
    ASSERT_TRUE(ctx.Ok());
    EXPECT_EQ(d.Keys(), (Keys{"zeta", "alpha", "mid"})) << "load: list order, a repeated key in its first place";
    // The repeated "alpha" keeps second place but takes its last value, so 4 stands where 2 was.
    EXPECT_EQ(d.Values(), (std::vector<int>{1, 4, 3}));

    SerializableDictionary<std::string, int> copy = d;
    copy["omega"] = 9;
    EXPECT_EQ(copy.Keys(), (Keys{"zeta", "alpha", "mid", "omega"})) << "a new key goes last";
    EXPECT_EQ(d.Keys(), (Keys{"zeta", "alpha", "mid"})) << "the copy is its own";

    // Removing "alpha" moves "omega" from fourth place to third, so a position remembered from
    // before the removal would now be wrong.
    EXPECT_TRUE(copy.Remove("alpha"));
    EXPECT_EQ(copy.Keys(), (Keys{"zeta", "mid", "omega"})) << "a removal keeps the others' order";
    EXPECT_EQ(copy.At("omega"), 9) << "look-ups still find the moved entries";
    copy.Add("alpha", 5);
    EXPECT_EQ(copy.Keys(), (Keys{"zeta", "mid", "omega", "alpha"}));
    // Add refuses a key that exists, whereas the index operator below overwrites its value.
    EXPECT_THROW(copy.Add("mid", 1), std::exception);
    copy["zeta"] = 7;
    EXPECT_EQ(copy.Keys().front(), "zeta") << "an assignment keeps the key's place";

    // The keys are deliberately out of numeric order: a walk sorted by key would give 10, 20, 30
    // and fail.
    SerializableDictionary<int, int> numbers;
    numbers.keysList = {30, 10, 20};
    numbers.valuesList = {3, 1, 2};
    numbers.OnAfterDeserialize();
    std::vector<int> walked;
    for (const auto& [key, value] : numbers) walked.push_back(key);
    EXPECT_EQ(walked, (std::vector<int>{30, 10, 20}));
}

TEST(Collections, CallbackCacheCallsOnce)
{
    CallbackCache<int> cache;
    int sum = 0;
    auto cb = std::make_shared<std::function<void(const int&)>>([&](const int& v) { sum += v; });
    cache.AddCallback("k", cb);
    cache.AddCallback("k", cb);
    EXPECT_TRUE(cache.Call("k", 5));
    EXPECT_EQ(sum, 5) << "the same callback is kept once";
    // The first call used the entry up, so there is nothing left under "k" and the result is
    // false.
    EXPECT_FALSE(cache.Call("k", 5));
}

TEST(Collections, StackRandomizerAvoidsRecentValues)
{
    StackRandomizer r(3, 5);
    EXPECT_EQ(r.StackSize(), 2);
    std::vector<int> drawn;
    for (int i = 0; i < 30; ++i) drawn.push_back(r.GetRandomIndex());
    // With the last two values held back, any three draws in a row must differ. Adding 2 to i,
    // rather than subtracting from the unsigned size, keeps the bound from wrapping round on a
    // short list.
    for (std::size_t i = 0; i + 2 < drawn.size(); ++i)
        EXPECT_EQ(std::set<int>({drawn[i], drawn[i + 1], drawn[i + 2]}).size(), 3u) << "at " << i;
}
