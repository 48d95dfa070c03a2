// An engine on a fake clock, a scripted peer of its own and a client whose endpoint is the
// peer's "/api" (given with two trailing slashes), for each test.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/threading/Task.h"
#include "platform/http/EngineHttpClient.h"
#include "tests/platform/http/ScriptedPeer.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace HttpTest {

class HttpFixture : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        peer_ = std::make_unique<ScriptedPeer>();
        ASSERT_TRUE(peer_->Bound());
        client_ = std::make_shared<Http::EngineHttpClient>(peer_->Url("/api//"));
        std::filesystem::create_directories(Output(""));
    }
    void TearDown() override
    {
        client_.reset();
        peer_.reset();
        BrimTest::EngineTest::TearDown();
    }

    // Steps frames of the default length, with a short real pause each (transfers run on the
    // web thread), until the predicate holds; false after about ten seconds.
    static bool StepUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 5000; ++i) {
            if (done()) return true;
            Engine::Runtime::Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    template <class T>
    static bool Finish(const Engine::Task<T>& task)
    {
        return StepUntil([&] { return task.IsCompleted(); });
    }
    // The result of a send that must succeed.
    template <class T>
    static T Await(const Engine::Task<T>& task)
    {
        if (!Finish(task)) throw std::runtime_error("the task did not complete");
        return task.Result();
    }

    std::string Output(const std::string& name) const { return dataDir_ + "/downloads/" + name; }

    std::unique_ptr<ScriptedPeer> peer_;
    std::shared_ptr<Http::EngineHttpClient> client_;
};

} // namespace HttpTest
