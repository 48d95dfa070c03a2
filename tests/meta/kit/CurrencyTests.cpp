// Kit currencies: balances in the data-state service and the preferences, the change
// event, and the manager's list operations.
#include "engine/types/Exceptions.h"
#include "tests/meta/kit/KitServicesFixture.h"

#include <sqlite3.h>

#include <utility>
#include <vector>

using namespace KitServices;
using Kit::CurrencyManager::Currency;
using Kit::CurrencyManager::CurrencyManager;
using Engine::LogCapture;
using Engine::LogType;

namespace {

// Checks kit currencies from both sides: the balance of a single currency and the list the manager
// keeps. A balance belongs to the id and not to the object, so separate entries with one id see
// the same value, which ends up in the preferences under a key made from that id. SetUp starts the
// services anew, and the tests count on a list that holds coins first and gems second. The last
// test closes the preferences, changes their file directly and opens it again.
class KitCurrencies : public KitServicesTest {
protected:
    void SetUp() override
    {
        KitServicesTest::SetUp();
        ASSERT_TRUE(StartServices());
        ASSERT_TRUE(Currencies());
    }
    // Looks the entry up on each call, so it follows changes to the list. Get returns null for a
    // missing id, so this must not be called once coins has been replaced or removed.
    Currency& Coins() { return *Currencies()->Get("coins"); }
};

TEST_F(KitCurrencies, AFreshInstallReadsZeroAndABalanceNeverGoesBelowZero)
{
    EXPECT_EQ(Coins().Value(), 0);
    EXPECT_EQ(Currencies()->Get("gems")->Value(), 0);

    std::vector<std::pair<int, int>> changes;
    Coins().OnChange().Connect([&](int old, int now) { changes.emplace_back(old, now); });
    // The operators change the balance in place and return the currency itself; they don't make a
    // new value as + and - on numbers do.
    Currency& same = Coins() + 30;
    EXPECT_EQ(&same, &Coins()) << "the operators give the same currency";
    Currency& after = Coins() - 100;
    EXPECT_EQ(&after, &Coins());

    EXPECT_EQ(static_cast<int>(Coins()), 0);
    // From 30, taking away 100 reports -70 to the listeners, while the stored balance stops at 0.
    // A listener that shows the new value has to expect a negative number.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{0, 30}, {30, -70}})) << "the change reports the value as asked";
    EXPECT_EQ(Coins().DataStateKey(), "app.currency.coins");
    EXPECT_TRUE(Engine::PlayerPrefs::HasKey("app.currency.coins"));
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("app.currency.coins", -1), 0);

    Coins().SetValue(12);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("app.currency.coins"), 12);
    EXPECT_EQ(Currencies()->Get("gems")->Value(), 0) << "each id has its own balance";
}

TEST_F(KitCurrencies, EntriesShareTheBalanceOfTheirIdAndTheIndexerKeepsTheEntrysOwnId)
{
    Coins().SetValue(40);
    // Made outside the manager, yet it reads 40 at once, and its own write of 7 shows through the
    // manager's entry.
    auto twin = std::make_shared<Currency>("coins");
    EXPECT_EQ(twin->Value(), 40);
    twin->SetValue(7);
    EXPECT_EQ(Coins().Value(), 7);

    // Set under "coins" an entry whose own id is "stars": it takes the coins' place.
    auto* manager = dynamic_cast<CurrencyManager*>(Currencies().get());
    ASSERT_TRUE(manager);
    auto stars = std::make_shared<Currency>("stars");
    // The id passed in only selects the slot to replace; the entry keeps its own id. The list
    // therefore stays at two entries, and coins can no longer be found in it.
    manager->Set("coins", stars);
    ASSERT_EQ(manager->currencies.size(), 2u);
    EXPECT_EQ(manager->currencies[0], stars);
    EXPECT_EQ(stars->Value(), 0) << "its balance is the one under its own id";
    EXPECT_FALSE(manager->Contains("coins"));
    EXPECT_TRUE(manager->Contains("stars"));

    manager->Set("ruby", std::make_shared<Currency>("ruby"));
    EXPECT_EQ(manager->currencies.size(), 3u) << "an id nobody has appends";
    EXPECT_EQ((*manager)["ruby"]->Id(), "ruby");
}

TEST_F(KitCurrencies, AddRefusesATakenIdAndRemoveOfAMissingIdDoesNothing)
{
    auto* manager = dynamic_cast<CurrencyManager*>(Currencies().get());
    ASSERT_TRUE(manager);
    // Caught by hand rather than with EXPECT_THROW because the message is checked too.
    try {
        manager->Add(std::make_shared<Currency>("gems"));
        FAIL() << "a taken id is refused";
    } catch (const Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Currency with id gems already exists");
    }
    EXPECT_EQ(manager->currencies.size(), 2u);

    manager->Remove("nothing");
    EXPECT_EQ(manager->currencies.size(), 2u);
    manager->Add(std::make_shared<Currency>("ruby"));
    // Removing the first of coins, gems and ruby leaves gems and ruby in their old order.
    manager->Remove("coins");
    ASSERT_EQ(manager->currencies.size(), 2u);
    EXPECT_EQ(manager->currencies[0]->Id(), "gems");
    EXPECT_EQ(manager->currencies[1]->Id(), "ruby");
    EXPECT_EQ(manager->Get("coins"), nullptr);
}

// A balance written by another program beyond 32 bits: the preferences warn and give 0.
TEST_F(KitCurrencies, AStoredValueBeyond32BitsReadsAsZero)
{
    // Creates the row that the UPDATE below changes. Without it no row would match and the changed
    // count would be 0.
    Coins().SetValue(5);
    // Writes the value to the file before a second connection opens it.
    ASSERT_TRUE(Engine::PlayerPrefs::Save());
    const std::string file = Engine::PlayerPrefs::FilePath();
    Engine::PlayerPrefs::Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE prefs SET ivalue = 9999999999 WHERE key = 'app.currency.coins';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
    Engine::PlayerPrefs::Open(file);
    // Drops the services along with the reopened preferences, so that the next read comes from the
    // file and not from state kept since the 5 was set.
    Corvel::DataStateService::ResetForTests();
    Modules::General::Services::ResetForTests();

    LogCapture capture;
    // The result is a plain 0 and not the low 32 bits of 9999999999, which would be 1410065407.
    // The currency is built directly because the services were just reset.
    EXPECT_EQ(Currency("coins").Value(), 0);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "'app.currency.coins' does not read as"));
}

} // namespace
