// Shared fixture for the threading tests: this thread is the main thread, queues and timers
// start empty, and a frame is "advance the frame timers, then pump the main-thread queue".
#pragma once

#include "engine/threading/FrameTimers.h"
#include "engine/threading/MainThread.h"
#include "engine/threading/Task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Engine::Testing {

class ThreadingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MainThread::Initialize();
        MainThread::Clear();
        FrameTimers::Clear();
    }
    void TearDown() override
    {
        MainThread::Clear();
        FrameTimers::Clear();
    }

    static void Frame(double delta = 1.0 / 60.0, double unscaledDelta = -1.0)
    {
        FrameTimers::Tick(delta, unscaledDelta < 0.0 ? delta : unscaledDelta);
        MainThread::Pump();
    }
    static void Frames(int count, double delta = 1.0 / 60.0)
    {
        for (int i = 0; i < count; ++i) Frame(delta);
    }

    // Runs frames until the task completes, waiting for pool threads between frames. The
    // bound only stops a broken test from hanging; it is no speed check.
    template <class T>
    static bool RunUntilDone(const Task<T>& task, int maxFrames = 20000)
    {
        for (int i = 0; i < maxFrames && !task.IsCompleted(); ++i) {
            Frame();
            if (!task.IsCompleted()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return task.IsCompleted();
    }
    template <class Predicate>
    static bool PumpUntil(Predicate done, int maxFrames = 20000)
    {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Frame();
            if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
};

} // namespace Engine::Testing
