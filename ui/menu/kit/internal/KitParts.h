// The kit components' click wiring: plain components connect their buttons while they
// are enabled and let go of them when disabled, by listener id.
#pragma once

#include "engine/core/Handle.h"
#include "engine/ui/Selectable.h"
#include "ui/menu/screens/internal/ViewParts.h"

#include <functional>

namespace Brimrock::Ui::Internal {

inline void Listen(const Engine::Handle<Engine::Button>& button, Engine::UiListenerId& id, std::function<void()> action)
{
    if (Engine::Button* target = button.Get()) id = target->onClick.AddListener(std::move(action));
}

inline void Unlisten(const Engine::Handle<Engine::Button>& button, Engine::UiListenerId& id)
{
    if (Engine::Button* target = button.Get(); target && id) target->onClick.RemoveListener(id);
    id = 0;
}

} // namespace Brimrock::Ui::Internal
