// The store's tests: a fresh engine, registry and simulated phone (reachability through
// the native simulator, the purchase service's stand-in), a small catalogue the stand-in
// sells, a recording reporter, and a log capture that fails any test whose log shows a
// receipt, a purchase token or a signature.
#pragma once

#include "engine/log/LogCapture.h"
#include "engine/sdk/Purchasing.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "meta/store/StoreManager.h"
#include "meta/store/StoreUtilities.h"
#include "platform/native/AdvertisingIdentifierService.h"
#include "tests/platform/native/NativeFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace StoreTest {

using namespace Modules::InAppPurchase;
using Engine::Sdk::AppStore;
using Engine::Sdk::ProductType;
using Engine::Sdk::PurchasingSim;

inline std::string AppProductId(const std::string& suffix) { return "com.brimrock.game.iap." + suffix; }

inline StoreItemSettings Entry(std::string id, ProductType type = ProductType::Consumable, int tier = 1,
                               std::vector<StoreIdInfo> ids = {}, SubscriptionType subscription = SubscriptionType::None)
{
    StoreItemSettings entry;
    entry.id = std::move(id);
    entry.itemType = type;
    entry.priceTier = tier;
    entry.storeSpecificIds = std::move(ids);
    entry.subscriptionType = subscription;
    return entry;
}

// What the store handed its reporter.
class RecordingReporter final : public IStoreReporter {
public:
    static constexpr const char* Payload = R"({"appsflyer_id":"af-1"})";
    std::string DeveloperPayload() override { return Payload; }
    Engine::Task<void> SendPurchaseCompleteEventAsync(std::shared_ptr<PurchaseItemResult> result) override
    {
        const auto item = result->StoreItem();
        reports.push_back((item ? item->Identifier() : std::string("(none)")) + " " + ToString(result->TransactionState()));
        return Engine::Task<void>::CompletedTask();
    }
    Engine::Task<void> SendSubscriptionOnStartEventAsync(Engine::CancellationToken) override
    {
        ++startReports;
        return Engine::Task<void>::CompletedTask();
    }
    std::vector<std::string> reports;
    int startReports = 0;
};

class Fixture : public BrimTest::NativeTest {
protected:
    void SetUp() override
    {
        NativeTest::SetUp();
        Reset();
        capture = std::make_unique<Engine::LogCapture>();
        // The catalogue of most tests, all of it sold by the store.
        sim->SetAnswer(PurchasingSim::ProductsAnswer, std::string(R"([
            {"id": "com.brimrock.game.iap.gems", "price": 0.99, "priceText": "$0.99", "title": "Gems",
             "description": "A pile of gems", "currency": "USD"},
            {"id": "com.brimrock.game.iap.noads", "price": 2.99, "priceText": "$2.99", "currency": "USD"},
            {"id": "com.brimrock.game.iap.vip", "price": 4.99, "priceText": "$4.99", "currency": "USD"},
            {"id": "com.brimrock.game.iap.closed", "available": false}])"));
    }
    void TearDown() override
    {
        for (const auto& entry : capture->Entries())
            for (const char* secret : {"simtoken.", "simsig.", "purchaseToken", "TransactionID", "\"signature\""})
                EXPECT_EQ(entry.message.find(secret), std::string::npos) << "logged: " << entry.message;
        capture.reset();
        store.reset();
        settings.reset();
        Reset();
        NativeTest::TearDown();
    }
    static void Reset()
    {
        Modules::General::Services::ResetForTests();
        Modules::General::InitializationQueue::ResetForTests();
        PurchasingSim::Reset();
        StoreUtilities::ResetForTests();
    }

    // The catalogue, registered as the queue registers it.
    void Catalogue(std::vector<StoreItemSettings> entries)
    {
        settings = std::make_shared<StoreSettings>();
        settings->storeItemsSettings = std::move(entries);
        Modules::General::Services::CreateServiceSingleton<IStoreSettings, StoreSettings>(settings);
    }
    void StandardCatalogue()
    {
        Catalogue({Entry("gems"), Entry("noads", ProductType::NonConsumable, 3),
                   Entry("vip", ProductType::Subscription, 5, {}, SubscriptionType::Weekly),
                   Entry("closed", ProductType::Consumable, 2)});
    }
    // Makes and starts the store over the catalogue, and lets the platform answer.
    std::string StartStore()
    {
        store = std::make_shared<StoreManager>();
        store->SetReporterFactory([this](const auto&, const auto&, const auto&, const auto&) { return reporter; });
        const std::string message =
            store->Initialize(settings, std::make_shared<ZunKit::AdvertisingIdentifierService>(), nullptr, nullptr, nullptr);
        Engine::Runtime::Step();
        return message;
    }
    // Buys through the store; the callback records the result and gives `answer`.
    void Buy(const std::string& identifier, bool answer = true)
    {
        store->PurchaseItem(identifier, [this, answer](const PurchaseItemResultPtr& result) {
            results.push_back(result);
            return answer;
        });
        Engine::Runtime::Step();
    }
    // The device's network changes as the phone reports it.
    void Network(std::int32_t status)
    {
        sim->ReportNetworkStatus(status);
        Settle();
        // The status is set on the next frame; what it starts answers on the one after.
        Engine::Runtime::Step();
        Engine::Runtime::Step();
    }
    // Frames until `seconds` of real time have passed.
    static void Wait(double seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 60.0) + 2; ++i) Engine::Runtime::Step();
    }
    static int Preference(const std::string& key) { return Corvel::CustomPlayerPrefs::GetInt(key, 0); }

    std::unique_ptr<Engine::LogCapture> capture;
    std::shared_ptr<StoreSettings> settings;
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    std::shared_ptr<StoreManager> store;
    std::vector<PurchaseItemResultPtr> results;
};

} // namespace StoreTest
