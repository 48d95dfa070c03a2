// Shared pieces of the analytics tests: a journal that back-ends and a stand-in dispatcher
// write to, recording back-ends of three classes, and an engine fixture with a fresh
// registry, queue, scheduler and no platform sources.
#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/threading/MainThread.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "modules/analytics/AnalyticsManager.h"
#include "modules/analytics/AnalyticsPlatform.h"
#include "tests/support/EngineFixture.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace AnalyticsTest {

using Modules::General::AnalyticsServiceType;
using Modules::General::EventParameters;
using Modules::General::InitializationStatus;

// "name(a=1, b=2)", "name()" for no parameters, "name(null)" for absent ones.
inline std::string Describe(const std::string& name, const std::optional<EventParameters>& parameters)
{
    if (!parameters) return name + "(null)";
    std::string text = name + "(";
    bool first = true;
    for (const auto& [key, value] : *parameters) {
        text += (first ? "" : ", ") + key + "=" + value;
        first = false;
    }
    return text + ")";
}

// What reached whom, in order; safe from any thread.
class Journal {
public:
    void Add(std::string line)
    {
        std::lock_guard guard(lock_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> Lines() const
    {
        std::lock_guard guard(lock_);
        return lines_;
    }
    void Clear()
    {
        std::lock_guard guard(lock_);
        lines_.clear();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// A back-end that writes "<Tag>: <event>" and "<Tag>: property name=value" to the journal.
// It reports its start with `status` at once, later by Report(), or never.
struct RecordingBackEnd : Engine::Object, Modules::General::IAnalyticsService {
    explicit RecordingBackEnd(Journal* journal = nullptr) : journal(journal) {}
    virtual std::string Tag() const = 0;

    Journal* journal = nullptr;
    InitializationStatus status = InitializationStatus::Success;
    bool reportAtOnce = true;
    // An event of this name throws instead of being recorded.
    std::string throwOn;
    std::string deviceId;
    bool consent = false;
    int starts = 0;
    Engine::Signal<IInitializable*, InitializationStatus> initialized;

    Engine::Signal<IInitializable*, InitializationStatus>& OnServiceInitialized() override { return initialized; }
    bool IsAsyncInitializationEnabled() const override { return false; }
    void PreInitialize() override {}
    void SetUserConsent(bool isConsentAvailable) override { consent = isConsentAvailable; }
    void Initialize() override
    {
        ++starts;
        if (reportAtOnce) Report();
    }
    void Report() { initialized.Emit(this, status); }
    bool IsAsyncWorkAvailable() const override { return true; }
    void SetDeviceId(const std::string& userId) override { deviceId = userId; }
    void SendEvent(const std::string& eventName, const std::optional<EventParameters>& parameters) override
    {
        if (!throwOn.empty() && eventName == throwOn) throw std::runtime_error("back-end refused " + eventName);
        if (journal) journal->Add(Tag() + ": " + Describe(eventName, parameters));
    }
    void SetUserProperty(const std::string& propertyName, const std::string& propertyValue) override
    {
        if (journal) journal->Add(Tag() + ": property " + propertyName + "=" + propertyValue);
    }
};

struct FirstBackEnd : RecordingBackEnd {
    using RecordingBackEnd::RecordingBackEnd;
    std::string Tag() const override { return "First"; }
};
struct SecondBackEnd : RecordingBackEnd {
    using RecordingBackEnd::RecordingBackEnd;
    std::string Tag() const override { return "Second"; }
};
struct ThirdBackEnd : RecordingBackEnd {
    using RecordingBackEnd::RecordingBackEnd;
    std::string Tag() const override { return "Third"; }
};

// The identifiers the tests' back-ends get (their classes' full names).
inline AnalyticsServiceType FirstType() { return AnalyticsServiceType("AnalyticsTest.FirstBackEnd"); }
inline AnalyticsServiceType SecondType() { return AnalyticsServiceType("AnalyticsTest.SecondBackEnd"); }
inline AnalyticsServiceType ThirdType() { return AnalyticsServiceType("AnalyticsTest.ThirdBackEnd"); }

// A dispatcher that writes "all: <event>" or "<type>: <event>" (and "... property n=v") to
// the journal.
struct StandInDispatcher : Engine::Object, Modules::General::IAnalyticsProcessor {
    Journal* journal = nullptr;
    // The next call for this name throws (once).
    std::string throwOnceOn;
    Engine::Signal<InitializationStatus> initialized;

    Engine::Signal<InitializationStatus>& OnInitialized() override { return initialized; }
    void Initialize(std::vector<std::shared_ptr<Modules::General::IAnalyticsService>>) override {}
    std::shared_ptr<Modules::General::IAnalyticsService> GetService(const AnalyticsServiceType&) override { return nullptr; }
    void SendEvent(const std::string& eventName, const std::optional<EventParameters>& parameters) override
    {
        Record("all", Describe(eventName, parameters), eventName);
    }
    void SendEvent(const AnalyticsServiceType& type, const std::string& eventName,
                   const std::optional<EventParameters>& parameters) override
    {
        Record(type.FullName(), Describe(eventName, parameters), eventName);
    }
    void SetUserProperty(const std::string& name, const std::string& value) override
    {
        Record("all", "property " + name + "=" + value, name);
    }
    void SetUserProperty(const AnalyticsServiceType& type, const std::string& name, const std::string& value) override
    {
        Record(type.FullName(), "property " + name + "=" + value, name);
    }
    // Calls that came off the main thread (there should be none).
    std::atomic<int> offMainThread{0};

    void Record(const std::string& to, const std::string& what, const std::string& name)
    {
        if (!Engine::MainThread::IsMainThread()) ++offMainThread;
        if (!throwOnceOn.empty() && name == throwOnceOn) {
            throwOnceOn.clear();
            throw std::runtime_error("dispatcher refused " + name);
        }
        journal->Add(to + ": " + what);
    }
};

template <class Base>
class FixtureOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        Reset();
    }
    void TearDown() override
    {
        Reset();
        Base::TearDown();
    }
    static void Reset()
    {
        Modules::General::Services::ResetForTests();
        Modules::General::InitializationQueue::ResetForTests();
        Corvel::Scheduling::Scheduler::ResetForTests();
        Modules::Analytics::AnalyticsPlatform::SetDeviceIdSource({});
        Modules::Analytics::AnalyticsPlatform::SetBackgroundSource({}, {});
    }
    // The runtime's own fake clock (its frames move it).
    static std::shared_ptr<Engine::FakeClock> Clock()
    {
        return std::dynamic_pointer_cast<Engine::FakeClock>(Engine::Clock::Current());
    }
    // A facade registered as the queue would register it.
    static std::shared_ptr<Modules::Analytics::AnalyticsManager> RegisterFacade()
    {
        auto facade = std::make_shared<Modules::Analytics::AnalyticsManager>();
        Modules::General::Services::CreateServiceSingleton<Modules::General::IAnalyticsManager,
                                                           Modules::Analytics::AnalyticsManager>(facade);
        return facade;
    }

    // A stand-in dispatcher registered as the queue would register the real one.
    std::shared_ptr<StandInDispatcher> RegisterDispatcher()
    {
        auto dispatcher = std::make_shared<StandInDispatcher>();
        dispatcher->journal = &journal;
        Modules::General::Services::CreateServiceSingleton<Modules::General::IAnalyticsProcessor, StandInDispatcher>(
            dispatcher);
        return dispatcher;
    }

    Journal journal;
};

using Fixture = FixtureOn<BrimTest::EngineTest>;

} // namespace AnalyticsTest
