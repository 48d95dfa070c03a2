// The analytics back-ends over the phone's stand-ins: the native simulator on its own
// thread (as the Java bridge, reached through the platform's class facade), the recording
// SDK stand-ins, the platform's HTTP GET, empty build settings, and helpers that start a
// back-end and wait for what reaches the SDKs.
#pragma once

#include "engine/sdk/CrashReporter.h"
#include "engine/sdk/SdkCallRecord.h"
#include "framework/common/BuildInfo.h"
#include "framework/common/BuildSettings.h"
#include "modules/analytics/AnalyticsPlatform.h"
#include "platform/http/QueryGet.h"
#include "platform/native/ZuAndroidJavaSingletone.h"
#include "tests/modules/analytics/AnalyticsFixture.h"
#include "tests/platform/native/NativeFixture.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace AnalyticsTest {

struct ZuAppsFlyerClass {
    static constexpr std::string_view TypeName = "ZuAppsFlyer";
};

// One back-end start as it was reported.
struct StartReport {
    std::atomic<bool> reported{false};
    std::atomic<int> count{0};
    InitializationStatus status = InitializationStatus::None;
    std::thread::id thread;
};

class BackEndTest : public FixtureOn<BrimTest::NativeTest> {
protected:
    void SetUp() override
    {
        FixtureOn<BrimTest::NativeTest>::SetUp();
        Corvel::BuildSettings::SetCurrentForTests(Corvel::BuildSettings{});
        Modules::Analytics::AnalyticsPlatform::SetAppsFlyerNative(
            [](const std::string& method, const Engine::Sdk::JavaArgs& args) {
                return ZunKit::ZuAndroidJavaSingletone<ZuAppsFlyerClass>::CallStatic<Engine::Sdk::JavaValue>(method, args);
            });
        Modules::Analytics::AnalyticsPlatform::SetHttpGet(&Http::QueryGet::Send);
        Engine::Sdk::SdkCallRecord::Clear();
    }
    void TearDown() override
    {
        Modules::Analytics::AnalyticsPlatform::SetAppsFlyerNative({});
        Modules::Analytics::AnalyticsPlatform::SetHttpGet({});
        Corvel::BuildSettings::SetCurrentForTests(std::nullopt);
        Corvel::TargetSettings::SetStoreTargetSource(nullptr);
        FixtureOn<BrimTest::NativeTest>::TearDown();
    }

    // A fresh engine, simulator and SDK record (the managers' process-wide flags are
    // cleared by the runtime's shutdown).
    void Restart()
    {
        TearDown();
        SetUp();
    }
    // The simulator's native thread.
    std::thread::id NativeThread()
    {
        std::thread::id id;
        sim->RunOnNativeThread([&id] { id = std::this_thread::get_id(); });
        sim->WaitUntilIdle(5);
        return id;
    }

    // Steps frames (with short real pauses, so the pool and the native thread get on) until
    // the predicate holds; false after about `seconds` of real time.
    static bool WaitFor(const std::function<bool()>& done, double seconds = 5.0)
    {
        return BrimTest::StepUntil(done, static_cast<int>(seconds * 1000));
    }

    // Consent, then the start; the report is recorded.
    static void Start(Modules::General::IAnalyticsService& service, StartReport& report, bool consent = true)
    {
        service.OnServiceInitialized().Connect([&report](Modules::General::IInitializable*, InitializationStatus status) {
            report.status = status;
            report.thread = std::this_thread::get_id();
            ++report.count;
            report.reported = true;
        });
        service.SetUserConsent(consent);
        service.Initialize();
    }

    static std::vector<Engine::Sdk::SdkCall> SdkCalls(const std::string& sdk, const std::string& method = {})
    {
        return Engine::Sdk::SdkCallRecord::CallsOf(sdk, method);
    }
    // The record lines of one SDK without the "<sdk>." prefix.
    static std::vector<std::string> SdkLines(const std::string& sdk)
    {
        std::vector<std::string> lines;
        for (const auto& call : SdkCalls(sdk)) lines.push_back(call.Text().substr(sdk.size() + 1));
        return lines;
    }
public:
    // The record lines of the native AppsFlyer class without the class name.
    std::vector<std::string> NativeLines() const
    {
        static const std::string prefix = "com.zunkit.ZuAppsFlyer.ZuAppsFlyer.";
        std::vector<std::string> lines;
        for (const auto& line : sim->CallRecordLines())
            if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
        return lines;
    }

protected:
};

} // namespace AnalyticsTest
