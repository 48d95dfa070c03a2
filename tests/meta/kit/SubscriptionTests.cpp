// The subscription offer: what opening and closing it tells the ad manager and the event
// bus, its prices before and after the store's data, buying (offline, bought, refused),
// restoring, the makers' pages, the four-screen steps, and a host without callbacks.
#include "PopupFixture.h"

#include "engine/core/Application.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace KitPopups;
using namespace Modules::Quillon::Subscriptions;
using Engine::Sdk::PurchasingSim;
using Modules::InAppPurchase::PurchaseItemResultCode;
using Result = SubscriptionResultTypes;

namespace {

// The price occurs once in this text, so the price test can build the version with the store's
// price by replacing that single place.
const std::string kLegalAtTierPrice =
    "Weekly Premium automatically renews for $4.99 per week after the 3-day free trial. Payment will be charged to your "
    "Google account at the end of the trial period of purchase. The subscription automatically renews unless auto-renew "
    "is turned off at least 24 hours before the end of the current period. Your account will be charged for renewal "
    "within 24 hours prior to the end of the current period. You can manage and turn off auto-renewal of the "
    "subscription by going to your account settings on the Google Play after purchase. Any unused portion of a free "
    "trial period will be forfeited when the user purchases a subscription to that publication, where applicable.";

// The host's callbacks append to vectors instead of setting flags, so a test that compares a whole
// vector checks the number and the order of the calls, and also that no unexpected one came.
class SubscriptionTest : public PopupTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the canvas it provides is the parent of the
        // confirmation root made below.
        PopupTest::SetUp();
        ads = RegisterAds();
        // The handler captures this fixture, so the token is kept for TearDown to unsubscribe
        // with.
        visibility = Corvel::Ioc::EventDispatcher::Subscribe<OnSubscriptionPopupVisibilityChange>(
            std::function<void(const OnSubscriptionPopupVisibilityChange&)>(
                [this](const OnSubscriptionPopupVisibilityChange& e) { events.push_back(e.isOn); }));
        host = std::make_shared<SubscriptionSettings>();
        host->onResultType = [this](Result r) { results.push_back(r); };
        host->closeCallback = [this](SubscriptionPopupResult r) { closes.push_back(r); };
        host->onPurchaseComplete = [this](const PurchaseItemResultPtr& r) {
            purchases.push_back(r);
            // Returning true finishes the purchase with the store. Without such an answer it stays
            // among the unconfirmed purchases, as the last test of this fixture shows.
            return true;
        };
        confirmationRoot = Engine::GameObject::CreateWithTransform<Engine::RectTransform>("Confirmations", canvas->GetTransform());
        // Confirmations are created under this root, which gives Confirmations() one place to
        // search.
        host->subscriptionPurchasedRoot = confirmationRoot->GetTransform();
        gold = std::make_shared<Engine::Sprite>();
        silver = std::make_shared<Engine::Sprite>();
        // Each call builds a new settings object, but the sprites are shared with the fixture, so
        // a test can compare them by pointer.
        host->getPopupSubscriptionPurchasedSettings = [this] {
            auto s = std::make_shared<SubscriptionPurchasedSettings>();
            s->prizeIcons = std::vector<std::shared_ptr<Engine::Sprite>>{gold, silver};
            s->dailyRewardDescription = "50 gems every day";
            s->onPopupClose = [this](Engine::GameObject* popup) { closedConfirmations.push_back(popup); };
            return s;
        };
    }
    void TearDown() override
    {
        // Unsubscribing comes before the base tear-down. A handler left on the bus would write
        // into a destroyed fixture at the next visibility event.
        Corvel::Ioc::EventDispatcher::Unsubscribe(visibility);
        PopupTest::TearDown();
    }
    // The host is handed over before the activation, so the handlers that run on opening already
    // find its callbacks. Tests that must change the offer before it is initialised call Open
    // themselves.
    template <class T = Subscription>
    T* OpenOffer(const std::string& path = "Kit/Popups/Subscription")
    {
        auto* offer = Open<T>(path);
        offer->Initialize(host);
        offer->GetGameObject()->SetActive(true);
        return offer;
    }
    // The argument true takes in inactive objects as well, so a confirmation that was made but not
    // shown is still counted.
    std::vector<SubscriptionPurchased*> Confirmations() const
    {
        return confirmationRoot->GetComponentsInChildren<SubscriptionPurchased>(true);
    }

    std::shared_ptr<FakeAds> ads;
    Corvel::Ioc::SubscriptionToken visibility;
    std::vector<bool> events;
    std::shared_ptr<SubscriptionSettings> host;
    std::vector<Result> results;
    std::vector<SubscriptionPopupResult> closes;
    std::vector<PurchaseItemResultPtr> purchases;
    std::vector<Engine::GameObject*> closedConfirmations;
    Engine::GameObject* confirmationRoot = nullptr;
    std::shared_ptr<Engine::Sprite> gold, silver;
};

} // namespace

TEST_F(SubscriptionTest, OpeningAndClosingTellTheAdManagerAndTheEventBus)
{
    LaunchStore();
    auto* offer = OpenOffer();
    EXPECT_TRUE(ads->showing);
    EXPECT_EQ(events, std::vector<bool>{true});
    // One listener each, since a second one would make a single click act twice. The listeners
    // come with the activation and go with the deactivation, so reopening does not pile them up.
    EXPECT_EQ(Part<Engine::Button>(offer, "Weekly")->onClick.ListenerCount(), 1u);
    EXPECT_EQ(Part<Engine::Button>(offer, "Close")->onClick.ListenerCount(), 1u);
    EXPECT_EQ(store->ItemDataReceived().Count(), 1u);

    offer->GetGameObject()->SetActive(false);
    // The whole history is compared: the ad manager is told once on opening and once on closing,
    // with no repeats.
    EXPECT_EQ(ads->sets, (std::vector<bool>{true, false}));
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
    for (const char* button : {"Weekly", "Monthly", "Close", "Restore", "Privacy", "Terms"})
        EXPECT_EQ(Part<Engine::Button>(offer, button)->onClick.ListenerCount(), 0u) << button;
    // The offer also leaves the store's event, so prices arriving later do not reach a closed
    // offer.
    EXPECT_EQ(store->ItemDataReceived().Count(), 0u);

    // Without an ad manager the offer still opens.
    Services::ResetForTests();
    // The same offer is activated a second time, now with an empty registry. The event bus does
    // not depend on the registry, so the visibility event still goes out.
    offer->GetGameObject()->SetActive(true);
    EXPECT_EQ(events, (std::vector<bool>{true, false, true}));
}

TEST_F(SubscriptionTest, PricesShowTheTierPriceUntilTheStoreDeliversItsOwn)
{
    PrepareStore();  // the platform has not answered
    auto* offer = OpenOffer();
    EXPECT_EQ(TextOf(offer, "Weekly/Price"), "$4.99");
    EXPECT_EQ(TextOf(offer, "Weekly/Trial"), "Subscribe for $4.99 / week");
    EXPECT_EQ(TextOf(offer, "Monthly/Price"), "$9.99");
    EXPECT_EQ(TextOf(offer, "Description"), kLegalAtTierPrice) << "only the weekly entry writes the legal text";
    EXPECT_EQ(TextOf(offer, "Yearly/Price"), "") << "no yearly item in the catalogue";
    // An entry without a store item gets no click handler, so its button cannot start a purchase
    // of nothing.
    EXPECT_EQ(Part<Engine::Button>(offer, "Yearly")->onClick.ListenerCount(), 0u);

    // One step delivers the platform's answer. The offer is neither closed nor initialised again,
    // so it has to rewrite its texts when the store announces the item data.
    Engine::Runtime::Step();
    EXPECT_EQ(TextOf(offer, "Weekly/Price"), "4,99 €");
    EXPECT_EQ(TextOf(offer, "Weekly/Trial"), "Subscribe for 4,99 € / week");
    EXPECT_EQ(TextOf(offer, "Monthly/Price"), "9,99 €");
    std::string legal = kLegalAtTierPrice;
    // The 5 is the length of "$4.99". The new price may be longer in bytes, which replace allows
    // for.
    legal.replace(legal.find("$4.99"), 5, "4,99 €");
    EXPECT_EQ(TextOf(offer, "Description"), legal);
}

TEST_F(SubscriptionTest, TwoEntriesOfOneKindBothGetTheFirstMatchingItem)
{
    LaunchStore();
    auto* offer = Open<Subscription>("Kit/Popups/Subscription");
    // The list holds weekly, monthly and yearly in that order, so the copy of the weekly entry
    // lands at index 3. It has to be added before Initialize and the activation, when items are
    // matched to entries.
    offer->subscriptionButtonSettings.push_back(offer->subscriptionButtonSettings[0]);
    // The copy would otherwise share the weekly button. Clearing it also shows that an entry
    // without a button still gets its item.
    offer->subscriptionButtonSettings.back().subscriptionButton = nullptr;
    offer->Initialize(host);
    offer->GetGameObject()->SetActive(true);
    const auto& entries = offer->subscriptionButtonSettings;
    ASSERT_TRUE(entries[0].storeItem);
    EXPECT_EQ(entries[0].storeItem->Identifier(), "vip");
    // The pointers are compared, so both entries must hold the very same item: a match does not
    // use the item up for later entries.
    EXPECT_EQ(entries[3].storeItem, entries[0].storeItem);
    EXPECT_EQ(entries[1].storeItem->Identifier(), "vipMonth");
    EXPECT_FALSE(entries[2].storeItem);
}

TEST_F(SubscriptionTest, BuyingOfflineReportsNoInternetAndAsksNothing)
{
    LaunchStore();
    auto* offer = OpenOffer();
    Offline();
    Click(offer, "Weekly");
    // The step gives a request made by mistake time to reach the store, so the empty record below
    // means something.
    Engine::Runtime::Step();
    Online();
    EXPECT_EQ(results, std::vector<Result>{Result::NoInternet});
    EXPECT_FALSE(Shown(offer, "Loading"));
    const auto record = PurchasingSim::Record();
    // Comparing rfind from position 0 with 0 tests for a prefix. It catches a purchase request
    // whatever product id follows the word.
    EXPECT_TRUE(std::none_of(record.begin(), record.end(), [](const std::string& r) { return r.rfind("purchase", 0) == 0; }));
}

TEST_F(SubscriptionTest, ABoughtItemClosesWithPurchasedAndShowsTheConfirmation)
{
    LaunchStore();
    auto* offer = OpenOffer();
    // A silent reply holds the purchase open, which makes the loading state visible before the
    // answer is delivered by hand.
    PurchasingSim::ScriptPurchase({PurchasingSim::Reply::Silent});
    Click(offer, "Weekly");
    Engine::Runtime::Step();
    EXPECT_TRUE(Shown(offer, "Loading")) << "while the store works";
    // ASSERT, because without a held purchase none of the checks below could hold.
    ASSERT_TRUE(PurchasingSim::DeliverHeldPurchase());
    Engine::Runtime::Step();

    EXPECT_FALSE(Shown(offer, "Loading"));
    EXPECT_EQ(closes, std::vector<SubscriptionPopupResult>{SubscriptionPopupResult::SubscriptionPurchased});
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0]->ResultCode(), PurchaseItemResultCode::Ok);
    EXPECT_TRUE(PurchasingSim::UnconfirmedPurchases().empty()) << "the host's true finished it";
    EXPECT_TRUE(offer->GetGameObject()->ActiveSelf()) << "the offer does not hide itself";
    EXPECT_FALSE(Trigger(offer, "hide"));

    const auto confirmations = Confirmations();
    ASSERT_EQ(confirmations.size(), 1u);
    SubscriptionPurchased* confirmation = confirmations[0];
    EXPECT_TRUE(Trigger(confirmation, "show"));
    EXPECT_EQ(TextOf(confirmation, "Daily"), "50 gems every day");
    const auto prizes = Part(confirmation, "Prizes")->GetComponentsInChildren<SubscriptionPrizeItem>(true);
    ASSERT_EQ(prizes.size(), 2u);
    // The prize items follow the order of prizeIcons, and each shows the host's own sprite object.
    EXPECT_EQ(prizes[0]->icon->sprite, gold);
    EXPECT_EQ(prizes[1]->icon->sprite, silver);

    Click(confirmation, "Ok");
    // The host gets the confirmation's object along with the call, so it can remove the popup
    // itself once the hide animation is over.
    EXPECT_EQ(closedConfirmations, std::vector<Engine::GameObject*>{confirmation->GetGameObject()});
    EXPECT_TRUE(Trigger(confirmation, "hide"));
    EXPECT_TRUE(confirmation->GetGameObject()->ActiveSelf()) << "the confirmation never destroys itself";
}

TEST_F(SubscriptionTest, AnUnavailableItemEndsTheLoadingWithTheFailure)
{
    // The answer has to be set before the store is launched, as that is when the product list is
    // asked for.
    sim->SetAnswer(PurchasingSim::ProductsAnswer,
                   std::string(R"([{"id": "com.brimrock.game.iap.vip", "available": false, "priceText": "4,99 €"}])"));
    LaunchStore();
    auto* offer = OpenOffer();
    Click(offer, "Weekly");
    Engine::Runtime::Step();
    EXPECT_FALSE(Shown(offer, "Loading"));
    // The host hears of a failed purchase through the same callback as of a good one, so it has to
    // look at the result code. Its return value of true does not turn the failure into a closing
    // offer.
    ASSERT_EQ(purchases.size(), 1u);
    EXPECT_EQ(purchases[0]->ResultCode(), PurchaseItemResultCode::Failed);
    EXPECT_TRUE(closes.empty());
    EXPECT_TRUE(Confirmations().empty());
}

TEST_F(SubscriptionTest, RestoringClosesOnlyWhenASubscriptionCameBack)
{
    struct Case {
        const char* name;
        bool owned;
        PurchasingSim::Reply reply;
        // The result alone does not say whether anything came back: with nothing to restore it is
        // the same success as with a subscription. Whether the offer closes is what separates the
        // two.
        Result result;
        bool closed;
    };
    const Case cases[] = {
        {"a subscription restored", true, PurchasingSim::Reply::Answer, Result::PurchasesRestoredSuccessfully, true},
        {"nothing to restore", false, PurchasingSim::Reply::Answer, Result::PurchasesRestoredSuccessfully, false},
        {"the store fails", true, PurchasingSim::Reply::Fail, Result::CannotConnectToApplicationStore, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Services::ResetForTests();
        PurchasingSim::Reset();
        // The reset has dropped the ad manager, so a new one is registered, and the records are
        // emptied because all rounds share one fixture.
        ads = RegisterAds();
        results.clear();
        closes.clear();
        // The empty list is set outright, so the platform answers that nothing is owned. In the
        // failing case the subscription is owned, which shows that it is the reply that keeps the
        // offer open.
        if (c.owned) OwnWeeklySince("2024-05-01T10:00:00Z");
        else sim->SetAnswer(PurchasingSim::OwnedAnswer, std::string("[]"));
        LaunchStore();
        PurchasingSim::ScriptRestore(c.reply);
        auto* offer = OpenOffer();
        Click(offer, "Restore");
        // The loading view appears within the click itself, before the frame in which the store
        // answers.
        EXPECT_TRUE(Shown(offer, "Loading"));
        Engine::Runtime::Step();
        EXPECT_FALSE(Shown(offer, "Loading"));
        EXPECT_EQ(results, std::vector<Result>{c.result});
        EXPECT_EQ(closes.size(), c.closed ? 1u : 0u);
        if (c.closed) {
            EXPECT_EQ(closes[0], SubscriptionPopupResult::SubscriptionRestored);
        }
        // After a restore the offer starts its own hide animation, unlike after a purchase, where
        // it leaves that to the host.
        EXPECT_EQ(Trigger(offer, "hide"), c.closed);
    }
}

TEST_F(SubscriptionTest, RestoringWithoutNetworkOrStoreAsksNothing)
{
    // The offer opens before there is a store. Each of the two clicks then lacks exactly one
    // thing, first the store and then the network, so each result can be traced to its cause.
    auto* offer = OpenOffer();
    Click(offer, "Restore");
    LaunchStore();
    Offline();
    Click(offer, "Restore");
    Online();
    EXPECT_EQ(results, (std::vector<Result>{Result::CannotConnectToApplicationStore, Result::NoInternet}));
    EXPECT_FALSE(Shown(offer, "Loading"));
    const auto record = PurchasingSim::Record();
    EXPECT_EQ(std::count(record.begin(), record.end(), "restore"), 0);
}

TEST_F(SubscriptionTest, PrivacyAndTermsOpenTheMakersPages)
{
    LaunchStore();
    auto* offer = OpenOffer();
    Click(offer, "Privacy");
    EXPECT_EQ(Engine::Application::LastOpenedURL(), "");
    EXPECT_TRUE(capture->Contains(Engine::LogType::Warning, "names no makers' web site"));

    Corvel::BuildSettings site;
    site.makersWebsite = "https://makers.example/";
    Corvel::BuildSettings::SetCurrentForTests(site);
    Click(offer, "Privacy");
    // The page name is appended to the site's address, which already ends in a slash, so the slash
    // must not be doubled.
    EXPECT_EQ(Engine::Application::LastOpenedURL(), "https://makers.example/privacy-policy/");
    Click(offer, "Terms");
    EXPECT_EQ(Engine::Application::LastOpenedURL(), "https://makers.example/terms-of-use/");
    EXPECT_TRUE(results.empty());

    Offline();
    // This clears the last opened address. Otherwise the page opened before would still stand
    // there, and the check below could not show that the offline clicks opened nothing.
    Engine::Application::OpenURL("");
    Click(offer, "Privacy");
    Click(offer, "Terms");
    Online();
    EXPECT_EQ(Engine::Application::LastOpenedURL(), "");
    EXPECT_EQ(results, (std::vector<Result>{Result::NoInternet, Result::NoInternet}));
}

TEST_F(SubscriptionTest, TheFourScreenOfferStepsThroughItsIntroduction)
{
    LaunchStore();
    auto* offer = Open<Subscription4Screen>("Kit/Popups/Subscription4Screen");
    // Here the activation comes before Initialize, the reverse of OpenOffer. The first step and
    // the prices have to come out right in this order too.
    offer->GetGameObject()->SetActive(true);
    offer->Initialize(host);
    EXPECT_TRUE(Trigger(offer, "Step1"));
    EXPECT_FALSE(Trigger(offer, "Step2"));
    Click(offer, "Screen1");
    EXPECT_TRUE(Trigger(offer, "Step2"));
    Click(offer, "Screen2");
    EXPECT_TRUE(Trigger(offer, "Step3"));
    // Each screen's click moves one step on, so the next trigger must not be set before its own
    // screen is clicked.
    EXPECT_FALSE(Trigger(offer, "Step4"));
    Click(offer, "Screen3");
    EXPECT_TRUE(Trigger(offer, "Step4"));
    EXPECT_TRUE(ads->showing) << "the base offer's activation runs too";
    EXPECT_EQ(TextOf(offer, "Weekly/Price"), "4,99 €");

    offer->GetGameObject()->SetActive(false);
    // Closing has to remove the listeners of the screens as well as run the base offer's closing,
    // which the next check sees through the ad manager.
    EXPECT_EQ(Part<Engine::Button>(offer, "Screen1")->onClick.ListenerCount(), 0u);
    EXPECT_FALSE(ads->showing);
}

TEST_F(SubscriptionTest, CallbacksTheHostLeftUnsetAreSkippedAndThePurchaseStaysPending)
{
    LaunchStore();
    auto* offer = Open<Subscription>("Kit/Popups/Subscription");
    // These settings are empty: no callback, no parent for the confirmation and no source for its
    // contents.
    offer->Initialize(std::make_shared<SubscriptionSettings>());
    offer->GetGameObject()->SetActive(true);
    // Closing just sets the hide trigger and leaves the offer active, so the weekly button can
    // still be clicked afterwards.
    Click(offer, "Close");
    EXPECT_TRUE(Trigger(offer, "hide"));
    Click(offer, "Weekly");
    Engine::Runtime::Step();
    EXPECT_TRUE(capture->Contains(Engine::LogType::Warning, "No CloseCallback is set; SubscriptionClosed is not reported"));
    EXPECT_TRUE(capture->Contains(Engine::LogType::Warning, "No CloseCallback is set; SubscriptionPurchased is not reported"));
    EXPECT_TRUE(capture->Contains(Engine::LogType::Warning, "No OnPurchaseComplete callback is set"));
    // Without a callback nobody has said that the goods were handed over, so the purchase is not
    // confirmed to the store. The loading view has to end all the same.
    EXPECT_EQ(PurchasingSim::UnconfirmedPurchases(), std::vector<std::string>{"com.brimrock.game.iap.vip"});
    EXPECT_FALSE(Shown(offer, "Loading"));
    EXPECT_EQ(Confirmations().size(), 0u) << "the confirmation is made at the scene's root without a given parent";
}
