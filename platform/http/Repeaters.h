// Policies around an HTTP operation, themselves operations, so they stack:
//
//   auto request = client->Get("/manifest");
//   auto policy = UniformRepeaterExtensions::SetDelay(UniformRepeaterExtensions::AddUniformRepeater(request), 500);
//   auto response = co_await policy->SendAsync(token);
//
// The repeaters resend only answers of 400 and above; any code below (a missing answer
// included) ends the send at once. An exhausted repeater returns the last error answer.
// An error of the wrapped operation is not caught, and a pause ended by the token ends the
// send as canceled. Pauses run on the unscaled frame clock. A policy must not be sent
// twice at the same time: its attempt counter is shared (each send starts it afresh).
#pragma once

#include "engine/log/Debug.h"
#include "engine/types/Exceptions.h"
#include "engine/types/Object.h"
#include "platform/http/HttpInterfaces.h"
#include "platform/http/TaskExtensions.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

namespace Http {

template <class T>
class BaseRepeater : public Engine::Object, public IHttpPolicy<T> {
public:
    explicit BaseRepeater(std::shared_ptr<IHttpOperation<T>> wrapped) : operation(std::move(wrapped))
    {
        if (!operation) throw Engine::ArgumentNullException("operation");
    }

    Engine::Task<std::shared_ptr<T>> SendAsync(Engine::CancellationToken cancellationToken) override
    {
        const auto keepAlive = this->shared_from_this();
        Reset();
        for (;;) {
            std::shared_ptr<T> response = co_await operation->SendAsync(cancellationToken);
            if (!response || response->ResponseCode() < HttpResponseCode::BadRequest) co_return response;
            const int delay = GetNextDelayTime();
            if (delay < 0) co_return response;
            Engine::Debug::LogFormat("[{0}] Retry to perform operation in {1} milliseconds.", "BaseRepeater", delay);
            co_await Engine::Delay(delay / 1000.0, cancellationToken, true);
        }
    }

protected:
    // Milliseconds to pause before the next send; negative: stop and return the answer.
    virtual int GetNextDelayTime() = 0;
    virtual void Reset() = 0;

    std::shared_ptr<IHttpOperation<T>> operation;
};

// A constant pause; by default two sends at most, 1000 ms apart.
template <class T>
class UniformRepeater final : public BaseRepeater<T> {
public:
    using BaseRepeater<T>::BaseRepeater;

    int Delay() const { return delay_; }
    void SetDelay(int milliseconds) { delay_ = milliseconds; }
    // The most sends in all, the first included; 0 or less: no limit.
    int MaxAttempts() const { return maxAttempts_; }
    void SetMaxAttempts(int maxAttempts) { maxAttempts_ = maxAttempts; }

protected:
    int GetNextDelayTime() override
    {
        if (maxAttempts_ > 0 && ++attempt_ >= maxAttempts_) return -1;
        return delay_;
    }
    void Reset() override { attempt_ = 0; }

private:
    int attempt_ = 0;
    int delay_ = 1000;
    int maxAttempts_ = 2;
};

// A pause that grows with each failed send (BaseDelay x attempt, capped by MaxDelay when
// that is above 0); by default three sends at most, with pauses of 1000 and 2000 ms.
template <class T>
class IncrementalRepeater : public BaseRepeater<T> {
public:
    using BaseRepeater<T>::BaseRepeater;

    int BaseDelay() const { return baseDelay_; }
    void SetBaseDelay(int milliseconds) { baseDelay_ = milliseconds; }
    int MaxDelay() const { return maxDelay_; }
    void SetMaxDelay(int milliseconds) { maxDelay_ = milliseconds; }
    int MaxAttempts() const { return maxAttempts_; }
    void SetMaxAttempts(int maxAttempts) { maxAttempts_ = maxAttempts; }

protected:
    int GetNextDelayTime() override
    {
        if (attempt_ < std::numeric_limits<int>::max()) ++attempt_;
        if (maxAttempts_ > 0 && attempt_ >= maxAttempts_) return -1;
        // Held at the int range, so an endless repeater's pause never wraps to "stop".
        const std::int64_t product = std::clamp<std::int64_t>(static_cast<std::int64_t>(baseDelay_) * attempt_,
                                                              std::numeric_limits<int>::min(),
                                                              std::numeric_limits<int>::max());
        int pause = static_cast<int>(product);
        if (maxDelay_ > 0 && maxDelay_ < pause) pause = maxDelay_;
        return pause;
    }
    void Reset() override { attempt_ = 0; }

private:
    int attempt_ = 0;
    int baseDelay_ = 1000;
    int maxDelay_ = 0;
    int maxAttempts_ = 3;
};

// Holds the first send until the engine reports that the internet can be reached (looking
// at once, then every second), then sends once. It does not wait again between the resends
// of a repeater inside it.
template <class T>
class InternetReachabilityWaiter final : public Engine::Object, public IHttpPolicy<T> {
public:
    explicit InternetReachabilityWaiter(std::shared_ptr<IHttpOperation<T>> wrapped) : operation(std::move(wrapped))
    {
        if (!operation) throw Engine::ArgumentNullException("operation");
    }

    Engine::Task<std::shared_ptr<T>> SendAsync(Engine::CancellationToken cancellationToken) override
    {
        const auto keepAlive = this->shared_from_this();
        co_await TaskExtensions::WaitForInternetReachableAsync(cancellationToken);
        co_return co_await operation->SendAsync(cancellationToken);
    }

private:
    std::shared_ptr<IHttpOperation<T>> operation;
};

namespace Internal {
template <class P>
const P& RequireRepeater(const P& repeater)
{
    if (!repeater) throw Engine::ArgumentNullException("repeater");
    return repeater;
}
} // namespace Internal

// The response type of an operation handle (a request or a policy).
template <class Operation>
using ResponseOf = typename Operation::ResponseType;

class UniformRepeaterExtensions {
public:
    template <class Operation>
    static std::shared_ptr<UniformRepeater<ResponseOf<Operation>>> AddUniformRepeater(const std::shared_ptr<Operation>& operation)
    {
        return std::make_shared<UniformRepeater<ResponseOf<Operation>>>(operation);
    }
    template <class T>
    static std::shared_ptr<UniformRepeater<T>> SetDelay(const std::shared_ptr<UniformRepeater<T>>& repeater, int delay)
    {
        Internal::RequireRepeater(repeater)->SetDelay(delay);
        return repeater;
    }
    template <class T>
    static std::shared_ptr<UniformRepeater<T>> SetMaxAttempts(const std::shared_ptr<UniformRepeater<T>>& repeater, int maxAttempts)
    {
        Internal::RequireRepeater(repeater)->SetMaxAttempts(maxAttempts);
        return repeater;
    }
    // Repeats until an answer below 400 comes or the token is cancelled.
    template <class T>
    static std::shared_ptr<UniformRepeater<T>> MakeInfinity(const std::shared_ptr<UniformRepeater<T>>& repeater)
    {
        return SetMaxAttempts(repeater, 0);
    }

};

class IncrementalRepeaterExtensions {
public:
    template <class Operation>
    static std::shared_ptr<IncrementalRepeater<ResponseOf<Operation>>> AddIncrementalRepeater(
        const std::shared_ptr<Operation>& operation)
    {
        return std::make_shared<IncrementalRepeater<ResponseOf<Operation>>>(operation);
    }
    template <class T>
    static std::shared_ptr<IncrementalRepeater<T>> SetBaseDelay(const std::shared_ptr<IncrementalRepeater<T>>& repeater, int delay)
    {
        Internal::RequireRepeater(repeater)->SetBaseDelay(delay);
        return repeater;
    }
    template <class T>
    static std::shared_ptr<IncrementalRepeater<T>> SetMaxDelay(const std::shared_ptr<IncrementalRepeater<T>>& repeater, int delay)
    {
        Internal::RequireRepeater(repeater)->SetMaxDelay(delay);
        return repeater;
    }
    template <class T>
    static std::shared_ptr<IncrementalRepeater<T>> SetMaxAttempts(const std::shared_ptr<IncrementalRepeater<T>>& repeater,
                                                                  int maxAttempts)
    {
        Internal::RequireRepeater(repeater)->SetMaxAttempts(maxAttempts);
        return repeater;
    }
    template <class T>
    static std::shared_ptr<IncrementalRepeater<T>> MakeInfinity(const std::shared_ptr<IncrementalRepeater<T>>& repeater)
    {
        return SetMaxAttempts(repeater, 0);
    }
};

class InternetReachabilityWaiterExtensions {
public:
    template <class Operation>
    static std::shared_ptr<InternetReachabilityWaiter<ResponseOf<Operation>>> AddInternetReachabilityWaiter(
        const std::shared_ptr<Operation>& operation)
    {
        return std::make_shared<InternetReachabilityWaiter<ResponseOf<Operation>>>(operation);
    }
};

} // namespace Http
