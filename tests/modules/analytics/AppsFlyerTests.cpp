// The AppsFlyer back-end over the native simulator: the calls each operation makes of the
// native library, the start's result as the back-end reports it, the one start per
// process, the conversion data, and events leaving from pool threads.
#include "engine/log/LogCapture.h"
#include "engine/types/Exceptions.h"
#include "modules/analytics/AppsFlyerAnalyticsServiceImplementor.h"
#include "tests/modules/analytics/BackEndFixture.h"

#include <chrono>

using namespace AnalyticsTest;
using Corvel::AndroidTarget;
using Engine::LogCapture;
using Engine::LogType;
using Engine::Sdk::JavaValue;
using Modules::AppsFlyer::AppsFlyerAnalyticsServiceImplementor;
using Modules::AppsFlyer::AppsFlyerSettings;
using Modules::AppsFlyer::PurchaseAnalyticsImplementor;
using Modules::AppsFlyer::ZuAppsFlyerManager;

namespace {

// Tests that need a back-end with known settings. The identifier and key are passed in directly,
// so MakeBackEnd doesn't read the settings asset.
class AppsFlyer : public BackEndTest {
protected:
    std::shared_ptr<AppsFlyerAnalyticsServiceImplementor> MakeBackEnd()
    {
        return std::make_shared<AppsFlyerAnalyticsServiceImplementor>(AppsFlyerSettings("com.brimrock.game", "dev-key-1", false));
    }
    void UseTarget(AndroidTarget target)
    {
        // The source is kept and called after this function has returned, so the target is
        // captured by value. A reference would dangle.
        Corvel::TargetSettings::SetStoreTargetSource([target] { return target; });
    }
};

} // namespace

// Runs each operation alone against the simulator and compares the printed native calls. The
// unmasked arguments are kept aside and checked at the end.
TEST_F(AppsFlyer, EachOperationMakesItsNativeCall)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        // The calls in printed form and in the order made. Secret arguments appear as ***, so
        // these lines alone can't show that the right key was passed.
        std::vector<std::string> lines;
    };
    // The order of the rows matters: the checks after the loop take the start from index 0 and the
    // purchase from index 6. A row inserted before them shifts these numbers.
    const Case cases[] = {
        {"the start: key, device id, debug flag, the two callbacks",
         [] {
             ZuAppsFlyerManager::SetUserConsent(true);
             ZuAppsFlyerManager::Initialize(AppsFlyerSettings("app", "dev-key-1", false), "device-9");
         },
         {"ZuAppsFlyerSetUserConsent(true)",
          "ZuAppsFlyerInit(***, \"device-9\", false, proxy(com.zunkit.ZuActivity.IZunKitCallback), "
          "proxy(com.zunkit.ZuActivity.IZunKitCallback))"}},
        {"a rich event without parameters: 0 and two nulls", [] { ZuAppsFlyerManager::LogRichEvent("e", std::nullopt); },
         {"ZuAppsFlyerLogRichEvent(\"e\", 0, null, null)"}},
        {"a rich event with empty parameters", [] { ZuAppsFlyerManager::LogRichEvent("e", EventParameters{}); },
         {"ZuAppsFlyerLogRichEvent(\"e\", 0, [], [])"}},
        {"a rich event: names and values in order",
         [] { ZuAppsFlyerManager::LogRichEvent("e", EventParameters{{"b", "2"}, {"a", "1"}}); },
         {"ZuAppsFlyerLogRichEvent(\"e\", 2, [\"b\", \"a\"], [\"2\", \"1\"])"}},
        {"an event without a value", [] { ZuAppsFlyerManager::LogEvent("e", std::nullopt); },
         {"ZuAppsFlyerLogRichEvent(\"e\", 1, [\"af_param_1\"], [\"\"])"}},
        {"an event with a value", [] { ZuAppsFlyerManager::LogEvent("TEST", std::string("080")); },
         {"ZuAppsFlyerLogRichEvent(\"TEST\", 1, [\"af_param_1\"], [\"080\"])"}},
        {"a purchase on Google Play: key, signature and data masked",
         [] { ZuAppsFlyerManager::LogPurchase("gems", "USD", "0.99", "tx-1", "{\"orderId\":1}", "sig-1", "pk-1"); },
         {"ZuAppsFlyerLogPurchase(***, ***, ***, \"USD\", \"0.99\")"}},
        {"the user id and the campaign", [] {
             // The lambda checks the returned values itself, since the printed lines show only
             // that the calls were made.
             EXPECT_EQ(ZuAppsFlyerManager::ZuAppsFlyerGetAppsFlyerUID(), "1735689600123-8104953312749018462");
             EXPECT_EQ(ZuAppsFlyerManager::GetCampaignName(), "");
             ZuAppsFlyerManager::SetCustomerUserId("player-3");
         },
         {"ZuAppsFlyerGetUserID()", "ZuAppsFlyerGetCampaignName()", "ZuAppsFlyerSetCustomerUserId(\"player-3\")"}},
    };
    std::vector<std::vector<Engine::Sdk::NativeCall>> records;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the calls of the row before, so that the comparison below is with this row's calls
        // only.
        sim->ClearCalls();
        c.run();
        EXPECT_EQ(NativeLines(), c.lines);
        records.push_back(sim->Calls());
    }
    // The record keeps what the printed lines hide.
    ASSERT_EQ(records[0].size(), 2u);
    // Index 1 is the init call, because the consent call comes first.
    EXPECT_EQ(std::get<std::string>(records[0][1].args[0]), "dev-key-1");
    ASSERT_EQ(records[6].size(), 1u);
    const auto& purchase = records[6][0];
    // The native order differs from LogPurchase's: public key, signature and purchase data come
    // first, then currency and price. The product "gems" and the transaction "tx-1" aren't passed
    // on.
    EXPECT_EQ(purchase.args, (Engine::Sdk::JavaArgs{std::string("pk-1"), std::string("sig-1"), std::string("{\"orderId\":1}"),
                                                     std::string("USD"), std::string("0.99")}));
}

// Only Google Play uses the native purchase call with signature and key. Amazon and Huawei send an
// ordinary event with revenue and currency, and the remaining targets throw.
TEST_F(AppsFlyer, APurchaseFollowsTheStoreTarget)
{
    struct Case {
        AndroidTarget target;
        std::vector<std::string> lines;
        // Such a target must throw before it reaches the native library, which is why its list of
        // lines is empty.
        bool notImplemented;
    };
    const Case cases[] = {
        {AndroidTarget::GooglePlay, {"ZuAppsFlyerLogPurchase(***, ***, ***, \"EUR\", \"1.99\")"}, false},
        {AndroidTarget::Amazon, {"ZuAppsFlyerLogRichEvent(\"af_purchase\", 2, [\"af_revenue\", \"af_currency\"], [\"1.99\", \"EUR\"])"}, false},
        {AndroidTarget::Huawei, {"ZuAppsFlyerLogRichEvent(\"af_purchase\", 2, [\"af_revenue\", \"af_currency\"], [\"1.99\", \"EUR\"])"}, false},
        {AndroidTarget::Samsung, {}, true},
        {AndroidTarget::None, {}, true},
    };
    PurchaseAnalyticsImplementor provider;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.target));
        // The same provider serves all rows, so the target has to be looked up at each purchase
        // and not once when the provider is made.
        UseTarget(c.target);
        sim->ClearCalls();
        if (c.notImplemented) {
            EXPECT_THROW(provider.LogPurchase("gems", "EUR", "1.99", "tx", "{}", "sig", "pk"), Engine::NotImplementedException);
        } else {
            provider.LogPurchase("gems", "EUR", "1.99", "tx", "{}", "sig", "pk");
        }
        EXPECT_EQ(NativeLines(), c.lines);
    }
    EXPECT_EQ(provider.AnalyticsUserId(), "1735689600123-8104953312749018462");
    EXPECT_EQ(provider.AnalyticsAppId(), "com.brimrock.game") << "the settings asset's id";
}

// Only 1 is a success and 3 is a warning. 0 and 2 are failures, an unknown number such as 7 gives
// None, and so does an answer of the wrong type, which is also logged.
TEST_F(AppsFlyer, TheNativeStartResultIsMappedAndReportedFromTheNativeThread)
{
    struct Case {
        // What the simulated library passes to the start callback. The text "abc" stands for an
        // answer that isn't a number.
        JavaValue answer;
        InitializationStatus status;
        LogType logType;
        // Empty when the row expects no particular message. The number of errors is still checked.
        std::string log;
    };
    const Case cases[] = {
        {std::int32_t{0}, InitializationStatus::Failed, LogType::Error, "AppsFlyer initialization status None. Something went wrong."},
        {std::int32_t{1}, InitializationStatus::Success, LogType::Log, ""},
        {std::int32_t{2}, InitializationStatus::Failed, LogType::Error, "AppsFlyer initialization fail "},
        {std::int32_t{3}, InitializationStatus::Warning, LogType::Warning, "AppsFlyer initialization warning "},
        {std::int32_t{7}, InitializationStatus::None, LogType::Log, ""},
        {std::string("abc"), InitializationStatus::None, LogType::Warning, "reported with arguments (String, String)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Engine::Sdk::JavaValueText(c.answer));
        // The native start happens once per process, so without a restart every row after the
        // first would make no init call and wait in vain for its report.
        Restart();
        sim->SetAnswer("ZuAppsFlyerInit", c.answer);
        // Read after the restart and before the start, to compare with the thread on which the
        // report arrives.
        const std::thread::id native = NativeThread();
        LogCapture capture;
        auto backEnd = MakeBackEnd();
        backEnd->SetDeviceId("device-2");
        StartReport report;
        Start(*backEnd, report);
        ASSERT_TRUE(WaitFor([&] { return report.reported.load(); }));
        // Lets the native side finish first, so that a second report would already be counted when
        // the count is compared with 1.
        sim->WaitUntilIdle(5);
        EXPECT_EQ(report.status, c.status);
        EXPECT_EQ(report.count, 1);
        // The back-end reports directly from the native callback and doesn't move to the main
        // thread, so its listeners must be ready for that.
        EXPECT_EQ(report.thread, native);
        if (!c.log.empty()) {
            EXPECT_TRUE(capture.Contains(c.logType, c.log));
        }
        // Exactly one error for a failed start and none otherwise. A warning must not be
        // accompanied by an error.
        EXPECT_EQ(capture.Count(LogType::Error), c.logType == LogType::Error ? 1u : 0u);
    }
    // A start whose report never comes leaves the back-end silent (the dispatcher's time-out
    // takes over).
    Restart();
    sim->SetAnswer("ZuAppsFlyerInit", std::string("silent"));
    auto backEnd = MakeBackEnd();
    StartReport report;
    Start(*backEnd, report);
    sim->WaitUntilIdle(5);
    // One more frame after the native side is idle, so that a report queued for the main thread
    // would show up as well.
    Engine::Runtime::Step();
    EXPECT_FALSE(report.reported);
    EXPECT_EQ(sim->CallsTo("ZuAppsFlyerInit").size(), 1u);
}

TEST_F(AppsFlyer, TheSdkStartsOncePerProcess)
{
    auto backEnd = MakeBackEnd();
    StartReport report;
    Start(*backEnd, report);
    ASSERT_TRUE(WaitFor([&] { return report.reported.load(); }));
    EXPECT_TRUE(ZuAppsFlyerManager::IsInitializationStarted());

    // Neither another key and device nor absent settings bring a second native start. Both calls
    // return without an error.
    ZuAppsFlyerManager::Initialize(AppsFlyerSettings("app", "other-key"), "device-3");
    ZuAppsFlyerManager::Initialize(std::nullopt);
    sim->WaitUntilIdle(5);
    EXPECT_EQ(sim->CallsTo("ZuAppsFlyerInit").size(), 1u);
}

TEST_F(AppsFlyer, ConversionDataNamesTheCampaign)
{
    // Both are atomic because the handler runs on the native thread while the test reads them on
    // its own.
    std::atomic<int> received{0};
    std::atomic<bool> onNative{false};
    // Connected before the start, because the first conversion data can arrive as soon as the
    // library is initialized. The flag is written before the counter, so once the wait below sees
    // a count above zero, the flag is already set.
    const auto token = ZuAppsFlyerManager::OnConversionDataReceived().Connect([&] {
        onNative = sim->IsNativeThread();
        ++received;
    });
    auto backEnd = MakeBackEnd();
    StartReport report;
    Start(*backEnd, report);
    ASSERT_TRUE(WaitFor([&] { return received > 0; }));
    EXPECT_EQ(ZuAppsFlyerManager::CampaignName(), "CommonxPromo") << "empty data: the default campaign";
    // Must be checked before the direct calls below: they run the handler on the test's thread and
    // set the flag to false.
    EXPECT_TRUE(onNative);

    // Argument 4 is the second of the two callbacks, after the key, the device id, the debug flag
    // and the start callback.
    const auto conversion = std::get<Engine::Sdk::JavaProxyPtr>(sim->CallsTo("ZuAppsFlyerInit")[0].args[4]);
    conversion->Invoke("OnCallback", {std::string("summer_sale")});
    EXPECT_EQ(ZuAppsFlyerManager::CampaignName(), "summer_sale");
    // An empty variant is how a Java null is passed here.
    conversion->Invoke("OnCallback", {std::monostate{}});
    EXPECT_EQ(ZuAppsFlyerManager::CampaignName(), "CommonxPromo") << "a null text is empty too";
    // One from the start and two from the direct calls, so the signal is also raised when the data
    // is empty.
    EXPECT_EQ(received, 3);
    // The signal is static and the handler refers to locals of this test.
    ZuAppsFlyerManager::OnConversionDataReceived().Disconnect(token);
}

TEST_F(AppsFlyer, EventsLeaveFromAttachedPoolThreadsWithACopyOfTheirParameters)
{
    auto backEnd = MakeBackEnd();
    StartReport report;
    Start(*backEnd, report);
    ASSERT_TRUE(WaitFor([&] { return report.reported.load(); }));
    backEnd->SetUserProperty("ignored", "by AppsFlyer");
    sim->ClearCalls();
    // The start may have attached threads already, so only the growth from here on counts.
    const int attachedBefore = sim->AttachCount();
    {
        std::optional<EventParameters> parameters = EventParameters{{"level", "3"}};
        // The event is sent later from a pool thread, so the back-end needs its own copy. With a
        // reference, the value "changed" or a destroyed map could reach the native call.
        backEnd->SendEvent("level_start", parameters);
        // The caller may change its map at once.
        parameters->Set("level", "changed");
        parameters.reset();
    }
    ASSERT_TRUE(WaitFor([&] { return !sim->CallsTo("ZuAppsFlyerLogRichEvent").empty(); }));
    EXPECT_EQ(NativeLines(), std::vector<std::string>{"ZuAppsFlyerLogRichEvent(\"level_start\", 1, [\"level\"], [\"3\"])"});
    // Each attached thread must be detached again. The detaching follows the native call, so the
    // test has to wait for it too.
    ASSERT_TRUE(WaitFor([&] { return sim->DetachCount() == sim->AttachCount(); }));
    EXPECT_GT(sim->AttachCount(), attachedBefore) << "the pool thread was attached for the call";
}

namespace {

// A content folder without the module's settings asset.
class AppsFlyerWithoutSettings : public BackEndTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        // A fresh, empty folder takes the place of the normal content, so the lookup of the asset
        // finds nothing.
        config.contentDir = BrimTest::FreshDataDir("no-settings-content");
        std::filesystem::create_directories(config.contentDir);
        // The settings are cached once loaded. An instance left by an earlier test would hide the
        // missing asset.
        Modules::AppsFlyer::ZuAppsFlyerSettings::ResetInstanceForTests();
    }
    void TearDown() override
    {
        BackEndTest::TearDown();
        // Drops the instance made without the asset, so that later tests load the real settings
        // again.
        Modules::AppsFlyer::ZuAppsFlyerSettings::ResetInstanceForTests();
    }
};

} // namespace

TEST_F(AppsFlyerWithoutSettings, AMissingAssetIsAWarningAndTheStartGoesOnWithEmptyIds)
{
    LogCapture capture;
    // Without explicit settings the values come from the asset. As it is missing, both identifiers
    // are empty and the call warns but doesn't throw.
    const AppsFlyerSettings settings = Modules::AppsFlyer::ZuAppsFlyerSettings::GetAppsFlyerSettings(std::nullopt);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "No instance of ZuAppsFlyerSettings found, using default values"));
    EXPECT_EQ(settings.ApplicationIdentifier(), "");
    EXPECT_EQ(settings.DeveloperKey(), "");
    EXPECT_EQ(PurchaseAnalyticsImplementor().AnalyticsAppId(), "");

    auto backEnd = std::make_shared<AppsFlyerAnalyticsServiceImplementor>(settings);
    backEnd->SetDeviceId("device-6");
    StartReport report;
    Start(*backEnd, report);
    ASSERT_TRUE(WaitFor([&] { return report.reported.load(); }));
    EXPECT_EQ(report.status, InitializationStatus::Success);
    ASSERT_EQ(sim->CallsTo("ZuAppsFlyerInit").size(), 1u);
    // The empty key goes to the library as it is: the start isn't skipped, and the simulator
    // answers it with success.
    EXPECT_EQ(std::get<std::string>(sim->CallsTo("ZuAppsFlyerInit")[0].args[0]), "");
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
}
