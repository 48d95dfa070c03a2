// The kit's popups over the store's purchase-platform stand-in: each popup is copied from
// a template of the kit's fixture content (Kit/Popups, every field set) under a canvas,
// with the network switched through the native simulator, a fake ad manager and a fake
// trusted clock. The catalogue sells currency packs, a remove-ads item, a starter pack
// and a weekly and a monthly subscription; the weekly one's store price reads "4,99 €"
// so that it differs from its tier price.
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Objects.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/common/BuildSettings.h"
#include "framework/events/EventAggregator.h"
#include "meta/kit/CurrencyPropose.h"
#include "meta/kit/SettingsPopup.h"
#include "meta/kit/Subscription.h"
#include "meta/kit/SubscriptionReward.h"
#include "platform/native/CheckServerTimeService.h"
#include "platform/native/NativeSimulation.h"
#include "tests/meta/store/StoreFixture.h"
#include "tests/support/AdvertisingManagerStub.h"

#include <memory>
#include <string>
#include <vector>

namespace KitPopups {

using Modules::General::IAdvertisingManager;
using Modules::General::IStoreManager;
using Modules::General::Services;

// Records every change of the subscription-offer flag.
struct FakeAds : Engine::Object, TestSupport::AdvertisingManagerStub {
    bool showing = false;
    std::vector<bool> sets;
    bool IsSubscriptionShowing() const override { return showing; }
    void SetIsSubscriptionShowing(bool value) override
    {
        showing = value;
        sets.push_back(value);
    }
};

// A trusted clock the test sets.
struct FakeClock : Engine::Object, ZunKit::IServerTimeChecker {
    Engine::DateTime now;
    Engine::DateTime CheckedDate() const override { return now; }
    Engine::DateTime RealUtcTime() const override { return now; }
};

class PopupTest : public StoreTest::Fixture {
protected:
    void Configure(Engine::RuntimeConfig& config) override { config.contentDir = BRIM_KIT_FIXTURES; }
    void SetUp() override
    {
        Fixture::SetUp();
        ResetKit();
        Engine::Application::OpenURL("");
        sim->SetAnswer(Engine::Sdk::PurchasingSim::ProductsAnswer, std::string(R"([
            {"id": "com.brimrock.game.iap.gems_small", "price": 0.99, "priceText": "$0.99", "currency": "USD"},
            {"id": "com.brimrock.game.iap.gems_big", "price": 4.99, "priceText": "$4.99", "currency": "USD"},
            {"id": "com.brimrock.game.iap.gems_mix", "price": 9.99, "priceText": "$9.99", "currency": "USD"},
            {"id": "com.brimrock.game.iap.coins", "price": 1.99, "priceText": "$1.99", "currency": "USD"},
            {"id": "com.brimrock.game.iap.starter", "price": 1.99, "priceText": "$1.99", "currency": "USD"},
            {"id": "com.brimrock.game.iap.NoAds", "price": 2.99, "priceText": "$2.99", "currency": "USD"},
            {"id": "com.brimrock.game.iap.vip", "price": 4.99, "priceText": "4,99 €", "currency": "EUR"},
            {"id": "com.brimrock.game.iap.vipMonth", "price": 9.99, "priceText": "9,99 €", "currency": "EUR"}])"));
        using Engine::Sdk::ProductType;
        using StoreTest::Entry;
        Catalogue({Entry("gems_small", ProductType::Consumable, 1), Entry("gems_big", ProductType::Consumable, 5),
                   Entry("gems_mix", ProductType::Consumable, 10), Entry("coins", ProductType::Consumable, 2),
                   Entry("starter", ProductType::NonConsumable, 2), Entry("NoAds", ProductType::NonConsumable, 3),
                   Entry("vip", ProductType::Subscription, 5, {}, Modules::InAppPurchase::SubscriptionType::Weekly),
                   Entry("vipMonth", ProductType::Subscription, 10, {}, Modules::InAppPurchase::SubscriptionType::Monthly)});
        canvas = Engine::GameObject::Create("Canvas");
        canvas->AddComponent<Engine::Canvas>();
    }
    void TearDown() override
    {
        ResetKit();
        Fixture::TearDown();
    }
    static void ResetKit()
    {
        Modules::Quillon::Subscriptions::SubscriptionManager::ResetInstanceForTests();
        Modules::Quillon::CurrencyPropose::CurrencyProposePopup::OnExit().DisconnectAll();
        Corvel::BuildSettings::SetCurrentForTests(std::nullopt);
    }

    // The store made and started, registered as the queue registers it; the platform has
    // not answered yet (its items show their tier prices).
    void PrepareStore()
    {
        store = std::make_shared<Modules::InAppPurchase::StoreManager>();
        store->SetReporterFactory([this](const auto&, const auto&, const auto&, const auto&) { return reporter; });
        ASSERT_EQ(store->Initialize(settings, std::make_shared<ZunKit::AdvertisingIdentifierService>(), nullptr, nullptr,
                                    nullptr),
                  "");
        Services::CreateServiceSingleton<IStoreManager, Modules::InAppPurchase::StoreManager>(store);
    }
    // The store started and answered by the platform.
    void LaunchStore()
    {
        PrepareStore();
        Engine::Runtime::Step();
        ASSERT_TRUE(store->IsInitialized());
    }
    std::shared_ptr<FakeAds> RegisterAds()
    {
        auto ads = std::make_shared<FakeAds>();
        Services::CreateServiceSingleton<IAdvertisingManager, FakeAds>(ads);
        return ads;
    }
    std::shared_ptr<FakeClock> RegisterClock(const Engine::DateTime& now)
    {
        auto clock = std::make_shared<FakeClock>();
        clock->now = now;
        Services::CreateServiceSingleton<ZunKit::IServerTimeChecker, FakeClock>(clock);
        return clock;
    }
    // The account already holds the weekly subscription, bought at `purchaseDate`.
    void OwnWeeklySince(const std::string& purchaseDate)
    {
        sim->SetAnswer(Engine::Sdk::PurchasingSim::OwnedAnswer,
                       R"([{"id": "com.brimrock.game.iap.vip", "purchaseDate": ")" + purchaseDate + R"("}])");
    }
    void OwnStarter()
    {
        sim->SetAnswer(Engine::Sdk::PurchasingSim::OwnedAnswer, std::string(R"([{"id": "com.brimrock.game.iap.starter"}])"));
    }
    static void Offline() { ZunKit::NativeScript::SetNetwork("none"); }
    static void Online() { ZunKit::NativeScript::SetNetwork("wifi"); }

    // A copy of the template's component under the canvas (templates are inactive).
    template <class T>
    T* Open(const std::string& path)
    {
        T* original = Engine::Resources::Load<T>(path);
        if (!original)
            for (const auto& entry : capture->Entries()) ADD_FAILURE() << path << ": " << entry.message;
        return original ? Engine::Instantiate(original, canvas->GetTransform()) : nullptr;
    }
    // The object at `path` below the popup's object.
    template <class T = Engine::GameObject>
    static T* Part(Engine::Component* popup, const std::string& path)
    {
        Engine::Transform* t = popup->GetTransform()->Find(path);
        EXPECT_NE(t, nullptr) << path;
        if (!t) return nullptr;
        if constexpr (std::is_same_v<T, Engine::GameObject>) return t->GetGameObject();
        else return t->GetGameObject()->GetComponent<T>();
    }
    static std::string TextOf(Engine::Component* popup, const std::string& path)
    {
        auto* text = Part<Engine::Text>(popup, path);
        return text ? text->text : "(none)";
    }
    static bool Shown(Engine::Component* popup, const std::string& path)
    {
        auto* go = Part(popup, path);
        return go && go->ActiveSelf();
    }
    static void Click(Engine::Component* popup, const std::string& path)
    {
        auto* button = Part<Engine::Button>(popup, path);
        ASSERT_NE(button, nullptr) << path;
        button->onClick.Invoke();
    }
    static bool Trigger(Engine::Component* popup, const char* name)
    {
        auto* animator = popup->GetGameObject()->GetComponent<Engine::Animator>();
        return animator && animator->GetBool(name);
    }

    Engine::GameObject* canvas = nullptr;
};

} // namespace KitPopups
