// The catalogue: the product ids each store knows, parent products (Amazon only), tier
// prices, the items before the store's data arrived, and item listeners that all answer.
#include "tests/meta/store/StoreFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace StoreTest {
namespace {

using CatalogueTest = Fixture;

// One row of the id table. The entry is held by value so that the address handed to StoreItem
// stays good while the row is in use; an empty parentProductId means that no parent is expected.
struct IdCase {
    const char* name;
    AppStore store;
    StoreItemSettings entry;
    std::string productId;
    std::string parentProductId;
};

// The last field of a store entry decides how its ids are read. With false the expected id goes
// through AppProductId, with true the text is expected unchanged. Without an entry for the store
// in use, the item's own identifier supplies the product id, so "pack" with just an Apple entry
// gives AppProductId("pack") on GooglePlay.
TEST_F(CatalogueTest, ProductIdsFollowTheEntryForTheStoreInUse)
{
    const std::vector<IdCase> cases = {
        {"no entries", AppStore::GooglePlay, Entry("gems_small"), AppProductId("gems_small"), ""},
        {"suffix", AppStore::GooglePlay, Entry("pack", ProductType::Consumable, 1, {{AppStore::GooglePlay, "pack1", "", false}}),
         AppProductId("pack1"), ""},
        {"full id", AppStore::GooglePlay, Entry("pack", ProductType::Consumable, 1, {{AppStore::GooglePlay, "pack1", "", true}}),
         "pack1", ""},
        {"first entry of the store wins", AppStore::GooglePlay,
         Entry("pack", ProductType::Consumable, 1,
               {{AppStore::GooglePlay, "first", "", false}, {AppStore::GooglePlay, "second", "", true}}),
         AppProductId("first"), ""},
        {"another store's entry is ignored", AppStore::GooglePlay,
         Entry("pack", ProductType::Consumable, 1, {{AppStore::AppleAppStore, "apple_pack", "", true}}), AppProductId("pack"), ""},
        {"never a parent on GooglePlay", AppStore::GooglePlay,
         Entry("sub", ProductType::Subscription, 1, {{AppStore::GooglePlay, "sub", "sub_parent", false}}), AppProductId("sub"), ""},
        {"Amazon parent as suffix", AppStore::AmazonAppStore,
         Entry("sub", ProductType::Subscription, 1, {{AppStore::AmazonAppStore, "sub_weekly", "sub_parent", false}}),
         AppProductId("sub_weekly"), AppProductId("sub_parent")},
        {"Amazon parent as full id", AppStore::AmazonAppStore,
         Entry("sub", ProductType::Subscription, 1, {{AppStore::AmazonAppStore, "amz.weekly", "amz.parent", true}}), "amz.weekly",
         "amz.parent"},
        {"Amazon without parent", AppStore::AmazonAppStore,
         Entry("sub", ProductType::Subscription, 1, {{AppStore::AmazonAppStore, "weekly", "", false}}), AppProductId("weekly"), ""},
    };
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows mix GooglePlay and Amazon, and the ids depend on the store in use, so it is set
        // anew for each row before the item is made.
        StoreUtilities::ResetForTests(c.store);
        StoreItem item(&c.entry, nullptr);
        EXPECT_EQ(item.ProductId(), c.productId);
        EXPECT_EQ(item.ParentProductId(), c.parentProductId);
        // HasParentProduct has to agree with the parent id: true for the two Amazon rows that name
        // a parent, false for the GooglePlay row although its entry names one too.
        EXPECT_EQ(item.HasParentProduct(), !c.parentProductId.empty());
    }
}

TEST_F(CatalogueTest, AnAmazonParentAnswersToItsLastPartAndItsWholeId)
{
    StoreUtilities::ResetForTests(AppStore::AmazonAppStore);
    const StoreItemSettings entry =
        Entry("vip", ProductType::Subscription, 5, {{AppStore::AmazonAppStore, "vip_weekly", "sub_parent", false}});
    StoreItem item(&entry, nullptr);
    EXPECT_TRUE(item.IsIdentifierEqualsTo("vip"));
    // The parent was given as a suffix, so its full id is AppProductId("sub_parent"). As an
    // identifier the item also answers to the last part alone.
    EXPECT_TRUE(item.IsIdentifierEqualsTo("sub_parent"));
    EXPECT_FALSE(item.IsIdentifierEqualsTo("parent")) << "the whole last part, not its end";
    EXPECT_FALSE(item.IsIdentifierEqualsTo("VIP")) << "ordinal";
    EXPECT_TRUE(item.IsProductIdEqualsTo(AppProductId("vip_weekly")));
    EXPECT_TRUE(item.IsProductIdEqualsTo(AppProductId("sub_parent")));
    // Product ids are compared whole. The bare suffix is enough for IsIdentifierEqualsTo but not
    // here.
    EXPECT_FALSE(item.IsProductIdEqualsTo("sub_parent"));
}

TEST_F(CatalogueTest, AnEntryWithoutIdIsAnArgumentError)
{
    const StoreItemSettings noId = Entry("");
    // EXPECT_THROW would not give access to the exception, and the message has to mention the id,
    // so the throw is caught by hand. FAIL covers the case where nothing is thrown.
    try {
        StoreItem item(&noId, nullptr);
        FAIL() << "made an item without id";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("id"), std::string::npos) << e.what();
    }
    EXPECT_THROW(StoreItem(nullptr, nullptr), std::invalid_argument);

    // The valid entry stands before the bad one, so the failure comes when an item for "gems" may
    // already have been made.
    Catalogue({Entry("gems"), Entry("")});
    EXPECT_THROW(settings->GetStoreItems(nullptr), std::invalid_argument);
    // With the bad entry gone the same settings must give exactly one item. Had "gems" been kept
    // from the failed call, the second try could return it twice.
    settings->storeItemsSettings.pop_back();
    EXPECT_EQ(settings->GetStoreItems(nullptr).size(), 1u) << "nothing of the failed try was kept";
}

// The second call passes a different store and still has to return the same items. The vectors
// hold pointers, so comparing them compares identity, not content.
TEST_F(CatalogueTest, TheItemsAreMadeOnceWhateverStoreAsks)
{
    StandardCatalogue();
    auto first = settings->GetStoreItems(nullptr);
    auto other = std::make_shared<StoreManager>();
    auto second = settings->GetStoreItems(other);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[1]->Identifier(), "noads") << "catalogue order";
}

TEST_F(CatalogueTest, TierPrices)
{
    // Tiers below 1 cost nothing. The rows sit at the ends of ranges where the step changes: 50
    // gives 49.99, but 51 already gives 54.99. Tier 87 is the highest, and whatever lies above it
    // gets the same 999.99.
    const std::vector<std::pair<int, float>> cases = {{-3, 0.0f},    {0, 0.0f},     {1, 0.99f},   {2, 1.99f},
                                                      {50, 49.99f},  {51, 54.99f},  {61, 109.99f}, {78, 299.99f},
                                                      {86, 899.99f}, {87, 999.99f}, {88, 999.99f}, {100000, 999.99f}};
    for (const auto& [tier, price] : cases) {
        SCOPED_TRACE(tier);
        // A new capture for each row keeps the error logged for tier 88 from being counted for
        // another row.
        Engine::LogCapture log;
        EXPECT_FLOAT_EQ(StoreUtilities::GetTierPrice(tier), price);
        // Only a tier that is too high is reported. A negative tier such as -3 gives 0 without an
        // error.
        EXPECT_EQ(log.Contains(Engine::LogType::Error, StoreUtilities::TierPriceError), tier > 87);
    }
    const StoreItemSettings entry = Entry("gems", ProductType::Consumable, 51);
    EXPECT_FLOAT_EQ(StoreItem(&entry, nullptr).TierPrice(), 54.99f);
}

// Until the store's data arrives the texts must be empty, not absent or made up, and the one price
// to show is that of the tier: tier 3 gives 2.99. The null store also means that IsPurchased has
// to answer false without anyone to ask.
TEST_F(CatalogueTest, BeforeTheStoreDataAnItemShowsOnlyItsTier)
{
    const StoreItemSettings entry = Entry("gems", ProductType::Consumable, 3);
    StoreItem item(&entry, nullptr);
    EXPECT_EQ(item.Status(), StoreItemStatus::Outdated);
    EXPECT_FALSE(item.IsPriceActual());
    for (const std::string& text : {item.LocalizedPrice(), item.RealPrice(), item.CurrencyCode(), item.Title(), item.Description()})
        EXPECT_EQ(text, "");
    EXPECT_FLOAT_EQ(item.TierPrice(), 2.99f);
    EXPECT_FALSE(item.SubscriptionInfo());
    EXPECT_FALSE(item.IsPurchased()) << "no store to ask";
}

// The answers are combined with "or", but without stopping early: handler 1 returns true and
// handler 2 must still be called. A short-circuit would leave later listeners unaware of the
// purchase.
TEST_F(CatalogueTest, EveryPurchaseHandlerOfAnItemAnswersAndAnyTrueFinishes)
{
    const StoreItemSettings entry = Entry("gems");
    auto item = std::make_shared<StoreItem>(&entry, nullptr);
    std::vector<int> called;
    for (int i : {0, 1, 2})
        item->PurchaseComplete().Connect([&called, i](const PurchaseItemResultPtr&) {
            called.push_back(i);
            return i == 1;
        });
    auto result = std::make_shared<PurchaseItemResult>(item, PurchaseItemResultCode::Failed, "x");
    EXPECT_TRUE(item->InvokePurchaseComplete(result, nullptr));
    EXPECT_EQ(called, (std::vector<int>{0, 1, 2}));

    // A second item is used because the first still has the handler that answers true. The result
    // made for "gems" is passed again merely as an argument, which this handler ignores.
    const StoreItemSettings other = Entry("noads");
    auto quiet = std::make_shared<StoreItem>(&other, nullptr);
    quiet->PurchaseComplete().Connect([](const PurchaseItemResultPtr&) { return false; });
    EXPECT_FALSE(quiet->InvokePurchaseComplete(result, nullptr));
}

TEST_F(CatalogueTest, UnsupportedStoreKindsInAnEntryAreNamed)
{
    Engine::LogCapture log;
    StoreUtilities::CheckStoreItemSettings(Entry("gems", ProductType::Consumable, 1,
                                                 {{AppStore::GooglePlay, "a", "", false}, {AppStore::MacAppStore, "b", "", false}}));
    // Exactly one error: the GooglePlay entry passes silently, and the message names both the
    // store kind and the item, so that a bad entry can be found in a long catalogue.
    EXPECT_EQ(log.Count(Engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "Store type MacAppStore in gems is not supported!"));
}

} // namespace
} // namespace StoreTest
