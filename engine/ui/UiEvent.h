// Listener lists of the UI controls (a button's onClick, a toggle's onValueChanged).
//
// Listeners run synchronously in the order they were added; one added during an
// Invoke waits for the next Invoke, one removed during an Invoke is not called after
// its removal. AddListener returns the id that RemoveListener takes. A listener that
// throws ends that Invoke and the exception goes to the caller (the frame loop logs it).
#pragma once

#include "engine/core/Signal.h"

#include <functional>
#include <utility>

namespace Engine {

using UiListenerId = SignalToken;

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    UiEvent() = default;
    UiEvent(const UiEvent&) = delete;
    UiEvent& operator=(const UiEvent&) = delete;

    UiListenerId AddListener(Listener listener) { return signal_.Connect(std::move(listener)); }
    // True when the id was a listener of this event.
    bool RemoveListener(UiListenerId id) { return signal_.Disconnect(id); }
    void RemoveAllListeners() { signal_.DisconnectAll(); }
    void Invoke(Args... args) const { signal_.Emit(args...); }
    std::size_t ListenerCount() const { return signal_.Count(); }

private:
    Signal<Args...> signal_;
};

} // namespace Engine
