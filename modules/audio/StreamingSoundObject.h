// A single sound object whose clip comes from the streaming clip buffer: a play first asks
// the buffer for the clip (the object waits paused, neither advancing nor finishing), then
// plays it like a single object. A clip that cannot be had is warned about and ends the
// object, which goes back to its pool.
#pragma once

#include "engine/audio/AudioClip.h"
#include "modules/audio/SoundObject.h"

#include <cstdint>
#include <memory>

namespace Modules::Audio::Legacy {

class StreamingSoundObject : public SingleSoundObject {
public:
    bool waitForLoading = false;

    void Play(float delay, float fadeIn) override;
    // Not while playing, paused or waiting for its delay; otherwise finished, after calling
    // the stop callback.
    bool IsFinish() const override;

    bool WaitForLoading() const { return waitForLoading; }

private:
    void OnClipLoaded(std::uint64_t request, const std::string& clipName, const std::shared_ptr<Engine::AudioClip>& clip,
                      float delay, float fadeIn);

    // Names the latest play's request: an answer to an earlier play (the object was stopped
    // or reused since) changes nothing.
    std::uint64_t loadRequest = 0;
};

} // namespace Modules::Audio::Legacy
