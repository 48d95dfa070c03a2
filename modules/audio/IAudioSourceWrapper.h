// One playing sound of the sound manager, as callers keep it to stop or inspect it.
#pragma once

namespace Engine {
class AudioSource;
}

namespace Modules::Audio {

// Which switch a sound follows: the sound switch (Common) or the music switch (Music).
enum class SoundType : int { Common = 0, Music = 1 };

class IAudioSourceWrapper {
public:
    virtual ~IAudioSourceWrapper() = default;
    // The engine audio source is still there.
    virtual bool IsValid() const = 0;
    // The engine audio source that plays the sound; none once it is gone.
    virtual Engine::AudioSource* Source() const = 0;
};

} // namespace Modules::Audio
