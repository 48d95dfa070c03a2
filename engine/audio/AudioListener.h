// The ear of the scene: where sounds are heard from, and the global volume and pause.
#pragma once

#include "engine/core/Component.h"

namespace Engine {

class AudioListener : public Behaviour {
public:
    // The first enabled listener on an active object, else nullptr.
    static AudioListener* Current();
    static int Count();

    // 0..1 over every source that does not ignore it.
    [[nodiscard]] static float Volume();
    static void SetVolume(float volume);
    // While paused, sources that do not ignore the pause stand still.
    [[nodiscard]] static bool Pause();
    static void SetPause(bool paused);

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Engine
