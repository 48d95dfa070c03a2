// The chest info popup (locked and unlocking chests, the unlock, the reward table's
// summary) and the chest reward reveal, tap by tap.
#include "tests/ui/menu/screens/MenuFixture.h"

#include "engine/anim/Animator.h"
#include "engine/types/Exceptions.h"
#include "game/combat/records/Squads.h"

#include <gtest/gtest.h>

using namespace MenuTest;

namespace {

// Drives the chest info popup and the chest reward reveal as a player would, by clicks and frames,
// and compares the labels, visible parts and chest states that result. The info tests start with
// two wooden chests in the list, so one can be unlocking while the other is looked at. The reveal
// tests take no chest from the list: they hand the cards and currencies straight to Open and then
// step through them tap by tap. Both groups need StartMap from the base fixture before they touch
// a popup, since it binds and resolves the presenters.
class ChestInfoTest : public MenuTestBase {
protected:
    void SetUp() override
    {
        MenuTestBase::SetUp();
        chests->AddChest("Data_Chest_Infos_Wooden");
        chests->AddChest("Data_Chest_Infos_Wooden");
        StartMap();
        // Empties the analytics list, so a test that later compares the whole string sees just the
        // events of its own actions.
        TakeAnalytics();
    }
    // Reads the service's list at each call, so the index is a position at that moment and not a
    // lasting name for a chest; it must be below the list's size.
    Engine::Guid Chest(int index) const { return (*chests->GetChestsVo())[static_cast<std::size_t>(index)].Guid; }
    Ui::UiViewsChestInfo& View() { return *info->View(); }
};

TEST_F(ChestInfoTest, ALockedChestShowsItsFullTimeAndRewardsButNoUnlockWhileAnotherUnlocks)
{
    // With chest 0 in progress, chest 1 is a locked chest that may not be started now, which is
    // the case this popup has to show.
    chests->Unlock(Chest(0));
    info->Open(Chest(1));
    EXPECT_TRUE(info->IsShow());
    EXPECT_EQ(TextOf(View().TextTitle), "Wooden chest");
    EXPECT_EQ(TextOf(View().TextTime), Time(900));
    EXPECT_EQ(TextOf(View().TextCurrencyAmount), "20-50");
    EXPECT_EQ(TextOf(View().TextCardsAmount), "x4") << "the table's card and spell items";
    // Two separate things with similar names: UnlockButton is a game object that goes with the
    // locked state, ButtonUnlock is the component that takes the click. While another chest
    // unlocks the first stays and the second hides.
    EXPECT_TRUE(Shown(View().UnlockButton.Get()));
    EXPECT_FALSE(Shown(View().ButtonUnlock));
    EXPECT_EQ(View().ChestIconContainer->sprite, chests->GetChestInfo("Data_Chest_Infos_Wooden")->icon);
}

TEST_F(ChestInfoTest, UnlockingStartsTheTimerReportsItAndCloses)
{
    info->Open(Chest(1));
    ASSERT_TRUE(Shown(View().ButtonUnlock));
    Click(View().ButtonUnlock.Get());
    EXPECT_FALSE(info->IsShow());
    EXPECT_EQ(chests->GetChestState(Chest(1)), Flow::EChestState::Progress);
    EXPECT_EQ(TakeAnalytics(), "chest_open_timer_start duration=900 chest_type=Data_Chest_Infos_Wooden");
}

TEST_F(ChestInfoTest, TheCurrencyRangeSpansTheTablesCurrencyItemsAndHidesWithoutThem)
{
    auto table = Data::DataHub::Instance().ChestReward()->GetRewardById("Data_ChestReward_Infos_Wooden");
    // The table is the shared record, changed in place below, so a copy of its items is kept and
    // put back at the end.
    const auto kept = table->chestsRewardInfoItems;
    auto currency = [](int min, int max) {
        Data::ChestsRewardItem item;
        item.ChestsRewardType = Data::ChestsRewardType::Currency;
        item.Currency = "Soft";
        item.CountMin = min;
        item.CountMax = max;
        return item;
    };
    Data::ChestsRewardItem card;
    card.SquadId = "Ranger";
    card.Weight = 1;
    // The range runs from the lowest minimum to the highest maximum: 10-20 and 30-50 give "10-50".
    // The card item between them adds nothing to it and is counted apart as "x1".
    table->chestsRewardInfoItems = {currency(10, 20), card, currency(30, 50)};
    info->Open(Chest(0));
    EXPECT_TRUE(Shown(View().CurrencyContainer.Get()));
    EXPECT_EQ(TextOf(View().TextCurrencyAmount), "10-50");
    EXPECT_EQ(TextOf(View().TextCardsAmount), "x1");

    table->chestsRewardInfoItems = {card};
    info->Open(Chest(0));
    EXPECT_FALSE(Shown(View().CurrencyContainer.Get()));
    table->chestsRewardInfoItems = kept;
}

TEST_F(ChestInfoTest, AnUnlockingChestsPopupCountsDownAndClosesAtTheFirstTickAfterItsTime)
{
    chests->Unlock(Chest(0));
    info->Open(Chest(0));
    EXPECT_EQ(info->CurrentState(), Flow::EChestState::Progress);
    EXPECT_TRUE(Shown(View().TimerContainer.Get()));
    EXPECT_FALSE(Shown(View().UnlockButton.Get()));
    // 899 of the 900 seconds are gone, which leaves the one second expected below. Moving the
    // clock redraws nothing by itself; the label changes when frames reach the next refresh.
    time->now = time->now.AddSeconds(899);
    Run(uiSettings->uiUpdateIntervalSeconds + 0.05);
    EXPECT_TRUE(info->IsShow());
    EXPECT_EQ(TextOf(View().TextTime), Time(1));
    // Now 901 seconds have passed since the unlock, so the next refresh finds the time used up and
    // closes the popup.
    time->now = time->now.AddSeconds(2);
    Run(uiSettings->uiUpdateIntervalSeconds);
    EXPECT_FALSE(info->IsShow());
}

TEST_F(ChestInfoTest, AReadyChestIsNotTheInfoPopupsToShow)
{
    chests->Unlock(Chest(0));
    // 1000 seconds are more than the wooden chest's 900, so the chest is ready to collect, and
    // Open refuses that state with an exception instead of showing it.
    time->now = time->now.AddSeconds(1000);
    EXPECT_THROW(info->Open(Chest(0)), Engine::ArgumentOutOfRangeException);
}

// --- the reveal ---

class ChestRewardTest : public MenuTestBase {
protected:
    void SetUp() override
    {
        MenuTestBase::SetUp();
        StartMap();
        wooden = chests->GetChestInfo("Data_Chest_Infos_Wooden");
    }
    Ui::UiViewsChestReward& View() { return *reward->View(); }
    // A tap and the step's delay.
    void Tap()
    {
        Click(View().ButtonClose.Get());
        // Must outlast the delay of a reveal step; a tap sent sooner is dropped, and a test that
        // counts taps would fall behind.
        Run(0.15);
    }
    std::string Revealed() { return TextOf(View().SlotName) + " " + TextOf(View().SlotCount); }
    // The grid's items in order: card name or "Gold", and the count when it shows.
    std::string Grid()
    {
        std::string out;
        // Walks the children of the collection's root, so the text follows the order on screen. A
        // card that is being revealed sits in another container and is therefore missing here.
        for (int i = 0; i < View().CollectionChestCardSlotItems->GetCollectionRoot()->ChildCount(); ++i) {
            auto* item = View().CollectionChestCardSlotItems->GetCollectionRoot()->GetChild(i)->GetGameObject()
                             ->GetComponent<Ui::UiViewChestCardSlotItem>();
            if (!item) continue;
            if (!out.empty()) out += ", ";
            // An item whose card view is not shown counts as currency. The number is added only
            // when its label is visible, which tells the grid during the reveal from the grid at
            // the end.
            if (Shown(item->UiViewCardItem)) {
                out += item->UiViewCardItem->name;
                if (Shown(item->UiViewCardItem->TextCount)) out += " " + TextOf(item->UiViewCardItem->TextCount);
            } else {
                out += "Gold";
                if (Shown(item->UiViewCurrencyCardItem->TextAmount)) out += " " + TextOf(item->UiViewCurrencyCardItem->TextAmount);
            }
        }
        return out;
    }
    bool Claimed() { return View().Animator->GetBool(Ui::UiViewsChestRewardPresenter::RewardClaim()); }

    Data::ChestInfoPtr wooden;
};

TEST_F(ChestRewardTest, TwoCardsAndACurrencyAreRevealedOneATapThenAllThenTheRevealCloses)
{
    const std::string ranger = Data::DataHub::Instance().Squads()->GetCardById("Ranger")->Name();
    const std::string knight = Data::DataHub::Instance().Squads()->GetCardById("Knight")->Name();
    const Data::CurrencyVo gold(Data::ECurrencyType::Soft, 40);
    reward->Open(*wooden, {{"Ranger", 2}, {"Knight", 1}}, {gold});
    ASSERT_TRUE(reward->IsShow());
    EXPECT_EQ(TextOf(View().UiViewCommonCarsBadge[0]->TextCount), "3");
    EXPECT_EQ(View().ChestIconLocked->sprite, wooden->icon);
    EXPECT_EQ(Grid(), ranger + ", " + knight + ", Gold") << "the counts wait for the end";

    Tap();
    EXPECT_EQ(Revealed(), ranger + " X2");
    EXPECT_EQ(Grid(), knight + ", Gold") << "the revealed card stands apart";
    Tap();
    EXPECT_EQ(Revealed(), knight + " X1");
    Tap();
    EXPECT_EQ(Revealed(), "Gold 40");
    // Ranger and Knight are back in their old places while the gold stands apart.
    EXPECT_EQ(Grid(), ranger + ", " + knight);
    EXPECT_FALSE(Claimed());
    // Three rewards take three taps; the fourth shows everything with its counts and sets the
    // claim flag, and the fifth closes.
    Tap();
    EXPECT_TRUE(Claimed());
    EXPECT_EQ(Grid(), ranger + " X2, " + knight + " X1, Gold 40");
    EXPECT_TRUE(reward->IsShow());
    Tap();
    EXPECT_FALSE(reward->IsShow());
    EXPECT_FALSE(Claimed()) << "the animator starts afresh";
    EXPECT_EQ(reward->CurrentRewardIndex(), 0);
}

TEST_F(ChestRewardTest, TapsDuringARevealStepsDelayAreIgnored)
{
    reward->Open(*wooden, {{"Ranger", 2}, {"Knight", 1}}, {});
    Click(View().ButtonClose.Get());
    // No frame runs between the two clicks, so the second falls within the first one's delay: the
    // index stops at 1, with Ranger's count still showing.
    Click(View().ButtonClose.Get());
    Run(0.15);
    EXPECT_EQ(reward->CurrentRewardIndex(), 1);
    EXPECT_EQ(TextOf(View().SlotCount), "X2");
}

TEST_F(ChestRewardTest, AnEmptyRewardListShowsAllOnTheFirstTapAndClosesOnTheSecond)
{
    reward->Open(*wooden, {}, {});
    EXPECT_EQ(TextOf(View().UiViewCommonCarsBadge[0]->TextCount), "0");
    Tap();
    // With nothing to reveal, the first tap goes straight to the final state, from which the next
    // tap hides the popup.
    EXPECT_TRUE(reward->NeedHideOnTap());
    EXPECT_TRUE(reward->IsShow());
    Tap();
    EXPECT_FALSE(reward->IsShow());
}

TEST_F(ChestRewardTest, ASpellShowsAsACardAndAnUnknownCardShowsItsIdWithAWarning)
{
    // Has to exist before Open, where the warning about the unknown card is logged.
    LogCapture logs;
    reward->Open(*wooden, {{"Heal", 1}, {"Dragon", 3}}, {});
    EXPECT_FALSE(logs.Contains(LogType::Warning, "'Heal'"));
    EXPECT_TRUE(logs.Contains(LogType::Warning, "The card reward 'Dragon' is neither a squad card nor a spell"));
    Tap();
    EXPECT_EQ(Revealed(), Data::DataHub::Instance().Spell()->GetSpellById("Heal")->Name() + " X1");
    Tap();
    EXPECT_EQ(Revealed(), "Dragon X3");
    // The card being revealed is the first child of this container, here the one for "Dragon". It
    // keeps its place in the sequence with its id as name and no icon.
    auto* item = View().AnimRewardContainer->GetChild(0)->GetGameObject()->GetComponent<Ui::UiViewChestCardSlotItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->UiViewCardItem->icon->sprite, nullptr);
}

} // namespace
