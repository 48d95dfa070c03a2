// An engine on a fake clock, a scripted peer of its own and a client whose endpoint is the
// peer's "/api" (given with two trailing slashes), for each test.
#pragma once

#include "devtools/peers/ScriptedPeer.h"
#include "engine/core/Runtime.h"
#include "engine/threading/Task.h"
#include "platform/http/EngineHttpClient.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace HttpTest {

using Peers::Answer;
using Peers::Hanging;
using Peers::Reply;
using Peers::ScriptedPeer;
using Peers::Seen;
using Peers::Stalling;
using Peers::Tagged;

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

    // About ten seconds of stepping at most.
    static bool StepUntil(const std::function<bool()>& done) { return BrimTest::StepUntil(done); }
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
