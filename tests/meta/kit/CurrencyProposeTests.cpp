// The currency offer: three cells filled from three offered packs (amounts, sprites,
// layouts, prices before and after the store's data), the settings' look-ups, a count
// mismatch, packs the catalogue or the reward data lack, an owned pack, the loading view
// during a purchase, and the close button's order.
#include "PopupFixture.h"

#include <string>
#include <vector>

using namespace KitPopups;
using namespace Modules::Quillon::CurrencyPropose;
using Engine::Sdk::PurchasingSim;

namespace {

// Opens the currency offer popup on settings built in SetUp and reads its cells, prices and logs
// back from the object tree. The settings name the packs with their amounts and, in a second list,
// the packs to offer with their sprites; a pack has to be in both to reach a cell. Tests change
// the settings and prepare the store first, then call OpenPopup, which hands the settings to
// Initialize. Purchases start with a click on a cell, are answered by the purchasing simulation as
// frames step, and end in the callback that fills answered.
class CurrencyProposeTest : public PopupTest {
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        // The list holds the members' addresses, so each member receives a sprite object of its
        // own. The tests tell the sprites apart by pointer.
        for (auto* s : {&small, &big, &mix}) *s = std::make_shared<Engine::Sprite>();
        settings = std::make_shared<CurrencyProposeSettings>();
        settings->currencyType = "gems";
        settings->headerData = {{"More coins", {"coins"}}, {"More gems", {"gems", "crystals"}}};
        // Tests edit these entries by index: 1 is gems_small and 2 is gems_big. An entry put in
        // front of them would make those tests change the wrong pack.
        settings->rewardsData = {{"coins", {{"coins", 100.0f}}},
                                 {"gems_small", {{"gems", 250.0f}}},
                                 {"gems_big", {{"gems", 1500.0f}}},
                                 {"gems_retired", {{"gems", 99.0f}}},
                                 {"gems_mix", {{"gems", 12500.0f}, {"coins", 300.0f}}}};
        // gems_retired has amounts above but no entry here, which is what keeps it from being
        // offered. The indexes differ from the list above: gems_small is 0 here and gems_big is 1.
        // The coins entry comes last and has no sprite.
        settings->proposeRewardData = {{"gems_small", small}, {"gems_big", big}, {"gems_mix", mix}, {"coins", nullptr}};
        // Stands for the host. It notes whether the loading view is still visible at the moment of
        // the answer, because a check after the callback could not tell which came first.
        settings->onPurchaseComplete = [this](const PurchaseItemResultPtr& result) {
            answered.push_back(result);
            loadingWhenAnswered = Shown(popup, "Loading");
            return true;
        };
    }
    // The popup is initialized with the settings as they stand, so a test has to make its changes
    // before this call.
    CurrencyProposePopup* OpenPopup()
    {
        popup = Open<CurrencyProposePopup>("Kit/Popups/CurrencyPropose");
        popup->GetGameObject()->SetActive(true);
        popup->Initialize(settings);
        return popup;
    }
    // Cells are numbered from 1 in the object tree but from 0 in bundles and Cells(). Cell(2,
    // "Cost") gives "Cells/Cell2/Cost", which belongs to bundles[1].
    static std::string Cell(int n, const std::string& path) { return "Cells/Cell" + std::to_string(n) + "/" + path; }

    std::shared_ptr<Engine::Sprite> small, big, mix;
    std::shared_ptr<CurrencyProposeSettings> settings;
    CurrencyProposePopup* popup = nullptr;
    std::vector<PurchaseItemResultPtr> answered;
    // Starts as true so that a check for false can pass only after the callback has run and
    // overwritten it.
    bool loadingWhenAnswered = true;
};

} // namespace

TEST_F(CurrencyProposeTest, TheSettingsFindHeadersSpritesAndPacks)
{
    EXPECT_EQ(settings->FindHeaderText("gems"), "More gems");
    EXPECT_EQ(settings->FindHeaderText("crystals"), "More gems");
    EXPECT_EQ(settings->FindHeaderText("Gems"), "") << "ordinal";
    EXPECT_EQ(settings->FindProposeUiSprite("gems_big"), big);
    EXPECT_EQ(settings->FindProposeUiSprite("gems_retired"), nullptr);
    std::vector<std::string> offered;
    for (const auto& pack : settings->GetBankProposeRewardData("gems")) offered.push_back(pack.storeId);
    EXPECT_EQ(offered, (std::vector<std::string>{"gems_small", "gems_big", "gems_mix"})) << "the retired pack is not offered";
    // The two are the coins pack and gems_mix. A pack counts for each currency it contains, so the
    // mixed pack is offered for gems and for coins.
    EXPECT_EQ(settings->GetBankProposeRewardData("coins").size(), 2u);
    EXPECT_TRUE(settings->GetBankProposeRewardData("stars").empty());
    // An unknown store id gives an empty result and a plain log entry, not an exception.
    EXPECT_FALSE(settings->GetRewardData("gems_ghost"));
    EXPECT_TRUE(capture->Contains(Engine::LogType::Log, "Cannot find reward data. Store id : gems_ghost"));
}

TEST_F(CurrencyProposeTest, ThreeCellsShowTheirPacksAmountsSpritesLayoutsAndPrices)
{
    PrepareStore();  // prices from the tiers until the platform answers
    OpenPopup();
    EXPECT_EQ(TextOf(popup, "Header"), "More gems");
    struct Expect {
        const char* gems;
        const char* coins;  // nullptr: the slot is hidden
        std::shared_ptr<Engine::Sprite> sprite;
        bool oneCurrency;
        const char* tierPrice;
        const char* storePrice;
    };
    // Amounts from 1000 up are shortened: 1500 becomes "+1.5K" and 12500 becomes "+12.5K", while
    // 250 and 300 are written out. Only gems_mix holds two currencies, so it alone uses the second
    // layout.
    const Expect expected[] = {{"+250", nullptr, small, true, "0.99$", "$0.99"},
                               {"+1.5K", nullptr, big, true, "4.99$", "$4.99"},
                               {"+12.5K", "+300", mix, false, "9.99$", "$9.99"}};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const Expect& e = expected[n - 1];
        EXPECT_TRUE(Shown(popup, "Cells/Cell" + std::to_string(n)));
        EXPECT_EQ(TextOf(popup, Cell(n, "One/Gems/Amount")), e.gems);
        // This holds for the mixed pack too, although its "One" parent is expected to be hidden
        // below. Shown therefore reflects the object's own state, and the slots of the unused
        // layout are filled as well.
        EXPECT_TRUE(Shown(popup, Cell(n, "One/Gems")));
        EXPECT_EQ(Shown(popup, Cell(n, "Two/Coins")), e.coins != nullptr);
        if (e.coins) {
            EXPECT_EQ(TextOf(popup, Cell(n, "Two/Coins/Amount")), e.coins);
        }
        EXPECT_EQ(Part<Engine::Image>(popup, Cell(n, "Picture"))->sprite, e.sprite);
        EXPECT_EQ(Part<Engine::Image>(popup, Cell(n, "Buy/Picture"))->sprite, e.sprite);
        EXPECT_EQ(Shown(popup, Cell(n, "One")), e.oneCurrency);
        EXPECT_EQ(Shown(popup, Cell(n, "Two")), !e.oneCurrency);
        EXPECT_EQ(TextOf(popup, Cell(n, "Cost")), e.tierPrice);
    }
    ASSERT_EQ(popup->Cells().size(), 3u);
    EXPECT_EQ(popup->Cells()[2].storeItem->Identifier(), "gems_mix");
    // The position is found by currency name alone: the amount asked with is 1, while the pack
    // holds 300. A currency the pack lacks gives the zero vector.
    EXPECT_EQ(popup->bundles[2]->GetIconPosition({"coins", 1.0f}),
              Part(popup, Cell(3, "Two/Coins/Icon"))->GetTransform()->Position());
    EXPECT_EQ(popup->bundles[0]->GetIconPosition({"stars", 1.0f}), Engine::Vector3());

    // One step lets the store's data arrive, and the cost text changes from the tier form "0.99$"
    // to the store's "$0.99" without reopening the popup.
    Engine::Runtime::Step();
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(TextOf(popup, Cell(n, "Cost")), expected[n - 1].storePrice) << n;
    EXPECT_EQ(store->ItemDataReceived().Count(), 0u) << "an actual price stops the listening";
}

TEST_F(CurrencyProposeTest, ThreeCellsAndTwoPacksFillNoCell)
{
    LaunchStore();
    // The first removal takes the coins entry and the second takes gems_mix, which leaves two gem
    // packs for three cells.
    settings->proposeRewardData.pop_back();
    settings->proposeRewardData.pop_back();  // gems_mix no longer offered
    OpenPopup();
    const auto entries = capture->Entries();
    // Guards the index below: with fewer than two entries, size() - 2 would wrap around to a huge
    // unsigned number.
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[entries.size() - 2].message,
              "Bundles 'gems' count 3 and reward data 2 not euqals. Force hide screen.");
    EXPECT_EQ(entries.back().type, Engine::LogType::Error);
    EXPECT_EQ(entries.back().message, "Cells is null. Not initialized 'gems'");
    // A count mismatch fills nothing at all, not even the two cells that would have had a pack.
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(TextOf(popup, Cell(n, "Cost")), "") << n;
        EXPECT_FALSE(popup->bundles[n - 1]->Settings()) << n;
    }
    EXPECT_TRUE(popup->Cells().empty());
}

TEST_F(CurrencyProposeTest, APackTheCatalogueLacksLeavesItsCellAlone)
{
    LaunchStore();
    // Both lists get the new id. Changing only one would drop the pack from the offer and run into
    // the count mismatch instead of the missing catalogue entry.
    settings->rewardsData[2].storeId = "gems_ghost";
    settings->proposeRewardData[1].id = "gems_ghost";
    OpenPopup();
    EXPECT_TRUE(popup->bundles[0]->Settings());
    EXPECT_FALSE(popup->bundles[1]->Settings()) << "the store has no gems_ghost";
    EXPECT_EQ(TextOf(popup, Cell(2, "Cost")), "");
    EXPECT_TRUE(popup->bundles[2]->Settings());
}

TEST_F(CurrencyProposeTest, APackOfferedByProductIdHasNoRewardDataUnderItsIdentifier)
{
    LaunchStore();
    // The store finds the item by its product id; its identifier names no pack.
    settings->rewardsData[1].storeId = "com.brimrock.game.iap.gems_small";
    settings->proposeRewardData[0].id = "com.brimrock.game.iap.gems_small";
    OpenPopup();
    // Both lists use the product id, so the pack is still offered and its store item found. The
    // amounts are then looked up under the item's identifier, gems_small, which no longer has an
    // entry, so the currency slots stay hidden. The price comes from the store item and is not
    // affected.
    EXPECT_TRUE(capture->Contains(Engine::LogType::Log, "Cannot find reward data. Store id : gems_small"));
    EXPECT_EQ(TextOf(popup, Cell(1, "One/Gems/Amount")), "");
    EXPECT_FALSE(Shown(popup, Cell(1, "One/Gems")));
    EXPECT_FALSE(Shown(popup, Cell(1, "Two/Coins")));
    EXPECT_EQ(TextOf(popup, Cell(1, "Cost")), "$0.99") << "the cell is still priced";
}

TEST_F(CurrencyProposeTest, AnOwnedNonConsumablesCellIsHidden)
{
    OwnStarter();
    LaunchStore();
    // Puts the owned item in the place of gems_big in both lists, so there are still three packs.
    // Only the second cell is hidden, and the third does not move up.
    settings->rewardsData[2].storeId = "starter";
    settings->proposeRewardData[1].id = "starter";
    OpenPopup();
    EXPECT_TRUE(Shown(popup, "Cells/Cell1"));
    EXPECT_FALSE(Shown(popup, "Cells/Cell2"));
    EXPECT_TRUE(Shown(popup, "Cells/Cell3"));
}

TEST_F(CurrencyProposeTest, APurchaseShowsTheLoadingViewUntilTheStoreAnswers)
{
    struct Case {
        const char* name;
        PurchasingSim::PurchaseScript script;
        Modules::InAppPurchase::PurchaseItemResultCode code;
    };
    // Silent holds the purchase until the test delivers it, which gives time to see the loading
    // view stay. Fail is answered within the first step.
    const Case cases[] = {
        {"bought", {PurchasingSim::Reply::Silent}, Modules::InAppPurchase::PurchaseItemResultCode::Ok},
        {"cancelled", {PurchasingSim::Reply::Fail}, Modules::InAppPurchase::PurchaseItemResultCode::Failed},
    };
    LaunchStore();
    OpenPopup();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The popup stays open across the cases, so old answers are dropped to make answered[0]
        // belong to this purchase. The second case also shows that the popup can buy again.
        answered.clear();
        PurchasingSim::ScriptPurchase(c.script);
        Click(popup, Cell(3, "Buy"));
        EXPECT_TRUE(Shown(popup, "Loading"));
        Engine::Runtime::Step();
        if (c.script.reply == PurchasingSim::Reply::Silent) {
            EXPECT_TRUE(Shown(popup, "Loading")) << "the store has not answered";
            ASSERT_TRUE(PurchasingSim::DeliverHeldPurchase());
            Engine::Runtime::Step();
        }
        ASSERT_EQ(answered.size(), 1u);
        EXPECT_EQ(answered[0]->ResultCode(), c.code);
        EXPECT_EQ(answered[0]->StoreItem()->Identifier(), "gems_mix");
        EXPECT_FALSE(loadingWhenAnswered) << "hidden before the host hears the result";
        EXPECT_FALSE(Shown(popup, "Loading"));
    }
    // The bought pack was confirmed after the host's callback returned true, and the failed
    // purchase left nothing to confirm.
    EXPECT_TRUE(PurchasingSim::UnconfirmedPurchases().empty());
}

TEST_F(CurrencyProposeTest, ThePurchaseStaysPendingWithoutTheHostsCallback)
{
    LaunchStore();
    settings->onPurchaseComplete = nullptr;
    OpenPopup();
    Click(popup, Cell(1, "Buy"));
    Engine::Runtime::Step();
    // The loading view goes away even though no host can take the result; only the confirmation is
    // withheld, so the product stays in the pending list.
    EXPECT_FALSE(Shown(popup, "Loading"));
    EXPECT_TRUE(capture->Contains(Engine::LogType::Warning, "No OnPurchaseComplete callback is set"));
    EXPECT_EQ(PurchasingSim::UnconfirmedPurchases(), std::vector<std::string>{"com.brimrock.game.iap.gems_small"});
}

TEST_F(CurrencyProposeTest, TheCloseButtonRaisesOnExitBeforeTheHide)
{
    LaunchStore();
    OpenPopup();
    std::vector<bool> hideSetAtExit;
    // Each handler records whether the hide trigger is already set when it runs. Two are connected
    // to show that the trigger waits for all of them and not just for the first.
    CurrencyProposePopup::OnExit().Connect([&] { hideSetAtExit.push_back(Trigger(popup, "hide")); });
    CurrencyProposePopup::OnExit().Connect([&] { hideSetAtExit.push_back(Trigger(popup, "hide")); });
    popup->OnShow();
    Click(popup, "Close");
    EXPECT_EQ(hideSetAtExit, (std::vector<bool>{false, false}));
    EXPECT_TRUE(Trigger(popup, "hide"));
    EXPECT_FALSE(Trigger(popup, "show"));
    EXPECT_TRUE(popup->GetGameObject()->ActiveSelf()) << "the popup does not deactivate itself";
}
