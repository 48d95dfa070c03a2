// Calls into game code from the UI layer: an exception is logged with its context and
// the UI goes on, as the frame loop does for component callbacks.
#pragma once

#include "engine/log/Debug.h"

#include <exception>
#include <utility>

namespace Engine::detail {

template <class Fn>
void UiGuard(const Object* context, Fn&& fn)
{
    try {
        std::forward<Fn>(fn)();
    } catch (const std::exception& e) {
        Debug::LogException(e, context);
    } catch (...) {
        Debug::LogError("Unknown exception in a UI callback", context);
    }
}

} // namespace Engine::detail
