// The kit's shop screen over shop items of the test's own: every enable rebuilds the
// slots and highlights the first, the currency widget shows the kept soft currency, and a
// selection prepares the hero popup's settings without opening anything.
#include "tests/ui/menu/kit/KitFixture.h"
#include "ui/menu/kit/ShopScreen.h"

using namespace KitTest;
using Brimrock::Ui::HeroShopItemSlot;
using Brimrock::Ui::MoneyWidget;
using Brimrock::Ui::ShopItemSlot;
using Brimrock::Ui::ShopScreen;

namespace {

// Tests the shop screen by rewriting the shared shop item list and then building the screen around
// it. SetItems must run before Make, because Make ends by enabling the screen, and that enable
// fills the slots from the list. Look turns the slots into one string that the tests compare, with
// a star on the highlighted one. SetUp puts 250 soft currency into the statistics for the money
// widget to show.
class Shop : public KitTestBase {
protected:
    void SetUp() override
    {
        KitTestBase::SetUp();
        UseStatistics();
        statistics->SetSoftCurrency(250);
    }
    static void SetItems(const std::vector<std::string>& names)
    {
        // The list belongs to the hub, so it is emptied and refilled in place. A screen that is
        // already enabled keeps its slots until its next enable.
        auto& items = Data::DataHub::Instance().ShopData()->shopItems;
        items.clear();
        for (const std::string& name : names) {
            auto item = std::make_shared<Data::HeroShopItemInfo>();
            // The id differs from the shown name, "Knight" against "KnightId", so a check can tell
            // which of the two a slot returned.
            item->customItemId = name + "Id";
            item->itemName = name;
            items.push_back(item);
        }
    }
    ShopScreen* Make()
    {
        GameObject* holder = MakeObject("Shop", canvas->GetTransform());
        // The holder stays inactive while the parts are attached, so that the enable at the end of
        // Make finds the template, the root and the widget already set.
        holder->SetActive(false);
        GameObject* list = MakeObject("List", holder->GetTransform());
        RectTransform* slotRect = UiTest::MakeRect("Slot", templates->GetTransform());
        auto* slot = slotRect->GetGameObject()->AddComponent<HeroShopItemSlot>();
        slot->itemName = MakeLabel("Name", slotRect);
        slot->itemIcon = slotRect->GetGameObject()->AddComponent<Image>();
        slot->itemActiveFrame = MakeObject("Frame", slotRect);
        slot->selectButton = MakeButton("Select", slotRect);
        auto* screen = holder->AddComponent<ShopScreen>();
        screen->slotTemplate = slot;
        screen->itemsRoot = MakeObject("Items", list->GetTransform())->GetTransform();
        GameObject* money = MakeObject("Money", holder->GetTransform());
        auto* widget = money->AddComponent<MoneyWidget>();
        widget->moneyText = MakeLabel("MoneyText", money->GetTransform());
        screen->moneyWidget = widget;
        holder->SetActive(true);
        return screen;
    }
    static std::string Look(ShopScreen& screen)
    {
        std::string out;
        // For three slots with the first highlighted this gives "Archer*, Knight, Mage"; with no
        // slots it gives an empty string.
        for (const auto& slot : screen.Slots())
            out += (out.empty() ? "" : ", ") + slot->itemName->text + (slot->itemActiveFrame->ActiveSelf() ? "*" : "");
        return out;
    }
};

} // namespace

TEST_F(Shop, EveryEnableRebuildsTheSlotsAndHighlightsTheFirst)
{
    SetItems({"Archer", "Knight", "Mage"});
    ShopScreen* screen = Make();
    EXPECT_EQ(Look(*screen), "Archer*, Knight, Mage");
    EXPECT_EQ(screen->moneyWidget->moneyText->text, "250");
    EXPECT_EQ(screen->Slots()[1]->ItemId(), "KnightId") << "a hero slot answers its item's id";

    screen->UpdateSlotsActiveState(screen->Slots()[2].Get());
    EXPECT_EQ(Look(*screen), "Archer, Knight, Mage*");
    SetItems({"Rogue", "Archer"});
    statistics->SetSoftCurrency(40);
    // Switching the holder off and on is the second enable. It has to drop the three old slots and
    // move the highlight from the third back to the first.
    screen->GetGameObject()->SetActive(false);
    screen->GetGameObject()->SetActive(true);
    // One frame passes before live objects are counted, which gives the removal of the old slots
    // time to finish.
    Frames(1);
    EXPECT_EQ(Look(*screen), "Rogue*, Archer");
    EXPECT_EQ(screen->moneyWidget->moneyText->text, "40");
    // The slot template is a live object with the same component, so only slots active in the
    // hierarchy are counted.
    int slots = 0;
    for (GameObject* object : GameObject::AllLive())
        if (object->GetComponent<HeroShopItemSlot>() && object->ActiveInHierarchy()) ++slots;
    EXPECT_EQ(slots, 2) << "the old slots are gone";
}

TEST_F(Shop, WithNoItemsNothingIsHighlighted)
{
    SetItems({});
    ShopScreen* screen = Make();
    EXPECT_TRUE(screen->Slots().empty());
    EXPECT_EQ(Look(*screen), "");
}

TEST_F(Shop, ASelectionPreparesTheHeroPopupSettingsAndChangesNothingOnScreen)
{
    SetItems({"Archer", "Knight"});
    ShopScreen* screen = Make();
    Click(screen->Slots()[1]->selectButton.Get());
    EXPECT_EQ(Look(*screen), "Archer*, Knight") << "no highlight and no popup";
    auto prepared = screen->PreparedHeroPopupSettings();
    ASSERT_TRUE(prepared);
    ASSERT_TRUE(prepared->HeroInfo());
    EXPECT_EQ(prepared->HeroInfo()->ItemId(), "KnightId");
    // The stored callback is called by hand in place of a choice in the popup. It finds the slot
    // by the item's id, not by its name.
    prepared->OnItemSelected()("KnightId");
    EXPECT_EQ(Look(*screen), "Archer, Knight*") << "choosing the item in the popup would highlight its slot";
}
