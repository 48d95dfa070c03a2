/*
 * Drives phone events on a machine without the phone: a simulator stands in as the current Java
 * bridge, and each scripted move changes the engine's state first, then has the simulator report
 * the same change. The move then waits for that report while pumping the main thread's queue. The
 * simulator is not kept here but looked up through the bridge on every move, so
 * StartNativeSimulator has to run before any of them.
 */
#include "platform/native/NativeSimulation.h"

#include "engine/core/Application.h"
#include "engine/log/Debug.h"
#include "engine/threading/MainThread.h"
#include "engine/types/Exceptions.h"
#include "platform/native/ThreadDispatcher.h"
#include "platform/native/ZuActivity.h"

namespace ZunKit {

namespace {

std::shared_ptr<Engine::Sdk::NativeSimulator> Running()
{
    // The cast gives null both when no bridge is installed and when the installed one is not a
    // simulator, so either case ends in the same exception.
    auto sim = std::dynamic_pointer_cast<Engine::Sdk::NativeSimulator>(Engine::Sdk::JavaBridge::Current());
    if (!sim) throw Engine::InvalidOperationException("No native simulator is running");
    return sim;
}

void AwaitDelivery(Engine::Sdk::NativeSimulator& sim, const char* what)
{
    // Pumping while waiting lets work that the report queues for the main thread run before the
    // move returns. Running out of time is only logged, so the script goes on.
    if (!sim.WaitUntilIdle(NativeScript::DeliveryTimeoutSeconds, [] { Engine::MainThread::Pump(); }))
        Engine::Debug::LogError(std::string("native simulator: the ") + what + " report is still on the native thread");
}

} // namespace

std::shared_ptr<Engine::Sdk::NativeSimulator> StartNativeSimulator(const std::string& answersFile)
{
    ThreadDispatcher::Initialize();
    auto sim = std::make_shared<Engine::Sdk::NativeSimulator>();
    // Loaded before Install, so an exception from a bad file leaves the current bridge as it was.
    if (!answersFile.empty()) sim->LoadAnswersFile(answersFile);
    Engine::Sdk::JavaBridge::Install(sim);
    return sim;
}

namespace {

// The activity's life as the phone runs it: the engine's notices first (focus before
// pause going away, resume before focus coming back), then the library's report.
void SwitchVisibility(bool visible)
{
    // Fetched first, so that without a simulator the exception comes before the engine has been
    // told anything.
    auto sim = Running();
    if (visible) {
        Engine::Application::NotifyPause(false);
        Engine::Application::NotifyFocus(true);
    } else {
        Engine::Application::NotifyFocus(false);
        Engine::Application::NotifyPause(true);
    }
    sim->ReportVisibility(visible);
    AwaitDelivery(*sim, "visibility");
}

} // namespace

void NativeScript::SendToBackground() { SwitchVisibility(false); }

void NativeScript::BringToForeground() { SwitchVisibility(true); }

bool NativeScript::ForegroundHandled() { return ZuActivity::PendingVisibleReports() == 0; }

void NativeScript::SetNetwork(std::string_view word)
{
    struct Network {
        std::string_view word;
        Engine::NetworkReachability reading;
    };
    static constexpr Network networks[] = {
        {"none", Engine::NetworkReachability::NotReachable},
        {"wwan", Engine::NetworkReachability::ReachableViaCarrierDataNetwork},
        {"wifi", Engine::NetworkReachability::ReachableViaLocalAreaNetwork},
    };
    for (const auto& n : networks) {
        if (n.word != word) continue;
        auto sim = Running();
        // Set before the report, so whatever the report triggers already reads the new state.
        Engine::Application::SetInternetReachability(n.reading);
        // The library's numbers are the engine's.
        sim->ReportNetworkStatus(static_cast<std::int32_t>(n.reading));
        AwaitDelivery(*sim, "network");
        return;
    }
    throw Engine::ArgumentException("network: expected none, wwan or wifi, not '" + std::string(word) + "'", "word");
}

std::vector<std::string> NativeScript::CallRecord() { return Running()->CallRecordLines(); }

} // namespace ZunKit
