// The card collection over the content's templates and cards: the tile states, the deck
// row's positions in both tabs, adding and removing at the limit, and the one open button
// panel.
#include "engine/ui/Slider.h"
#include "game/services/data/TuningRecords.h"
#include "tests/ui/menu/screens/CardScreensFixture.h"

using namespace CardScreensTest;
using Brimrock::Ui::UiViewCardItem;
using Brimrock::Ui::UiViewsMainMenuCardsPresenter;

namespace {

// Drives the card collection through clicks and direct calls, then reads back the tiles, the free
// positions, the deck ids and the number of save signals. The fixture starts the screens with the
// default cards, whose ids 1, 2 and 3 fill the deck. Most tests then change the service or the
// currency before calling Show, which lays the cards out. Tiles are looked up by card id through
// the fixture.
class CardCollection : public CardScreensTestBase {
protected:
    void SetUp() override
    {
        CardScreensTestBase::SetUp();
        StartCardScreens();
    }
    Brimrock::Ui::UiViewsMainMenuCards& View() { return *collection->View(); }
    int DeckTiles() { return View().collectionCardItemDeck->Count(); }
    int AreaTiles() { return View().collectionCardItem->Count(); }
    // Content may hold squads the player does not own; their placeholders are not what these tests count.
    int OwnedAreaTiles()
    {
        int owned = 0;
        // Placeholders all carry FakeCardId instead of a card's own id, which is how they are told
        // apart here.
        for (const auto& tile : View().collectionCardItem->GetItems())
            if (tile->index != UiViewsMainMenuCardsPresenter::FakeCardId) ++owned;
        return owned;
    }
    // Open and locked free positions.
    std::pair<int, int> Positions()
    {
        std::pair<int, int> out;
        // A slot shows either its unlocked or its locked part, and the active part decides which
        // count it adds to. A result of (2, 3) means two open and three locked positions.
        for (const auto& slot : View().collectionCardSlot->GetItems()) {
            if (Shown(slot->unlocked)) ++out.first;
            if (Shown(slot->locked)) ++out.second;
        }
        return out;
    }
    // Writes into the hub's shared record, not into the view, so the row must be laid out again
    // before the new limit can be seen.
    static void SetDeckLimit(int limit) { Data::DataHub::Instance().HeroesGroup()->maxHeroesCardsInDeck = limit; }
};

} // namespace

TEST_F(CardCollection, EachTileShowsWhatItsCardAllows)
{
    player->SetCurrencySoft(1000);
    // Five shards meet the first level's need of 5, and 1000 coins cover its price of 100. Both
    // are needed for the upgrade button to replace the info button.
    cards->AddCardShards("Ranger", 5); // can be upgraded
    Card("Knight").Level = 5;          // the last row of its table
    cards->AddNewCard("Heal", true);
    collection->Show();

    UiViewCardItem* ranger = TileOf(Card("Ranger").Id);
    ASSERT_TRUE(ranger);
    EXPECT_TRUE(Shown(ranger->upgradeButton));
    EXPECT_FALSE(Shown(ranger->infoButton));
    EXPECT_TRUE(Shown(ranger->cardLevelUpAvailableArrow) && Shown(ranger->cardLevelUpAvailableBar));
    EXPECT_FALSE(Shown(ranger->defaultLevelUpArrow) || Shown(ranger->defaultLevelUpBar));
    // The progress bar has two possible fills, and the slider has to point at the one being shown.
    // Otherwise its value would move a hidden bar.
    EXPECT_EQ(ranger->progressBar->FillRect(), ranger->cardLevelUpAvailableBar->GetComponent<RectTransform>());
    EXPECT_EQ(ranger->TextUpgradeCost->text, "100");
    EXPECT_EQ(ranger->shards->text, "5/5");
    EXPECT_FLOAT_EQ(ranger->progressBar->Value(), 1.0f);
    EXPECT_EQ(ranger->level->text, "Level 1");
    EXPECT_TRUE(Shown(ranger->removeButton)) << "in the deck";
    EXPECT_FALSE(Shown(ranger->addButton));

    UiViewCardItem* knight = TileOf(Card("Knight").Id);
    ASSERT_TRUE(knight);
    // The last level has no next row to take a price or a shard need from, so dashes stand in for
    // both and the bar stays at zero.
    EXPECT_EQ(knight->TextUpgradeCost->text, "-");
    EXPECT_EQ(knight->shards->text, "0/-");
    EXPECT_FLOAT_EQ(knight->progressBar->Value(), 0.0f);
    EXPECT_TRUE(Shown(knight->infoButton) && Shown(knight->defaultLevelUpBar));
    EXPECT_FALSE(Shown(knight->upgradeButton));
    EXPECT_EQ(knight->progressBar->FillRect(), knight->defaultLevelUpBar->GetComponent<RectTransform>());
    std::vector<std::uint32_t> order;
    for (const auto& tile : collection->AllItems())
        if (tile->index != UiViewsMainMenuCardsPresenter::FakeCardId) order.push_back(tile->index);
    // Knight, id 2, is at level 5 and comes first; ids 1 and 3 are at the same level and keep
    // their owned order. Heal is missing because spells have their own tab.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 1, 3})) << "the highest level first, equal levels as owned";

    collection->SetTab(1);
    UiViewCardItem* heal = TileOf(Card("Heal").Id);
    ASSERT_TRUE(heal);
    EXPECT_FALSE(Shown(heal->level) || Shown(heal->progressBar) || Shown(heal->addButton) || Shown(heal->removeButton));
    ASSERT_GE(AreaTiles(), 1);
    // Heal sits in the deck row, so the area below holds no owned tile, only placeholders for the
    // other spells.
    ASSERT_EQ(OwnedAreaTiles(), 0) << "only the spells not owned, as placeholders";
    UiViewCardItem* placeholder = View().collectionCardItem->GetItems().front().Get();
    EXPECT_EQ(placeholder->index, UiViewsMainMenuCardsPresenter::FakeCardId);
    EXPECT_FLOAT_EQ(placeholder->CanvasGroup->alpha, 0.5f);
    EXPECT_EQ(placeholder->level->text, "Level 1");
    int clicks = 0;
    // The handler writes to a local by reference, so the subscription is disposed before the test
    // returns.
    auto sub = collection->OnCardClick()->Subscribe([&](UiViewCardItem*) { ++clicks; });
    Click(placeholder->cardButton.Get());
    EXPECT_FALSE(Shown(placeholder->infoPanel));
    EXPECT_EQ(clicks, 0) << "a placeholder takes no taps";
    sub->Dispose();
}

TEST_F(CardCollection, TheDeckRowShowsTheDeckThenOpenThenLockedPositions)
{
    // The row has eight positions in total, and each case adds up to that. In the first tab, limit
    // 5 with 3 tiles leaves 5 - 3 = 2 open and 8 - 5 = 3 locked. In the second tab the limit locks
    // nothing, so one spell leaves 8 - 1 = 7 open.
    struct Case {
        int limit;
        int tab;
        int deckTiles;
        int open;
        int locked;
    };
    cards->AddNewCard("Heal", true);
    const Case table[] = {
        {5, 0, 3, 2, 3},
        {3, 0, 3, 0, 5},
        {5, 1, 1, 7, 0}, // the owned spell above, nothing locked
    };
    for (const Case& c : table) {
        // The trace number joins both inputs: 51 means limit 5 on tab 1.
        SCOPED_TRACE(c.limit * 10 + c.tab);
        // The limit is set before the tab and Show, since the row they lay out depends on it.
        SetDeckLimit(c.limit);
        collection->SetTab(c.tab);
        collection->Show();
        EXPECT_EQ(DeckTiles(), c.deckTiles);
        EXPECT_EQ(Positions(), std::make_pair(c.open, c.locked));
    }
}

TEST_F(CardCollection, AddWorksOnlyBelowTheLimitAndRemoveFreesAPosition)
{
    // A second Ranger with an id of its own. The deck already holds three cards, so this one stays
    // outside it.
    const std::uint32_t spare = cards->AddNewCard("Ranger", true);
    collection->Show();
    // This is a copy, so the later comparison is against the deck as it was before the click. The
    // next line compares addresses instead, to show that the collection keeps no list of its own.
    const auto deck = cards->GetDeckCardsIds();
    EXPECT_EQ(&collection->DeckCardsIds(), &cards->GetDeckCardsIds()) << "the service's own list";

    UiViewCardItem* tile = TileOf(spare);
    ASSERT_TRUE(tile);
    Click(tile->cardButton.Get());
    ASSERT_TRUE(Shown(tile->addButton));
    Click(tile->addButton.Get());
    EXPECT_EQ(cards->GetDeckCardsIds(), deck) << "the deck is full";
    EXPECT_EQ(saves, 0);

    const std::uint32_t knight = Card("Knight").Id;
    // The tile is looked up afresh for the other card, and its panel is opened first because the
    // remove button is in it.
    tile = TileOf(knight);
    Click(tile->cardButton.Get());
    Click(tile->removeButton.Get());
    EXPECT_EQ(cards->GetDeckCardsIds(), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(DeckTiles(), 2);
    // The two owned tiles in the area are the spare Ranger and the Knight just taken out. With the
    // limit at 3, two deck tiles leave 1 open and 5 locked positions.
    EXPECT_EQ(OwnedAreaTiles(), 2);
    EXPECT_EQ(Positions(), std::make_pair(1, 5));

    // A position is free at this point, so only the check for a card already in the deck can
    // refuse this one.
    collection->TryAddToDeck(1);
    EXPECT_EQ(cards->GetDeckCardsIds(), (std::vector<std::uint32_t>{1, 3})) << "a card already in the deck";
    collection->TryAddToDeck(spare);
    // The new card goes to the end of the list, not into the place the Knight left between 1 and
    // 3.
    EXPECT_EQ(cards->GetDeckCardsIds(), (std::vector<std::uint32_t>{1, 3, spare}));
    EXPECT_EQ(saves, 2);
    collection->TryRemoveFromDeck(knight);
    EXPECT_EQ(saves, 2) << "not in the deck";
}

TEST_F(CardCollection, OneButtonPanelIsOpenAtATimeAndTheTapIsPublishedAfterwards)
{
    collection->Show();
    UiViewCardItem* first = TileOf(1);
    UiViewCardItem* second = TileOf(2);
    std::vector<std::string> seen;
    // Each entry holds the tapped card's id and then which of the two panels is open at that
    // moment. Reading the panels inside the handler shows that they switched before the tap was
    // published.
    auto sub = collection->OnCardClick()->Subscribe([&](UiViewCardItem* tile) {
        seen.push_back(std::to_string(tile->index) + (Shown(first->infoPanel) ? " 1" : " -") +
                       (Shown(second->infoPanel) ? " 2" : " -"));
    });
    Click(first->cardButton.Get());
    Click(second->cardButton.Get());
    Click(second->cardButton.Get());
    // The second tap closes the first tile's panel and opens its own; the third, on the same tile,
    // closes it again and is still published.
    EXPECT_EQ(seen, (std::vector<std::string>{"1 1 -", "2 - 2", "2 - -"}));
    // With its panel closed, the tile no longer overrides the canvas sorting.
    EXPECT_TRUE(second->canvas.Get() && !second->canvas->overrideSorting);

    Click(first->cardButton.Get());
    Click(first->infoButton.Get());
    EXPECT_FALSE(Shown(first->infoPanel)) << "the panel closes as the popup opens";
    EXPECT_TRUE(info->IsShow());
    EXPECT_EQ(info->Id(), 1u);
    sub->Dispose();
}

TEST_F(CardCollection, TheMoneyCounterFollowsTheCurrencyAndOutsideChangesRebuildWhileHidden)
{
    player->SetCurrencySoft(250);
    // Show has not been called in this test, so both the counter and the rebuild are checked on a
    // hidden view.
    EXPECT_EQ(View().money->MoneyCount(), 250);
    EXPECT_FALSE(collection->IsShow());
    cards->Reset(); // the developer menu's reset: an outside change
    EXPECT_EQ(DeckTiles(), 3) << "rebuilt while hidden";
}
