// The card info popup and the upgrade result over the content's templates and cards: the
// fill for a squad card, its last level and a spell; the popup's deck buttons; upgrades
// that cannot be paid and ones that succeed, with their sound, refresh, result window
// and analytics.
#include "engine/core/Transform.h"
#include "engine/ui/Slider.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "tests/ui/menu/screens/CardScreensFixture.h"

using namespace CardScreensTest;
using Brimrock::Ui::UiViewPopupCardInfo;

namespace {

// Tests the card info popup and the upgrade result window by comparing whole lines of their text.
// SetUp adds the popup's upgrade and add clicks and the analytics events to the fixture's log, so
// Take returns them in the order they happened. The collection screen runs alongside, because it
// is the one that acts on the popup's deck buttons. Stats and Result put the shown texts into one
// string each, so a single check covers a whole window.
class CardInfo : public CardScreensTestBase {
protected:
    void SetUp() override
    {
        CardScreensTestBase::SetUp();
        StartCardScreens();
        // The popup exists only after StartCardScreens, so these subscriptions follow it. They
        // join the fixture's list, which TearDown disposes.
        subscriptions.push_back(info->OnUpgrade()->Subscribe([this](std::uint32_t id) { Note("upgrade " + std::to_string(id)); }));
        subscriptions.push_back(info->OnAddClick()->Subscribe([this](std::uint32_t id) { Note("add " + std::to_string(id)); }));
        subscriptions.push_back(Events().AnalyticsEvent().CustomEvent()->Subscribe(
            [this](const std::shared_ptr<Services::Analytics::CustomEventData>& e) {
                std::string line = e->EventName();
                // An event becomes one entry, its name followed by its parameters, such as
                // "hero_upgrade hero=ranger hero_level=2".
                for (const auto& [key, value] : e->Parameters()) line += " " + key + "=" + value;
                Note(line);
            }));
    }
    UiViewPopupCardInfo& View() { return *info->View(); }
    // The stats, gains, price and shards, as the popup shows them.
    std::string Stats()
    {
        UiViewPopupCardInfo& v = View();
        // The gain texts bring their own plus sign, so "120" and "+12" read as "120+12". At the
        // last level the gains are empty and just the number remains.
        return v.power->text + " " + v.health->text + v.healthIncrease->text + " " + v.damage->text +
               v.damageIncrease->text + " " + v.upgradePrice->text + " " + v.shards->text + " " + v.shardsHire->text;
    }
    std::string Result()
    {
        auto& v = *upgrade->View();
        // Uses the same joining as Stats, so a result without gains reads "292 24" where one with
        // gains reads "132+13 13+1".
        return v.TextCharacter->text + " " + v.TextLevel->text + " " + v.TextHeals->text + v.TextHealsUp->text + " " +
               v.TextDamage->text + v.TextDamageUp->text + " " + v.TextProgressBar->text;
    }
    std::string HintText() { return hints->View()->HintNotification->TextCaption->text; }
};

} // namespace

TEST_F(CardInfo, ASquadCardShowsItsStatsAndTheGainsOfTheNextLevel)
{
    info->Show(Card("Ranger").Id);
    EXPECT_TRUE(info->IsShow());
    EXPECT_EQ(View().cardName->text, "Ranger");
    EXPECT_EQ(View().rarity->text, "Common");
    EXPECT_EQ(View().description->text, "Ranger: shoots arrows from afar.");
    EXPECT_EQ(View().unitsCount->text, "1");
    EXPECT_EQ(View().card->level->text, "Level 1");
    EXPECT_EQ(Stats(), "10 120+12 12+1 100 0/5 0/5");
    EXPECT_TRUE(Shown(View().ButtonRemoveFromDeck) && !Shown(View().ButtonAddToDeck));
    // With no coins or shards the button is only dimmed. It has to stay clickable, because the
    // click is what brings up the hint with the reason.
    EXPECT_FLOAT_EQ(View().ButtonUpgradeCanvas->alpha, 0.5f);
    EXPECT_TRUE(View().ButtonUpgrade->IsInteractable()) << "clickable at half alpha";
    EXPECT_TRUE(Shown(View().defaultLevelUpBar) && !Shown(View().cardLevelUpAvailableBar));

    // Card returns a reference to the service's own card, so this changes the owned card directly.
    // UpdateData then refills the popup, which is already open.
    Card("Knight").Level = 5;
    info->UpdateData(Card("Knight").Id);
    EXPECT_EQ(Stats(), "22 292 24 - 0/- 0/-") << "the last level: no gains, no price";
    EXPECT_FLOAT_EQ(View().sliderProgress->Value(), 0.0f);

    const std::uint32_t heal = cards->AddNewCard("Heal", true);
    info->UpdateData(heal);
    EXPECT_EQ(View().cardName->text, "Heal");
    EXPECT_FALSE(Shown(View().StatsContainer) || Shown(View().ButtonsContainer) || Shown(View().sliderProgress) ||
                 Shown(View().card->level));
    // Going back from a spell to a squad card must show again the parts that the spell had hidden.
    info->UpdateData(Card("Ranger").Id);
    EXPECT_TRUE(Shown(View().StatsContainer) && Shown(View().ButtonsContainer) && Shown(View().sliderProgress) &&
                Shown(View().card->level))
        << "the popup is reused from card to card";

    info->UpdateData(999);
    EXPECT_EQ(View().cardName->text, "Ranger") << "a card not owned changes nothing shown";
    // The id is taken over even though no such card is owned, so Id and the shown texts differ
    // after this call.
    EXPECT_EQ(info->Id(), 999u);
}

TEST_F(CardInfo, AddingFromThePopupWhileTheDeckIsFullIsIgnoredByTheCollection)
{
    const std::uint32_t spare = cards->AddNewCard("Mage", true);
    collection->Show();
    info->Show(spare);
    ASSERT_TRUE(Shown(View().ButtonAddToDeck));
    Click(View().ButtonAddToDeck.Get());
    // The popup publishes the click without checking the deck. The collection does the refusing,
    // so the deck stays at three cards and the add button stays visible.
    EXPECT_EQ(Take(), "add " + std::to_string(spare));
    EXPECT_EQ(cards->GetDeckCardsIds().size(), 3u);
    EXPECT_TRUE(Shown(View().ButtonAddToDeck));

    Click(View().ButtonRemoveFromDeck.Get()); // hidden, so nothing
    // Card 1 is in the deck, so showing it swaps the add button for the remove button. Removing it
    // leaves 2 and 3.
    info->Show(1);
    Click(View().ButtonRemoveFromDeck.Get());
    EXPECT_EQ(cards->GetDeckCardsIds(), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_TRUE(Shown(View().ButtonAddToDeck)) << "the popup refreshes its own buttons";
}

TEST_F(CardInfo, AnUpgradeThatCannotBePaidShowsWhyAndChangesNothing)
{
    struct Case {
        int coins;
        int shards;
        const char* hint;
    };
    // In the first row both coins and shards are short, which fixes the order of the checks. In
    // the second, 1000 coins cover the price of 100, but 4 shards are one below the 5 needed.
    const Case table[] = {
        {0, 0, "Can't buy\nNot enough money"}, // money is checked first
        {1000, 4, "Can't buy\nNot enough shards"},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.hint);
        player->SetCurrencySoft(c.coins);
        // Adds the difference to what is already owned, so each row starts from its exact count
        // even though the rows share one player and one service.
        cards->AddCardShards("Ranger", c.shards - cards->GetShardsCount("Ranger"));
        info->Show(1);
        Click(View().ButtonUpgrade.Get());
        EXPECT_TRUE(hints->IsShow());
        EXPECT_EQ(HintText(), c.hint);
        EXPECT_EQ(Card("Ranger").Level, 1);
        EXPECT_EQ(player->CurrencySoft()->Value(), c.coins);
        // An empty log means that neither the upgrade event nor an analytics event was sent.
        EXPECT_EQ(Take(), "");
        EXPECT_FALSE(upgrade->IsShow());
        EXPECT_EQ(saves, 0);
    }
}

TEST_F(CardInfo, ASuccessfulUpgradeSoundsRefreshesTellsTheCollectionAndOpensTheResult)
{
    player->SetCurrencySoft(1000);
    // Seven shards against a need of 5 leave 2, and 1000 coins less the price of 100 leave 900.
    // These are the amounts checked after the click.
    cards->AddCardShards("Ranger", 7);
    collection->Show();
    info->Show(1);
    EXPECT_FLOAT_EQ(View().ButtonUpgradeCanvas->alpha, 1.0f);
    // This object becomes the canvas's last child, in front of the windows created earlier. The
    // result window therefore has to move itself to the end to be on top.
    GameObject* later = UiTest::MakeRect("Later", canvas->GetTransform())->GetGameObject();
    Click(View().ButtonUpgrade.Get());

    // The sound is found as a live object with this name, so a count of one means it was played
    // once.
    EXPECT_EQ(Count("popup_button_upgrade"), 1);
    EXPECT_EQ(Card("Ranger").Level, 2);
    EXPECT_EQ(player->CurrencySoft()->Value(), 900);
    EXPECT_EQ(cards->GetShardsCount("Ranger"), 2);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(View().card->level->text, "Level 2");
    EXPECT_EQ(Stats(), "12 132+13 13+1 150 2/7 2/7");
    EXPECT_EQ(Take(), "upgrade 1, hero_upgrade hero=ranger hero_level=2") << "the result is filled after the collection heard";
    // The tile is looked up after the upgrade because the collection has rebuilt its tiles since
    // it was shown.
    ASSERT_TRUE(TileOf(1));
    EXPECT_EQ(TileOf(1)->level->text, "Level 2") << "the collection rebuilt";
    EXPECT_TRUE(upgrade->IsShow() && info->IsShow());
    EXPECT_EQ(Result(), "Ranger Lvl 2 132+13 13+1 2/7");
    Transform* root = canvas->GetTransform();
    EXPECT_EQ(root->GetChild(root->ChildCount() - 1), upgrade->View()->GetTransform());
    EXPECT_NE(root->GetChild(root->ChildCount() - 1), later->GetTransform());

    Click(upgrade->View()->ButtonClose.Get());
    EXPECT_FALSE(upgrade->IsShow());
    EXPECT_TRUE(info->IsShow());
}

TEST_F(CardInfo, TheUpgradeToTheLastLevelShowsNoGainsAndTheLastLevelTakesNoUpgrade)
{
    player->SetCurrencySoft(100000);
    // This upgrade takes 15 of the 100 shards, which leaves the 85 seen in both windows.
    cards->AddCardShards("Knight", 100);
    Card("Knight").Level = 4;
    info->Show(2);
    Click(View().ButtonUpgrade.Get());
    EXPECT_EQ(Result(), "Knight Lvl 5 292 24 85/22");
    EXPECT_EQ(Stats(), "22 292 24 - 85/- 85/-");
    // Empties the log of the first upgrade's entries, so the last check sees only what the second
    // click adds.
    Take();

    // The result window is closed first, so that finding it closed at the end shows the second
    // click did not open it.
    upgrade->Hide();
    Click(View().ButtonUpgrade.Get());
    EXPECT_EQ(Card("Knight").Level, 5);
    EXPECT_FALSE(hints->IsShow()) << "no hint at the last level";
    EXPECT_FALSE(upgrade->IsShow());
    EXPECT_EQ(Take(), "");
}
