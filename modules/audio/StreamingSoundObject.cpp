/*
 * Starts a sound in two stages, since its clip may arrive after the call that asked for it. Play
 * resets the state, takes a new request number and asks the buffer for the clip; OnClipLoaded
 * checks that the answer still counts, then hands the clip to the source and starts the base play.
 * Both stages share waitForLoading, isPaused and loadRequest.
 */
#include "modules/audio/StreamingSoundObject.h"

#include "engine/content/Serialization.h"
#include "framework/common/CustomDebug.h"
#include "modules/audio/SoundTable.h"
#include "modules/audio/SoundsManager.h"
#include "modules/audio/StreamingAudioBuffer.h"

namespace Modules::Audio::Legacy {

void StreamingSoundObject::Play(float delay, float fadeIn)
{
    StopRoutines();
    // A reused object starts over, as a single object's play does.
    isStopped = false;
    // Set before the clip is asked for, so an answer given inside LoadClip is accepted; isPaused
    // keeps IsFinish false meanwhile.
    waitForLoading = true;
    isPaused = true;
    const std::uint64_t request = ++loadRequest;

    std::string clipName;
    std::string clipPath;
    bool isStreaming = false;
    if (subItem) {
        clipName = subItem->Name();
        clipPath = subItem->clipref.FullPath();
        isStreaming = subItem->AndroidIsStreaming;
    }
    SoundsManager* manager = SoundsManager::InstanceIfExist();
    StreamingAudioBuffer* buffer = manager ? manager->StreamingBuffer() : nullptr;
    // Without a buffer the null clip takes the same failure path as a failed load.
    if (!buffer) {
        OnClipLoaded(request, clipName, nullptr, delay, fadeIn);
        return;
    }
    // The callback may outlive this object, so it holds a handle, not a raw pointer.
    Engine::Handle<StreamingSoundObject> self(this);
    buffer->LoadClip(clipName, clipPath, isStreaming,
                     [self, request, clipName, delay, fadeIn](std::shared_ptr<Engine::AudioClip> clip) {
                         if (StreamingSoundObject* object = self.Get())
                             object->OnClipLoaded(request, clipName, clip, delay, fadeIn);
                     });
}

void StreamingSoundObject::OnClipLoaded(std::uint64_t request, const std::string& clipName,
                                        const std::shared_ptr<Engine::AudioClip>& clip, float delay, float fadeIn)
{
    // Play twice and loadRequest is 2, so the answer carrying 1 is dropped. Clearing
    // waitForLoading below also drops a repeated answer.
    if (request != loadRequest || !waitForLoading || isStopped) return;
    waitForLoading = false;
    if (!clip) {
        Corvel::CustomDebug::LogWarning("Loaded audio clip is null. Name : " + clipName);
        // Ends the object: finished, it goes back to its pool.
        Stop(0.0f);
        return;
    }
    if (Engine::AudioSource* s = source.Get()) s->clip = clip;
    // The qualified call bypasses the override above, which would request the clip again.
    SoundObject::Play(delay, fadeIn);
}

bool StreamingSoundObject::IsFinish() const
{
    // The query has a side effect: the stop callback, when set, runs before true is returned.
    if (isPlaying || isPaused || startPending) return false;
    if (onStopCallback) onStopCallback();
    return true;
}

} // namespace Modules::Audio::Legacy

BRIM_COMPONENT(Modules::Audio::Legacy::StreamingSoundObject, "Modules.Sound.Legacy",
               .Base<Modules::Audio::Legacy::SingleSoundObject>())
