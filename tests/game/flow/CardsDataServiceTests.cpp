// The card collection over the meta fixture's content: the default set, upgrades and their costs, shards and
// new cards, the deck, the developer menu's commands, and saved records that name kinds
// or cards the game does not know.
#include "devtools/game/UaService.h"
#include "engine/log/LogCapture.h"
#include "engine/types/Exceptions.h"
#include "tests/game/flow/MetaFixture.h"

#include <gtest/gtest.h>

using namespace Brimrock::Flow;
using Brimrock::Data::CardVo;
using Engine::LogCapture;
using Engine::LogType;
using UpgradeError = CardsDataService::UpgradeError;

namespace {

using MetaTest::Row;

class CardsServiceTest : public MetaTest::MetaTestBase {
protected:
    void TearDown() override
    {
        // The service goes before the base takes down the fixture it was built on.
        service.reset();
        MetaTestBase::TearDown();
    }

    // Replaces the service of the fixture, so a reference from an earlier Make or Loaded must not
    // be used afterwards.
    CardsDataService& Make()
    {
        service = MakeCards();
        return *service;
    }

    // The service over a loaded record of `cards`, `deck` and A shards.
    CardsDataService& Loaded(std::vector<CardVo> cards, std::vector<std::uint32_t> deck, int shardsA = 0)
    {
        Make();
        GameDataVo record;
        record.CardsVo = std::make_shared<CardsVo>();
        record.CardsVo->Cards = std::move(cards);
        record.CardsVo->Deck = std::move(deck);
        // With 0 the record holds no entry for A, and the service reads a kind without an entry as
        // 0.
        if (shardsA) record.CardsVo->ShardsCounts["A"] = shardsA;
        service->SetLoadedData(record, false);
        // Loading may save by itself, so the count starts after it and the tests see just their
        // own saves.
        saves = 0;
        return *service;
    }

    std::shared_ptr<CardsDataService> service;
};

using OwnedList = std::vector<std::pair<std::uint32_t, std::string>>;

// Number and kind of each owned card, in collection order.
OwnedList Owned(const std::vector<CardVo>& cards)
{
    OwnedList out;
    for (const CardVo& card : cards) out.emplace_back(card.Id, card.CardId);
    return out;
}

} // namespace

// Also shows what is shared: the result is the service's own record, and the squad refers to its
// deck list without copying it.
TEST_F(CardsServiceTest, TheDefaultSetFollowsThePartyListAndGoesToTheSquad)
{
    auto& cards = Make();
    auto made = cards.CreateDefaultCards();
    ASSERT_EQ(made, cards.CardsVo());
    EXPECT_EQ(Owned(made->Cards), (OwnedList{{1, "A"}, {2, "A"}, {3, "B"}}))
        << "a hero listed twice counts once, with its first count";
    EXPECT_EQ(made->Deck, (std::vector<std::uint32_t>{1, 2, 3})) << "the deck limit does not apply";
    for (const CardVo& card : made->Cards) EXPECT_EQ(card.Level, 1);
    EXPECT_EQ(saves, 0) << "making the default set saves nothing";

    // The squad holds the cards and the record's own deck list.
    EXPECT_EQ(Squad()->Cards().size(), 3u);
    EXPECT_EQ(&Squad()->Deck(), &made->Deck);
    // Taken off through the service and seen through the squad, which proves that both use one
    // list.
    cards.GetDeckCardsIds().pop_back();
    EXPECT_EQ(Squad()->Deck(), (std::vector<std::uint32_t>{1, 2}));
}

// The price of a step is the row whose index is the current level: level 1 pays {100, 10} and
// level 2 pays {200, 20}. Four rows allow levels up to 3, so at level 3 the row {300, 30} is not
// sold and the answer is DataError. When both currencies are short, money is the one reported.
TEST_F(CardsServiceTest, UpgradesFollowTheTableAndPayTheRowOfTheLevelBefore)
{
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::uint32_t card; // of the collection {1: A level `level`, 2: Fire}
        int level;
        int money;
        int shards;
        UpgradeError expected;
    };
    const std::vector<Row> four = {{0, 0}, {100, 10}, {200, 20}, {300, 30}};
    const Case cases[] = {
        {"level 1 of four rows", four, 1, 1, 100, 10, UpgradeError::None},
        {"level 2 of four rows", four, 1, 2, 200, 20, UpgradeError::None},
        {"level 3 is the last upgrade", four, 1, 3, 1000, 100, UpgradeError::DataError},
        {"money and shards short", four, 1, 1, 99, 9, UpgradeError::SoftCurrency},
        {"shards short", four, 1, 1, 100, 9, UpgradeError::Shards},
        {"not owned", four, 7, 1, 1000, 100, UpgradeError::DataError},
        {"a spell has no rows", four, 2, 1, 1000, 100, UpgradeError::DataError},
        {"a level past the table", four, 1, 9, 1000, 100, UpgradeError::DataError},
        {"a damaged negative level", four, 1, -1, 1000, 100, UpgradeError::DataError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRows(c.rows);
        auto& cards = Loaded({{1, "A", c.level}, {2, "Fire", 1}}, {1}, c.shards);
        player->SetCurrencySoft(c.money);
        // Made anew for each case, so a message from one case cannot satisfy the next.
        LogCapture capture;
        EXPECT_EQ(cards.CanUpgradeCard(c.card), c.expected) << ToString(cards.CanUpgradeCard(c.card));
        EXPECT_EQ(cards.CanIncreaseCardLevel(c.card), c.expected == UpgradeError::None);

        const bool upgraded = cards.IncreaseCardLevel(c.card);
        EXPECT_EQ(upgraded, c.expected == UpgradeError::None);
        // The table is read just after a successful upgrade, so the levels -1 and 9 are not used
        // as an index.
        const Row paid = upgraded ? c.rows[static_cast<std::size_t>(c.level)] : Row{0, 0};
        EXPECT_EQ(cards.GetCardsVo()[0].Level, c.level + (upgraded ? 1 : 0));
        EXPECT_EQ(player->CurrencySoft()->Value(), c.money - paid.money);
        EXPECT_EQ(cards.GetShardsCount("A"), c.shards - paid.shards);
        // An upgrade saves once, and a refusal leaves the level, money, shards and save count as
        // they were.
        EXPECT_EQ(saves, upgraded ? 1 : 0);
        EXPECT_EQ(capture.ContainsAny(CardsDataService::GetTextNotEnoughMoney()), c.expected == UpgradeError::SoftCurrency);
        EXPECT_EQ(capture.ContainsAny(CardsDataService::GetTextNotEnoughShards()), c.expected == UpgradeError::Shards);
    }
}

TEST_F(CardsServiceTest, ALevelOneCardOfFourRowsIsUpgradedTwiceThenNoMore)
{
    // With 1000 shards and 10000 money, neither can be the reason for the third refusal: the
    // table's end is.
    auto& cards = Loaded({{1, "A", 1}}, {1}, 1000);
    player->SetCurrencySoft(10000);
    EXPECT_TRUE(cards.IncreaseCardLevel(1));
    EXPECT_TRUE(cards.IncreaseCardLevel(1));
    EXPECT_FALSE(cards.IncreaseCardLevel(1));
    EXPECT_EQ(cards.GetCardVo(1).Level, 3);
    EXPECT_EQ(player->CurrencySoft()->Value(), 10000 - 100 - 200);
    EXPECT_EQ(cards.GetShardsCount("A"), 1000 - 10 - 20);
    EXPECT_EQ(saves, 2);
}

// The first shards of a kind also bring a card of level 1, numbered 4 after the three owned. A
// hero joins the deck while it has room, and three cards fill it, so {1, 2} becomes {1, 2, 4} but
// {1, 2, 3} stays.
TEST_F(CardsServiceTest, ShardsOfAKindNotOwnedGrantTheCard)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> deck; // of the collection {1: A, 2: A, 3: A}
        std::string kind;
        int count;
        std::vector<std::uint32_t> deckAfter;
    };
    const Case cases[] = {
        {"a squad with room in the deck", {1, 2}, "B", 5, {1, 2, 4}},
        {"a squad with a full deck", {1, 2, 3}, "B", 5, {1, 2, 3}},
        {"a spell never joins the deck", {1}, "Fire", 2, {1}},
        {"a negative count still grants", {1}, "B", -4, {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& cards = Loaded({{1, "A", 1}, {2, "A", 1}, {3, "A", 1}}, c.deck);
        EXPECT_TRUE(cards.AddCardShards(c.kind, c.count));
        // The count is stored as given, even -4; the 3 shards added below then make it -1.
        EXPECT_EQ(cards.GetShardsCount(c.kind), c.count);
        ASSERT_NE(cards.GetFirstCard(c.kind), nullptr);
        EXPECT_EQ(cards.GetFirstCard(c.kind)->Id, 4u);
        EXPECT_EQ(cards.GetFirstCard(c.kind)->Level, 1);
        EXPECT_EQ(cards.GetCardVo(4).CardId, c.kind) << "the new card is in the look-up";
        EXPECT_EQ(cards.GetDeckCardsIds(), c.deckAfter);
        EXPECT_EQ(Squad()->Cards().count(4), 1u);
        EXPECT_EQ(saves, 0) << "callers save";

        // More shards of an owned kind only count.
        EXPECT_TRUE(cards.AddCardShards(c.kind, 3));
        EXPECT_EQ(cards.GetShardsCount(c.kind), c.count + 3);
        EXPECT_EQ(cards.GetCardsVo().size(), 4u);
    }
}

// Numbers come from the highest one in use and not from the size of the list: the cards 5 and 2
// lead to 6, not 3. The second argument asks for the look-up to be rebuilt, and one rebuild takes
// in the cards added before it as well.
TEST_F(CardsServiceTest, NewCardsTakeTheNextNumberAndTheLookUpFollowsOnRequest)
{
    auto& cards = Loaded({{5, "A", 2}, {2, "B", 1}}, {5, 2});
    EXPECT_EQ(cards.AddNewCard("B", false), 6u) << "the highest number + 1";
    EXPECT_THROW(cards.GetCardVo(6), Engine::KeyNotFoundException) << "not in the look-up until it is rebuilt";
    EXPECT_EQ(cards.AddNewCard("Fire", true), 7u);
    EXPECT_EQ(cards.GetCardVo(6).CardId, "B");
    EXPECT_EQ(cards.GetCardVo(5).Level, 2) << "earlier places stay valid as the list grows";
    EXPECT_EQ(cards.GetFirstCard("B")->Id, 2u) << "the first in collection order";
    EXPECT_EQ(cards.GetDeckCardsIds(), (std::vector<std::uint32_t>{5, 2})) << "a new card does not join the deck";
    EXPECT_EQ(saves, 0);

    // This makes a new service, so `cards` is not used from here on. With no cards the highest
    // number counts as 0, and the first card gets 1.
    auto& empty = Loaded({}, {});
    EXPECT_EQ(empty.AddNewCard("A", true), 1u);
}

TEST_F(CardsServiceTest, ANewDeckIsKeptAndSaved)
{
    auto& cards = Loaded({{1, "A", 1}, {2, "B", 1}}, {1});
    cards.GetDeckCardsIds().push_back(2);
    // The argument is the service's own list, so clearing the deck before copying would lose both
    // cards.
    cards.SetDeckCardsIds(cards.GetDeckCardsIds());
    EXPECT_EQ(cards.GetDeckCardsIds(), (std::vector<std::uint32_t>{1, 2})) << "the live list passed back";
    cards.SetDeckCardsIds({2});
    EXPECT_EQ(Squad()->Deck(), (std::vector<std::uint32_t>{2})) << "the squad holds the same list";
    // One save for each of the two SetDeckCardsIds calls; the push_back on the live list saves
    // nothing.
    EXPECT_EQ(saves, 2);
}

TEST_F(CardsServiceTest, KindsTheContentDoesNotKnowAreKeptButNeverGranted)
{
    // Called before the capture starts, so nothing it logs enters the count of warnings.
    Squad();
    LogCapture capture;
    // Two cards of kind Gone share one warning and Lost adds another, while card 9 is warned about
    // for both of its places in the deck: 1 + 1 + 2 = 4. Card 2 stays in the deck although its
    // kind is unknown, because it is owned.
    auto& cards = Loaded({{1, "A", 1}, {2, "Gone", 3}, {3, "Gone", 1}, {4, "Lost", 1}}, {9, 1, 2, 9});
    EXPECT_EQ(capture.Count(LogType::Warning), 4u) << "one per unknown kind and one per missing deck card";
    EXPECT_TRUE(capture.Contains(LogType::Warning, "'Gone'"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "card 9"));
    EXPECT_EQ(cards.GetCardsVo().size(), 4u) << "nothing lost";
    EXPECT_EQ(cards.GetDeckCardsIds(), (std::vector<std::uint32_t>{1, 2})) << "only cards not owned leave the deck";
    EXPECT_FALSE(cards.IsHeroCard("Gone"));
    EXPECT_FALSE(cards.IsSpellCard("Gone"));
    EXPECT_TRUE(cards.IsHeroCard("A"));
    EXPECT_TRUE(cards.IsSpellCard("Fire"));
    EXPECT_FALSE(cards.IsHeroCard("Fire"));

    // The number 0 means refused, as granted cards are numbered from 1.
    EXPECT_EQ(cards.AddNewCard("Gone", true), 0u);
    EXPECT_FALSE(cards.AddCardShards("Gone", 5));
    EXPECT_FALSE(cards.AddCardShards("Nobody", 5));
    // One error for the refused card and one for each of the two refused shard calls.
    EXPECT_EQ(capture.Count(LogType::Error), 3u);
    EXPECT_EQ(cards.GetCardsVo().size(), 4u);
    EXPECT_EQ(cards.GetShardsCount("Gone"), 0);
    EXPECT_EQ(cards.GetShardsCount("Nobody"), 0);
    EXPECT_THROW(cards.GetCardVo(42), Engine::KeyNotFoundException);
}

TEST_F(CardsServiceTest, ARecordWithoutCardsGetsTheDefaultSetSavedAtOnce)
{
    Make();
    int external = 0;
    // Subscribed before the load, because the default set announces itself during it.
    auto sub = service->OnExternalChange()->Subscribe([&] { ++external; });
    service->SetLoadedData(GameDataVo{}, false);
    EXPECT_EQ(Owned(service->GetCardsVo()), (OwnedList{{1, "A"}, {2, "A"}, {3, "B"}}));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(external, 1);

    // A reset replaces whatever was there.
    service->AddNewCard("Fire", true);
    service->Reset();
    EXPECT_EQ(service->GetCardsVo().size(), 3u);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(external, 2);
    sub->Dispose();
}

TEST_F(CardsServiceTest, TheDeveloperMenuAddsShardsAndCards)
{
    auto& cards = Loaded({{1, "A", 1}}, {1});
    // Connects the menu's commands to this service; Dispose takes them off again, as the last
    // command of the test shows.
    cards.Initialize();
    int external = 0;
    auto sub = cards.OnExternalChange()->Subscribe([&] { ++external; });
    auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Brimrock::Services::ServicesHub::Instance().UaService());
    ASSERT_TRUE(ua);
    // B is not owned yet, so its shards also grant card 2, and the A added next becomes card 3.
    ua->Data().AddShards("B");
    EXPECT_EQ(cards.GetShardsCount("B"), CardsDataService::DeveloperShards);
    ua->Data().AddCard("A");
    EXPECT_EQ(Owned(cards.GetCardsVo()), (OwnedList{{1, "A"}, {2, "B"}, {3, "A"}}));
    // Unlike the service's own calls for adding cards and shards, a menu command saves and
    // announces the change, once for each command.
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(external, 2);
    {
        LogCapture capture;
        ua->Data().AddCard("Nobody");
        ua->Data().AddShards("Nobody");
        EXPECT_EQ(capture.Count(LogType::Error), 2u);
    }
    EXPECT_EQ(saves, 2) << "a refused command changes nothing";
    EXPECT_EQ(external, 2);

    cards.Dispose();
    ua->Data().AddCard("A");
    // After Dispose the command no longer reaches the service, and the three cards remain.
    EXPECT_EQ(cards.GetCardsVo().size(), 3u);
    sub->Dispose();
}
