// The three back-ends together: consent passed through as given, a start without consent,
// and the dispatcher's start of all three over the stand-ins with a purchase report
// afterwards, where no key or purchase data reaches the log or a printed record.
#include "engine/core/Application.h"
#include "engine/log/LogCapture.h"
#include "engine/sdk/AmplitudeSdk.h"
#include "engine/sdk/FirebaseSdk.h"
#include "modules/analytics/AmplitudeAnalyticsServiceImplementor.h"
#include "modules/analytics/AnalyticsManagerSettings.h"
#include "modules/analytics/AnalyticsProcessor.h"
#include "modules/analytics/AppsFlyerAnalyticsServiceImplementor.h"
#include "modules/analytics/FirebaseAnalyticsServiceImplementor.h"
#include "tests/modules/analytics/BackEndFixture.h"

using namespace AnalyticsTest;
using Engine::LogCapture;
using Engine::LogType;
using Engine::Sdk::AmplitudeSdk;
using Engine::Sdk::FirebaseSdk;
using Modules::AmplitudeAnalytics::AmplitudeAnalyticsServiceImplementor;
using Modules::AmplitudeAnalytics::AmplitudeSettings;
using Modules::Analytics::AnalyticsManager;
using Modules::Analytics::AnalyticsManagerSettings;
using Modules::Analytics::AnalyticsProcessor;
using Modules::AppsFlyer::AppsFlyerAnalyticsServiceImplementor;
using Modules::AppsFlyer::AppsFlyerSettings;
using Modules::AppsFlyer::PurchaseAnalyticsImplementor;
using Modules::AppsFlyer::ZuAppsFlyerSettings;
using Modules::Firebase::FirebaseAnalyticsServiceImplementor;
using Modules::Firebase::ZuFirebaseSettings;
using Modules::General::IAnalyticsService;
using Modules::General::InitializationQueue;
using Modules::General::Services;

namespace {

std::shared_ptr<ZuFirebaseSettings> FirebaseSettings()
{
    auto settings = std::make_shared<ZuFirebaseSettings>();
    settings->shouldSendGameAnalytics = true;
    return settings;
}

// The key is a parameter because its value matters to one test only: the dispatcher test passes a
// dummy here and expects the key from the build settings to reach the SDK instead.
std::shared_ptr<AmplitudeSettings> AmplitudeSettingsWith(std::string apiKey)
{
    auto settings = std::make_shared<AmplitudeSettings>();
    settings->shouldSendGameAnalytics = true;
    settings->apiKey = std::move(apiKey);
    return settings;
}

class BackEnds : public BackEndTest {};

} // namespace

TEST_F(BackEnds, ConsentIsPassedToEverySdkAsGiven)
{
    struct Case {
        const char* name;
        // A factory rather than an object, so that consent true and consent false are each tried
        // on a back-end without earlier state.
        std::function<std::shared_ptr<IAnalyticsService>()> make;
        std::string logTag;
        // What the SDK heard for consent true and for false.
        std::function<std::vector<std::string>(BackEnds&)> heard;
        std::vector<std::string> whenTrue, whenFalse;
    };
    // Amplitude's SDK takes an opt-out, the reverse of consent, so true arrives as
    // SetOptOut(false). The other two SDKs receive the value unchanged.
    const Case cases[] = {
        {"Firebase", [] { return std::make_shared<FirebaseAnalyticsServiceImplementor>(FirebaseSettings()); }, "[Firebase]",
         [](BackEnds&) { return SdkLines(FirebaseSdk::Name); }, {"SetAnalyticsCollectionEnabled(true)"},
         {"SetAnalyticsCollectionEnabled(false)"}},
        {"AppsFlyer", [] { return std::make_shared<AppsFlyerAnalyticsServiceImplementor>(AppsFlyerSettings("app", "key")); },
         "[AppsFlyer]", [](BackEnds& t) { return t.NativeLines(); }, {"ZuAppsFlyerSetUserConsent(true)"},
         {"ZuAppsFlyerSetUserConsent(false)"}},
        {"Amplitude", [] { return std::make_shared<AmplitudeAnalyticsServiceImplementor>(AmplitudeSettingsWith("k")); },
         "[Amplitude]", [](BackEnds&) { return SdkLines(AmplitudeSdk::Name); }, {"SetOptOut(false)"}, {"SetOptOut(true)"}},
    };
    for (const Case& c : cases)
        for (const bool consent : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (consent ? " true" : " false"));
            // Firebase and Amplitude calls are kept in this record and AppsFlyer calls in the
            // simulated native side. Both are cleared, because the comparison below is with the
            // complete list and a line from the previous round would break it.
            Engine::Sdk::SdkCallRecord::Clear();
            sim->ClearCalls();
            LogCapture capture;
            // Initialize has not been called on this object, so the test also requires that
            // consent reaches the SDK before the start.
            c.make()->SetUserConsent(consent);
            EXPECT_EQ(c.heard(*this), consent ? c.whenTrue : c.whenFalse);
            const std::string value = consent ? "True" : "False";
            std::vector<std::string> logs;
            for (const auto& entry : capture.Entries()) logs.push_back(entry.message);
            // Comparing the complete list fixes both the order and the number of messages: the
            // request first, then the confirmation, and nothing else in between or after.
            EXPECT_EQ(logs, (std::vector<std::string>{c.logTag + " Requested set user consent to " + value,
                                                      c.logTag + " Set user consent to " + value}));
        }
}

TEST_F(BackEnds, AStartWithoutConsentAsksTheApplicationToQuitAndStartsNothing)
{
    struct Case {
        const char* name;
        std::function<std::shared_ptr<IAnalyticsService>()> make;
    };
    const Case cases[] = {
        {"Firebase", [] { return std::make_shared<FirebaseAnalyticsServiceImplementor>(FirebaseSettings()); }},
        {"AppsFlyer", [] { return std::make_shared<AppsFlyerAnalyticsServiceImplementor>(AppsFlyerSettings("app", "key")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The quit request and the exit code are global to the process. Without a restart the
        // first case would leave them set and the second would pass without asking for anything.
        Restart();
        LogCapture capture;
        auto backEnd = c.make();
        StartReport report;
        // Connected before Initialize, so that a status reported from inside that call would be
        // noticed as well.
        backEnd->OnServiceInitialized().Connect([&report](auto*, InitializationStatus) { report.reported = true; });
        backEnd->Initialize();
        EXPECT_TRUE(capture.Contains(LogType::Error, "You should call SetUserConsent method before Initialize!"));
        EXPECT_TRUE(Engine::Application::QuitRequested());
        EXPECT_EQ(Engine::Application::ExitCode(), 1);
        // The process goes on: the frame loop ends at its own pace.
        Engine::Runtime::Step();
        // The checks below are for things that must not happen. They say something only once a
        // frame has run and the native side has nothing left to do, because a start could also be
        // carried out late.
        sim->WaitUntilIdle(5);
        EXPECT_FALSE(report.reported);
        EXPECT_TRUE(SdkCalls(FirebaseSdk::Name, "CheckAndFixDependenciesAsync").empty());
        EXPECT_TRUE(sim->CallsTo("ZuAppsFlyerInit").empty());
    }
}

TEST_F(BackEnds, TheDispatcherStartsAllThreeAndNoSecretReachesTheLogOrAPrintedRecord)
{
    // Every sensitive value in this test contains the same marker word, so one search per line is
    // enough to find any of them.
    Corvel::BuildSettings build;
    build.appsFlyerDevKey = "af-dev-SECRET";
    build.amplitudeApiKey = "amp-api-SECRET";
    Corvel::BuildSettings::SetCurrentForTests(build);
    // The callback is answered inside the call, so a start that needs the device identifier does
    // not have to wait for a real device.
    Modules::Analytics::AnalyticsPlatform::SetDeviceIdSource([](auto callback) { callback("device-5"); });
    LogCapture capture;

    // Registered before Apply, because the services started by the queue take the three back-ends
    // from this object.
    Services::CreateServiceSingleton<Modules::General::IAnalyticsManagerSettings, AnalyticsManagerSettings>(
        std::make_shared<AnalyticsManagerSettings>(std::vector<std::shared_ptr<IAnalyticsService>>{
            std::make_shared<AppsFlyerAnalyticsServiceImplementor>(ZuAppsFlyerSettings::GetAppsFlyerSettings(std::nullopt)),
            std::make_shared<FirebaseAnalyticsServiceImplementor>(FirebaseSettings()),
            std::make_shared<AmplitudeAnalyticsServiceImplementor>(AmplitudeSettingsWith("placeholder")),
        }));
    int completes = 0;
    std::vector<InitializationStatus> errors;
    InitializationQueue::Instance()
        .SetOnComplete([&] { ++completes; })
        .SetOnError([&](auto*, Engine::ObjectPtr, InitializationStatus s) { errors.push_back(s); })
        .AddService<PurchaseAnalyticsImplementor>()
        .AddService<AnalyticsManager>()
        .AddService<AnalyticsProcessor>()
        .Apply();
    // Waiting for either outcome ends the wait at the first error instead of at the time limit.
    // The next line then tells success from failure.
    ASSERT_TRUE(WaitFor([&] { return completes > 0 || !errors.empty(); }));
    EXPECT_TRUE(errors.empty());
    // The locator returns the general interface, while the list of back-ends belongs to the
    // concrete class. A different class would give null, and the assertion stops the test before
    // the pointer is used.
    auto processor = std::dynamic_pointer_cast<AnalyticsProcessor>(Services::AnalyticsProcessor());
    ASSERT_TRUE(processor);
    EXPECT_EQ(processor->AvailableAnalyticsServices().size(), 3u);

    // The tracker's first session reached every SDK.
    ASSERT_TRUE(WaitFor([&] {
        return !sim->CallsTo("ZuAppsFlyerLogRichEvent").empty() && !SdkCalls(FirebaseSdk::Name, "LogEvent").empty() &&
               !SdkCalls(AmplitudeSdk::Name, "LogEvent").empty();
    }));
    // Index 0 exists because the wait above required at least one call for each SDK. It also
    // demands that the session start is the first event, not merely one among several.
    EXPECT_EQ(std::get<std::string>(sim->CallsTo("ZuAppsFlyerLogRichEvent")[0].args[0]), "session_start");
    EXPECT_EQ(std::get<std::string>(SdkCalls(FirebaseSdk::Name, "LogEvent")[0].args[0]), "session_start");
    EXPECT_EQ(std::get<std::string>(SdkCalls(AmplitudeSdk::Name, "LogEvent")[0].args[0]), "session_start");
    // The test itself never calls SetUserConsent, so these lines show that the queued start gave
    // consent to each back-end.
    for (const auto& line : {"[AppsFlyer] Set user consent to True", "[Firebase] Set user consent to True",
                             "[Amplitude] Set user consent to True"})
        EXPECT_TRUE(capture.Contains(LogType::Log, line)) << line;

    auto purchases = Services::GetService<Modules::General::IPurchaseAnalytics>();
    ASSERT_TRUE(purchases) << "the queue registered the purchase-analytics provider";
    // Three arguments carry the marker: the token inside the receipt text, the signature and the
    // public key. Product, currency, price and order number do not, so they may appear in print.
    purchases->LogPurchase("gems_100", "USD", "0.99", "GPA.1", "{\"purchaseToken\":\"token-SECRET\"}", "signature-SECRET",
                           "public-key-SECRET");
    // The purchase may still be on its way to the native side. Scanning earlier could miss a line
    // that is written late.
    sim->WaitUntilIdle(5);

    // The capture was opened before the back-ends were created, so this search covers their
    // construction and start as well as the purchase. The next two loops search the printed call
    // records in the same way.
    for (const auto& entry : capture.Entries()) EXPECT_EQ(entry.message.find("SECRET"), std::string::npos) << entry.message;
    for (const auto& line : sim->CallRecordLines()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    for (const auto& line : Engine::Sdk::SdkCallRecord::Lines()) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    // The SDKs got them.
    EXPECT_EQ(std::get<std::string>(sim->CallsTo("ZuAppsFlyerInit")[0].args[0]), "af-dev-SECRET");
    // The recorded arguments keep the raw values even though the printed lines do not show them.
    // This proves that the searches above found nothing because of masking, not because the values
    // never arrived. It also shows the build settings' key winning over the dummy.
    EXPECT_EQ(std::get<std::string>(SdkCalls(AmplitudeSdk::Name, "Init")[0].args[0]), "amp-api-SECRET");
    EXPECT_EQ(std::get<std::string>(sim->CallsTo("ZuAppsFlyerLogPurchase")[0].args[1]), "signature-SECRET");
}
