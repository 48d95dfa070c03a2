/*
 * Answers the static queries from state shared through AudioSystem, so volume and pause work even
 * when no listener exists. Enabling appends a listener and disabling removes it, which keeps the
 * list in enabling order: Current() is the one enabled longest, and the next takes over when it
 * goes.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/internal/AudioSystem.h"
#include "engine/content/Serialization.h"
#include "engine/math/Mathf.h"

#include <algorithm>

namespace Engine {

BRIM_COMPONENT(AudioListener, "Engine")

AudioListener* AudioListener::Current()
{
    const auto& listeners = Internal::EnabledListeners();
    return listeners.empty() ? nullptr : listeners.front();
}

int AudioListener::Count() { return static_cast<int>(Internal::EnabledListeners().size()); }

float AudioListener::Volume() { return Internal::Listener().volume; }
void AudioListener::SetVolume(float volume) { Internal::Listener().volume = Mathf::Clamp01(volume); }
bool AudioListener::Pause() { return Internal::Listener().paused; }
void AudioListener::SetPause(bool paused) { Internal::Listener().paused = paused; }

void AudioListener::OnEnable()
{
    auto& listeners = Internal::EnabledListeners();
    // The search keeps a repeated enable from listing, and counting, a listener twice.
    if (std::find(listeners.begin(), listeners.end(), this) == listeners.end()) listeners.push_back(this);
}

void AudioListener::OnDisable() { std::erase(Internal::EnabledListeners(), this); }

} // namespace Engine
