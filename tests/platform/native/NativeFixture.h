// A fresh engine with the thread dispatcher, the scheduler and a fresh native simulator
// installed as the Java bridge. Callbacks come from the simulator's native thread unless
// a suite asks for inline delivery.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/sdk/NativeSimulator.h"
#include "engine/threading/MainThread.h"
#include "framework/scheduling/Scheduler.h"
#include "platform/native/ThreadDispatcher.h"
#include "tests/support/EngineFixture.h"

#include <memory>

namespace BrimTest {

class NativeTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ZunKit::ThreadDispatcher::Initialize();
        Corvel::Scheduling::Scheduler::Instance();
        sim = std::make_shared<Engine::Sdk::NativeSimulator>(SimOptions());
        Engine::Sdk::JavaBridge::Install(sim);
    }
    virtual Engine::Sdk::NativeSimOptions SimOptions() { return {}; }

    // Lets the native thread finish what it was given, running the main thread's queue
    // meanwhile (as the frame loop would).
    void Settle() { ASSERT_TRUE(sim->WaitUntilIdle(5, [] { Engine::MainThread::Pump(); })); }

    std::shared_ptr<Engine::Sdk::NativeSimulator> sim;
};

class InlineNativeTest : public NativeTest {
protected:
    Engine::Sdk::NativeSimOptions SimOptions() override { return {.inlineCallbacks = true}; }
};

} // namespace BrimTest
