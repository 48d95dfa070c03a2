// The receipt parser over each store's receipt form and over receipts that cannot be read
// (which never reach the log); item look-up order; the catalogue copy.
#include "tests/meta/store/StoreFixture.h"

#include "engine/content/Json.h"

#include <gtest/gtest.h>

namespace StoreTest {
namespace {

using ReceiptTest = Fixture;

// Builds the receipt from the inside out. The purchase data and the payload are each dumped to
// text and stored as a string in the next layer, so a reader has to parse three times to get from
// the receipt to the token.
std::string GoogleReceipt(const std::string& token, const std::string& signature)
{
    Engine::Json::Value data = {{"orderId", "GPA.1"}, {"purchaseToken", token}};
    Engine::Json::Value payload = {{"json", data.dump()}, {"signature", signature}};
    Engine::Json::Value receipt = {{"Store", "GooglePlay"}, {"TransactionID", "GPA.1"}, {"Payload", payload.dump()}};
    return receipt.dump();
}

TEST_F(ReceiptTest, AGoogleReceiptGivesItsPurchaseDataSignatureAndToken)
{
    const PurchaseReceiptParser parser(GoogleReceipt("simtoken.abc", "simsig.def"));
    EXPECT_EQ(parser.Store(), "GooglePlay");
    EXPECT_EQ(parser.TransactionId(), "GPA.1");
    EXPECT_EQ(parser.GooglePlaySignature(), "simsig.def");
    EXPECT_NE(parser.GooglePlayJson().find("GPA.1"), std::string::npos);
    EXPECT_EQ(parser.GooglePlayPurchaseToken(), "simtoken.abc");
    EXPECT_EQ(parser.AmazonUserId(), "");

    // The purchase data here is an empty object, so the receipt parses at every level and merely
    // lacks the token, the signature and the transaction id.
    const PurchaseReceiptParser noToken(R"({"Store": "GooglePlay", "Payload": "{\"json\": \"{}\"}"})");
    EXPECT_EQ(noToken.GooglePlayPurchaseToken(), "");
    EXPECT_EQ(noToken.TransactionId(), "") << "a missing key reads as empty";
}

TEST_F(ReceiptTest, AnAmazonReceiptGivesItsUserAndReceipt)
{
    StoreUtilities::ResetForTests(AppStore::AmazonAppStore);
    const PurchaseReceiptParser parser(
        R"({"Store": "AmazonApps", "TransactionID": "r1", "Payload": "{\"userId\": \"u1\", \"receiptId\": \"r1\"}"})");
    // The user and the receipt id come from inside the payload, which is again JSON kept as a
    // string. The Google getters must stay empty instead of failing on it.
    EXPECT_EQ(parser.AmazonUserId(), "u1");
    EXPECT_EQ(parser.AmazonReceiptId(), "r1");
    EXPECT_EQ(parser.GooglePlaySignature(), "");
    EXPECT_EQ(parser.GooglePlayPurchaseToken(), "") << "Google's token off GooglePlay";
}

TEST_F(ReceiptTest, AReceiptThatIsNoObjectLeavesEverythingEmptyAndNamesOnlyItsLength)
{
    const std::string secret = R"(simtoken.leak)";
    struct Case {
        std::string receipt;
        bool error;
    };
    // The empty receipt counts as no receipt, not as an error. An array and a plain string are
    // valid JSON but no object; the next two break in the receipt itself and in its payload. In
    // the last row the values have the wrong type, which reads as empty without an error.
    const std::vector<Case> cases = {
        {"", false},
        {"[\"" + secret + "\"]", true},
        {"\"" + secret + "\"", true},
        {"{" + secret, true},
        {R"({"Store": "GooglePlay", "Payload": "not json )" + secret + "\"}", true},
        {R"({"Store": 5, "Payload": {"json": 1}})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receipt);
        Engine::LogCapture log;
        const PurchaseReceiptParser parser(c.receipt);
        EXPECT_EQ(parser.GooglePlaySignature(), "");
        EXPECT_EQ(parser.GooglePlayPurchaseToken(), "");
        // Rows with a payload are left out, because there the outer receipt can be read and its
        // payload text need not be empty.
        if (c.receipt.find("Payload") == std::string::npos) {
            EXPECT_EQ(parser.Payload(), "");
        }
        EXPECT_EQ(log.Contains(Engine::LogType::Error, "Can't parse receipt "), c.error);
        // When the receipt itself fails, the log gives its full length: "{simtoken.leak" is
        // reported as "(14 characters)". That helps to recognise a cut-off receipt without showing
        // its content.
        if (c.error && c.receipt.find("Payload") == std::string::npos) {
            EXPECT_TRUE(log.ContainsAny("(" + std::to_string(c.receipt.size()) + " characters)"));
        }
        EXPECT_FALSE(log.ContainsAny(secret));
    }
}

// "b" comes first in the catalogue on purpose. A single pass that compared identifier and product
// id together would stop at "b" when asked for "a"; all identifiers have to be tried before any
// product id.
TEST_F(ReceiptTest, ItemsAreFoundByIdentifierFirstThenByProductId)
{
    // "b"'s full product id is "a": a look-up by "a" finds the item whose identifier it is.
    Catalogue({Entry("b", ProductType::Consumable, 1, {{AppStore::GooglePlay, "a", "", true}}), Entry("a")});
    ASSERT_EQ(StartStore(), "");
    EXPECT_EQ(store->GetStoreItem("a")->Identifier(), "a");
    // The item "a" has no store entry, so its product id is AppProductId("a"), which differs from
    // the bare "a" of the other item.
    EXPECT_EQ(store->GetStoreItem(AppProductId("a"))->Identifier(), "a");
    EXPECT_EQ(store->GetStoreItem("b")->Identifier(), "b");
    EXPECT_EQ(store->GetStoreItem("nothing"), nullptr);
    EXPECT_TRUE(capture->Contains(Engine::LogType::Error, "StoreManager: an item with id 'nothing' is not registered."));
    EXPECT_EQ(store->GetStoreItem(""), nullptr);
}

TEST_F(ReceiptTest, TheCatalogueIsHandedOutAsACopy)
{
    StandardCatalogue();
    ASSERT_EQ(StartStore(), "");
    auto items = store->StoreItems();
    ASSERT_EQ(items.size(), 4u);
    // Clearing the returned list must not empty the store's own. Only the list is copied; its
    // elements are pointers to the store's items.
    items.clear();
    items = store->StoreItems();
    EXPECT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3]->Identifier(), "closed");
}

} // namespace
} // namespace StoreTest
