// The audio module's frame work: the enabled sources and listeners, moved on by the loop.
#pragma once

#include <cstddef>
#include <vector>

namespace Engine {
class AudioSource;
class AudioListener;
} // namespace Engine

namespace Engine::Internal {

std::vector<AudioSource*>& EnabledSources();
// Sources awake and not destroyed: at most this many are ever enabled at once.
std::size_t& AwakeSources();
std::vector<AudioListener*>& EnabledListeners();

struct ListenerState {
    float volume = 1.0f;
    bool paused = false;
};
ListenerState& Listener();

} // namespace Engine::Internal
