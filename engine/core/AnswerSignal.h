// An event whose handlers answer yes or no: every handler is called, in connection
// order, even after one has answered true, and the emission answers whether any did.
// Connection, disconnection and re-entrancy are those of Signal (Signal.h).
//
//   AnswerSignal<const Result&> completed;
//   completed.Connect([](const Result& r) { return r.ok; });
//   bool anyYes = completed.Emit(result);
#pragma once

#include "engine/core/Signal.h"

#include <functional>
#include <utility>

namespace Engine {

template <class... Args>
class AnswerSignal {
public:
    using Callback = std::function<bool(Args...)>;

    AnswerSignal() = default;
    AnswerSignal(const AnswerSignal&) = delete;
    AnswerSignal& operator=(const AnswerSignal&) = delete;

    SignalToken Connect(Callback callback)
    {
        return signal_.Connect([callback = std::move(callback)](Args... args, bool* any) {
            if (callback && callback(args...)) *any = true;
        });
    }
    bool Disconnect(SignalToken token) { return signal_.Disconnect(token); }
    void DisconnectAll() { signal_.DisconnectAll(); }

    bool Emit(Args... args) const
    {
        bool any = false;
        signal_.Emit(args..., &any);
        return any;
    }

    std::size_t Count() const { return signal_.Count(); }
    bool Empty() const { return signal_.Empty(); }

private:
    Signal<Args..., bool*> signal_;
};

} // namespace Engine
