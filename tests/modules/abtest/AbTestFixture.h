// An engine with a fresh registry and data state, the A/B module plugged into the platform
// bridge (as the game's start-up does), the phone's native side, and a scripted peer that
// serves the manifest at "/v2/android/brimrock.json".
#pragma once

#include "devtools/peers/ScriptedPeer.h"
#include "engine/log/LogCapture.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "framework/storage/DataState.h"
#include "game/flow/AbTestBridge.h"
#include "game/flow/AbTestRecords.h"
#include "modules/abtest/AbTestPlatform.h"
#include "modules/abtest/AbTestService.h"
#include "platform/native/NativeSimulation.h"
#include "engine/core/Time.h"
#include "tests/support/EngineFixture.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace AbTest {

using Modules::General::EventParameters;

// Joins the /v2 that RunStart puts in the endpoint with the project name brimrock it passes to the
// settings; a change to either has to be made here too.
inline constexpr const char* ManifestPath = "/v2/android/brimrock.json";

// "name(a=1, b=2)", "name(null)" for absent parameters.
inline std::string Describe(const std::string& name, const std::optional<EventParameters>& parameters)
{
    // Absent parameters give name(null) and an empty set gives name(), so a test can tell them
    // apart.
    if (!parameters) return name + "(null)";
    std::string text = name + "(";
    bool first = true;
    for (const auto& [key, value] : *parameters) {
        text += (first ? "" : ", ") + key + "=" + value;
        first = false;
    }
    return text + ")";
}

// Keeps events as text in the order they were sent, so a test can compare a whole sequence at
// once.
struct RecordingLogger : Engine::Object, Modules::General::IEventLogger {
    std::vector<std::string> events;
    void SendEvent(const std::string& eventName, const std::optional<EventParameters>& parameters) override
    {
        events.push_back(Describe(eventName, parameters));
    }
};

class AbTestFixture : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Reset comes before Install, since it also resets AbTestPlatform, and a module plugged in
        // earlier would be taken out again.
        Reset();
        sim_ = ZunKit::StartNativeSimulator();
        Brimrock::Flow::AbTestBridge::Install();
        peer_ = std::make_unique<Peers::ScriptedPeer>();
        ASSERT_TRUE(peer_->Bound());
    }
    void TearDown() override
    {
        peer_.reset();
        Reset();
        EngineTest::TearDown();
    }
    // Runs at both ends of a test, so stored preferences and registered services neither come in
    // from an earlier test nor stay for a later one. RunStart does not call it, so two starts in
    // one test share what is stored, like two launches of one installation.
    static void Reset()
    {
        Modules::General::Services::ResetForTests();
        // A new installation: nothing stored from the start before.
        Corvel::CustomPlayerPrefs::DeleteAll();
        Corvel::DataStateService::ResetForTests();
        Modules::AbTest::AbTestPlatform::Reset();
    }

    // Each start makes its own logger and record, so the events and filled values of one start do
    // not mix with those of another.
    struct Start {
        std::shared_ptr<Modules::AbTest::AbTestService> service;
        std::shared_ptr<Modules::AbTest::AbTestServiceSettings> settings;
        std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
        std::shared_ptr<Brimrock::Flow::TemplateAbData> templateData = std::make_shared<Brimrock::Flow::TemplateAbData>();
        bool completed = false;
        double seconds = 0;
    };

    // One process start of a new service against the peer (or `endpoint`), stepped until
    // it reported completion.
    Start RunStart(std::optional<std::string> endpoint = std::nullopt)
    {
        Start start;
        // The settings share templateData with the returned Start, which is how a test reads the
        // values that the service filled in.
        start.settings = std::make_shared<Modules::AbTest::AbTestServiceSettings>(
            "brimrock", std::vector<std::shared_ptr<Modules::General::IAbTestData>>{
                            start.templateData, std::make_shared<Modules::General::RemoteAvailabilityAbTestData>()});
        start.settings->SetEndpoint(endpoint ? *endpoint : peer_->Url("/v2"));
        start.settings->SetEventLogger(start.logger);
        start.service = std::make_shared<Modules::AbTest::AbTestService>();
        const double from = Engine::Time::RealtimeSinceStartupAsDouble();
        bool* completed = &start.completed;
        start.service->Initialize(start.settings, [completed] { *completed = true; });
        BrimTest::StepUntil([&] { return start.completed; });
        // Real time from just before Initialize until the wait for completion ends, frames
        // included.
        start.seconds = Engine::Time::RealtimeSinceStartupAsDouble() - from;
        return start;
    }

    // The stored manifest of the service data.
    static Modules::AbTest::AbTestManifest Stored()
    {
        // A service made on the spot reads what was stored, not what a running service holds in
        // memory. With nothing stored the result is a default-constructed manifest, not the one
        // CreateDefault makes.
        auto data = Modules::AbTest::AbTestService().LoadAbTestServiceData();
        if (!data->manifestData) return {};
        return *Modules::AbTest::AbTestManifest::FromJson(*data->manifestData);
    }

    std::shared_ptr<Engine::Sdk::NativeSimulator> sim_;
    std::unique_ptr<Peers::ScriptedPeer> peer_;
};

} // namespace AbTest
