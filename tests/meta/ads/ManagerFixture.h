// What every test of a running ad manager starts from: the analytics facade and dispatcher,
// the native simulator online on wifi, no stored preferences, a fresh inactivity timer, and
// the manager's necessary info and test data; the manager goes first at the end.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/common/SingletonComponent.h"
#include "meta/ads/AdvertisingManager.h"
#include "meta/ads/InactivityTimer.h"
#include "platform/native/NativeSimulation.h"
#include "tests/meta/ads/AdsFixture.h"
#include "tests/modules/analytics/AnalyticsFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace AdsTest {

class ManagerFixture : public AnalyticsTest::Fixture {
public:
    void SetUp() override
    {
        AnalyticsTest::Fixture::SetUp();
        Corvel::AutoSingleton<Modules::Advertising::InactivityTimer>::ResetForTests();
        Engine::PlayerPrefs::DeleteAll();
        RegisterFacade();
        RegisterDispatcher();
        ZunKit::StartNativeSimulator();
        Network("wifi");
        info = std::make_shared<FakeInfo>();
        data = std::make_shared<Modules::Advertising::DefaultAdvertisingTestData>();
    }
    void TearDown() override
    {
        manager.reset();
        Corvel::AutoSingleton<Modules::Advertising::InactivityTimer>::ResetForTests();
        AnalyticsTest::Fixture::TearDown();
    }

    static void Network(const char* word)
    {
        ZunKit::NativeScript::SetNetwork(word);
        Engine::Runtime::Step();
    }

    std::shared_ptr<FakeInfo> info;
    std::shared_ptr<Modules::Advertising::DefaultAdvertisingTestData> data;
    std::shared_ptr<Modules::Advertising::AdvertisingManager> manager;
    std::vector<std::string> started;
};

} // namespace AdsTest
