/*
 * Checks what a signal promises when its listener list changes at awkward moments: from inside a
 * running callback, and from worker threads while the main thread keeps emitting. Both tests keep
 * the token that Connect returns, because Disconnect finds the listener by it and reports whether
 * one was removed.
 */
#include "engine/core/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using Engine::Signal;
using Engine::SignalToken;

TEST(Signals, DeliveryOrderAndChangesDuringAnEmission)
{
    Signal<int> signal;
    std::vector<std::string> heard;
    // Declared before the first Connect because that lambda captures it by reference; the real
    // token is stored before the first Emit.
    SignalToken second = 0;
    SignalToken late = 0;
    signal.Connect([&](int v) {
        heard.push_back("first " + std::to_string(v));
        // Takes out the next one before it is reached, and adds one for next time.
        signal.Disconnect(second);
        // A zero token means not connected yet, so Emit(2) adds no second late listener and
        // Count() stays at 3.
        if (!late) late = signal.Connect([&](int w) { heard.push_back("late " + std::to_string(w)); });
    });
    second = signal.Connect([&](int v) { heard.push_back("second " + std::to_string(v)); });
    signal.Connect([&](int v) { heard.push_back("third " + std::to_string(v)); });

    signal.Emit(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "third 1"}));
    heard.clear();
    signal.Emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 2", "third 2", "late 2"}));
    EXPECT_FALSE(signal.Disconnect(second)) << "already gone";
    EXPECT_EQ(signal.Count(), 3u);
    signal.DisconnectAll();
    EXPECT_TRUE(signal.Empty());
    signal.Emit(3);
    // The three entries are those of Emit(2), so nobody heard the third emission.
    EXPECT_EQ(heard.size(), 3u);
}

TEST(Signals, ListenersComeAndGoOnOtherThreadsWhileTheMainThreadRaises)
{
    Signal<int> signal;
    int resident = 0;
    signal.Connect([&](int) { ++resident; });
    std::atomic<bool> stop{false};
    std::atomic<int> transientCalls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            while (!stop.load()) {
                SignalToken token = signal.Connect([&](int) { ++transientCalls; });
                std::this_thread::yield();
                EXPECT_TRUE(signal.Disconnect(token));
            }
        });
    int raised = 0;
    // Enough raises to overlap the changes many times; the count is no timing.
    for (; raised < 20000; ++raised) signal.Emit(raised);
    stop.store(true);
    // A worker leaves its loop only after its own Disconnect, so Count is final once all are
    // joined.
    for (auto& th : threads) th.join();
    EXPECT_EQ(resident, raised) << "the listener that stayed heard every raise, once";
    EXPECT_EQ(signal.Count(), 1u) << "every listener added on a worker was removed again";
}
