// The kit's services started the way a game starts them: the initialization queue runs
// the tests' own configuration (Kit/Queue) over a small content folder of their own:
// two currencies, a database of six items (crown premium, cape in reference mode, shield
// with a flat icon), a pool of four lists ("armoury": sword, shield, boots; "hats":
// crown, helmet; "capes": cape; "retired": an inactive boots) with helmet opened from
// the first start. Frames are 0.125 s long.
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/common/AssetLink.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "framework/storage/DataState.h"
#include "meta/kit/ContentDatabase.h"
#include "meta/kit/CurrencyManager.h"
#include "meta/kit/RewardsPool.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace KitServices {

namespace Kit = Modules::Quillon;
using Kit::ContentDatabase::ContentItem;
using Kit::ContentDatabase::IContentDatabase;
using Kit::CurrencyManager::ICurrencyManager;
using Kit::RewardsPool::IRewardsPool;
using Kit::RewardsPool::RewardInfo;
using Kit::RewardsPool::RewardsPool;

// The store's answer on subscriptions, as the test sets it; it sells nothing.
class FakeStore : public Engine::Object, public Modules::General::IStoreManager {
public:
    bool subscribed = false;
    bool HasAnyActiveSubscription() const override { return subscribed; }

    Engine::Signal<const StoreItemPtr&>& ItemDataReceived() override { return itemDataReceived; }
    Engine::AnswerSignal<const PurchaseItemResultPtr&>& PurchaseComplete() override { return purchaseComplete; }
    Engine::Signal<const RestorePurchasesResultPtr&>& RestorePurchasesComplete() override { return restoreComplete; }
    void PurchaseItem(const StoreItemPtr&, PurchaseItemCallback) override {}
    void PurchaseItem(const std::string&, PurchaseItemCallback) override {}
    bool IsRestorePurchasesImplemented() const override { return false; }
    void RestorePurchases(RestorePurchasesCallback) override {}
    std::vector<StoreItemPtr> StoreItems() const override { return {}; }
    bool IsSandboxEnvironment() const override { return true; }
    StoreItemPtr GetStoreItem(const std::string&) override { return nullptr; }
    bool IsStoreItemPurchased(const StoreItemPtr&) const override { return false; }
    bool IsStoreItemPurchased(const std::string&) override { return false; }
    std::vector<StoreItemPtr> GetActiveSubscriptions() const override { return {}; }
    void ConfirmPendingPurchase(const PurchaseItemResultPtr&) override {}
    bool IsInitialized() const override { return true; }

private:
    Engine::Signal<const StoreItemPtr&> itemDataReceived;
    Engine::AnswerSignal<const PurchaseItemResultPtr&> purchaseComplete;
    Engine::Signal<const RestorePurchasesResultPtr&> restoreComplete;
};

class KitServicesTest : public BrimTest::EngineTest {
protected:
    static constexpr double kFrame = 0.125;

    void Configure(Engine::RuntimeConfig& config) override { config.contentDir = BRIM_KIT_FIXTURES; }
    void SetUp() override
    {
        EngineTest::SetUp();
        Reset();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Reset();
    }
    static void Reset()
    {
        Modules::General::Services::ResetForTests();
        Modules::General::InitializationQueue::ResetForTests();
        Corvel::DataStateService::ResetForTests();
        Corvel::GUIDMapper::ResetForTests();
    }

    // Runs the tests' queue; true when it completed.
    bool StartServices()
    {
        auto config = Engine::Resources::Load<Modules::General::InitializationQueueConfiguration>("Kit/Queue");
        if (!config) return false;
        auto& queue = Modules::General::InitializationQueue::Instance();
        queue.Apply(*config);
        return queue.IsComplete();
    }
    // The test's subscription switch, registered as the store.
    std::shared_ptr<FakeStore> RegisterStore()
    {
        auto store = std::make_shared<FakeStore>();
        Modules::General::Services::CreateServiceSingleton<Modules::General::IStoreManager, FakeStore>(store);
        return store;
    }

    std::shared_ptr<RewardsPool> Pool() const
    {
        return std::dynamic_pointer_cast<RewardsPool>(Modules::General::Services::GetService<IRewardsPool>());
    }
    std::shared_ptr<Kit::ContentDatabase::DefaultContentDatabase> Database() const
    {
        return std::dynamic_pointer_cast<Kit::ContentDatabase::DefaultContentDatabase>(
            Modules::General::Services::GetService<IContentDatabase>());
    }
    std::shared_ptr<ContentItem> Item(const std::string& id) const
    {
        return std::dynamic_pointer_cast<ContentItem>(Database()->Get(id));
    }
    std::shared_ptr<ICurrencyManager> Currencies() const
    {
        return Modules::General::Services::GetService<ICurrencyManager>();
    }
    // The text the preferences hold under a key.
    static std::string Stored(const std::string& key) { return Engine::PlayerPrefs::GetString(key); }

    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Engine::Runtime::Step(kFrame);
    }
};

} // namespace KitServices
