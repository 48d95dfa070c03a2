// How the bridge waits for the native side's answers. Every answer comes through a
// callback proxy with delay 0, so it is handled on the main thread on a later frame.
// The native side is a peer that can hang: a request whose answer does not come within
// AnswerTimeoutSeconds of unscaled time ends with its failure value, once, and its
// answer, should it come later, is dropped. An answer text that is not JSON of the
// expected form is logged and gives the failure value too.
#pragma once

#include "engine/content/Json.h"
#include "engine/sdk/JavaBridge.h"
#include "platform/native/ZuAndroidJavaCallback.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

namespace Corvel::Scheduling {
class SchedulerTask;
}

namespace ZunKit::Internal {

inline constexpr float AnswerTimeoutSeconds = 30.0f;

// Matches the answers of one kind of request to the requests still waiting, oldest
// first. Main thread.
class AnswerGate : public std::enable_shared_from_this<AnswerGate> {
public:
    // acceptUnasked: an answer while nothing waits or timed out is still handled (the
    // native side may speak on its own); otherwise it is dropped.
    AnswerGate(std::string request, bool acceptUnasked) : request_(std::move(request)), acceptUnasked_(acceptUnasked) {}

    // A request went out; `onTimeout` runs when its answer has not come in time.
    void Await(std::function<void()> onTimeout);
    // An answer came: true when it is to be handled.
    bool Take();

private:
    struct Waiting {
        std::uint64_t id = 0;
        std::weak_ptr<Corvel::Scheduling::SchedulerTask> timer;
    };
    std::string request_;
    bool acceptUnasked_ = false;
    std::deque<Waiting> waiting_;
    std::size_t expired_ = 0;
    std::uint64_t lastId_ = 0;
};

// One request with its own proxy: `handle` runs once, with the answer or with the
// failure value.
//
//   PendingRequest<bool> request("ZuSocialGPGSSubmitScore", handle, {false});
//   Facade::CallStatic("ZuSocialGPGSSubmitScore", {score, id, request.Proxy()});
//   request.Await();     // after the call: a call that throws leaves nothing waiting
template <class... A>
class PendingRequest {
public:
    PendingRequest(std::string request, std::function<void(A...)> handle, std::tuple<A...> failure)
        : gate_(std::make_shared<AnswerGate>(std::move(request), false)),
          handle_(std::make_shared<std::function<void(A...)>>(std::move(handle))), failure_(std::move(failure))
    {
    }

    Engine::Sdk::JavaProxyPtr Proxy() const
    {
        return ZuAndroidJavaCallback::ProxyCallback<A...>(
            [gate = gate_, handle = handle_](A... answer) {
                if (gate->Take()) (*handle)(answer...);
            },
            0);
    }

    void Await() const
    {
        gate_->Await([handle = handle_, failure = failure_] { std::apply(*handle, failure); });
    }

private:
    std::shared_ptr<AnswerGate> gate_;
    std::shared_ptr<std::function<void(A...)>> handle_;
    std::tuple<A...> failure_;
};

// The answer text as T (a record with fields, or a vector of them); std::runtime_error
// naming the fault when it is not JSON of that form. JSON null gives nullopt.
template <class T>
std::optional<T> ParseAnswerJson(const std::string& text)
{
    Engine::Json::Value json;
    std::string error;
    if (!Engine::Json::Parse(text, json, error)) throw std::runtime_error(error);
    if (json.is_null()) return std::nullopt;
    if constexpr (Engine::Json::detail::IsVector<T>::value) {
        if (!json.is_array()) throw std::runtime_error("expected an array, found " + Engine::Json::detail::TypeNameOf(json));
    }
    T out{};
    Engine::Json::ReadContext ctx;
    Engine::Json::Read(json, out, ctx);
    if (!ctx.Ok()) throw std::runtime_error(ctx.errors.front());
    return out;
}

void LogBadAnswer(const std::string& request, const std::string& error);

// Runs `read` over an answer of `request`; an error in it is logged and gives `failure`.
template <class R, class F>
R ReadAnswer(const std::string& request, F&& read, R failure)
{
    try {
        return read();
    } catch (const std::exception& e) {
        LogBadAnswer(request, e.what());
        return failure;
    }
}

} // namespace ZunKit::Internal
