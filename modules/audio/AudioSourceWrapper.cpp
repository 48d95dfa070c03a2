/*
 * Runs one play of a sound on an engine audio source: takes settings and a clip from a
 * configuration, starts, pauses and mutes the source, and tells when playback has ended.
 * Initialize comes first, then Play; when the clip is still loading, the load's continuation
 * starts the source, so the request to play is remembered apart from the source's own state.
 * IsDone relies on a start that CustomUpdate has to observe by polling. Rest ends the play and
 * raises the generation, so handles and late loads of that play resolve to nothing.
 */
#include "modules/audio/AudioSourceWrapper.h"

#include "engine/content/Serialization.h"
#include "engine/log/ExceptionText.h"
#include "engine/threading/Task.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"
#include "modules/audio/SoundConfig.h"
#include "modules/audio/SoundManager.h"

#include <algorithm>
#include <exception>

namespace Modules::Audio {

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

// A manager that is a scene component counts as gone once it is destroyed.
bool IsGone(const std::shared_ptr<Modules::General::ISoundManager>& manager)
{
    if (!manager) return true;
    // The cast gives null for a manager that is no scene object; such a one counts as present for
    // as long as the pointer is held.
    const auto* object = dynamic_cast<const Engine::SceneObject*>(manager.get());
    return object && !object->IsAlive();
}

} // namespace

// A time of 0 means the end only after a time above 0 was seen; before that the sound has merely
// not begun. A lost source reads as time 0 and no loop, so a started sound then counts as done
// too.
bool AudioSourceWrapper::IsDone() const
{
    // Comes before the loop test, so a looping sound whose clip failed is still reaped.
    if (clipUnavailable_) return true;
    return !Loop() && didStart_ && Time() <= 0.0f;
}

float AudioSourceWrapper::Time() const
{
    const Engine::AudioSource* s = source.Get();
    return s ? s->Time() : 0.0f;
}

bool AudioSourceWrapper::IsMuted() const
{
    const Engine::AudioSource* s = source.Get();
    return s && s->mute;
}

// Changes the flag on the source alone. The kept reasons stay, and a later Unmute still weighs
// them.
void AudioSourceWrapper::SetIsMuted(bool value)
{
    if (Engine::AudioSource* s = source.Get()) s->mute = value;
}

float AudioSourceWrapper::Volume() const
{
    const Engine::AudioSource* s = source.Get();
    return s ? s->volume : 0.0f;
}

void AudioSourceWrapper::SetVolume(float value)
{
    if (Engine::AudioSource* s = source.Get()) s->volume = value;
}

bool AudioSourceWrapper::Loop() const
{
    const Engine::AudioSource* s = source.Get();
    return s && s->loop;
}

void AudioSourceWrapper::SetLoop(bool value)
{
    if (Engine::AudioSource* s = source.Get()) s->loop = value;
}

// The answer of the last call is tried first, then the registered service, then the singleton. The
// result is held weakly, so an instance does not keep its manager alive.
std::shared_ptr<Modules::General::ISoundManager> AudioSourceWrapper::Manager()
{
    std::shared_ptr<Modules::General::ISoundManager> manager = soundManager_.lock();
    if (!IsGone(manager)) return manager;
    manager = Modules::General::Services::SoundManager();
    if (IsGone(manager)) {
        SoundManager* single = SoundManager::Instance();
        manager = single ? std::dynamic_pointer_cast<Modules::General::ISoundManager>(single->shared_from_this()) : nullptr;
    }
    if (IsGone(manager)) manager.reset();
    soundManager_ = manager;
    return manager;
}

void AudioSourceWrapper::Initialize(SoundConfig& config, FinishCallback finishCallback, const std::string& key)
{
    typeOfSound_ = config.soundType;
    Engine::AudioSource* s = source.Get();
    if (s) {
        s->outputAudioMixerGroup = config.outputGroup;
        s->loop = config.loop;
        s->priority = config.priority;
        s->volume = config.volume;
        s->pitch = config.pitch;
        s->panStereo = config.stereoPan;
        s->spatialBlend = config.spatialBlend;
        s->dopplerLevel = config.dopplerLevel;
        s->spread = static_cast<float>(config.spread);
        s->rolloffMode = config.rolloffMode;
        s->minDistance = config.minDistance;
        s->maxDistance = config.maxDistance;
    }
    // Kept before the clip is dealt with, because the branches below return early.
    finishPlayCallback_ = std::move(finishCallback);

    if (!config.IsAddressableAsset()) {
        std::shared_ptr<Engine::AudioClip> clip = config.Clip();
        if (s) s->clip = clip;
        // Nothing will ever bring a clip to it (the manager let it through silenced).
        if (!clip) clipUnavailable_ = true;
        return;
    }
    if (!config.IsAsyncVersion()) {
        try {
            std::shared_ptr<Engine::AudioClip> clip = config.LoadAddressable();
            if (s) s->clip = std::move(clip);
        } catch (const std::exception& e) {
            ClipUnavailable(key, e.what());
        }
        return;
    }
    // A load that outlives this play leaves the instance's next play alone.
    const SoundHandle self(this);
    // The continuation holds a handle and its own copy of the key. A load begun in generation 3,
    // for example, finds no wrapper once Rest has made it 4.
    config.LoadAddressableAsync().ContinueWith(
        [self, key](const Engine::Task<std::shared_ptr<Engine::AudioClip>>& load) {
            // Read first: a fault counts as seen even when the instance has gone meanwhile.
            const std::exception_ptr error = load.Exception();
            AudioSourceWrapper* wrapper = self.Get();
            if (!wrapper) return;
            // Covers a cancelled load as well as a faulted one, hence the fallback text.
            if (!load.IsCompletedSuccessfully()) {
                wrapper->ClipUnavailable(key, Engine::ExceptionText(error, "the load was cancelled"));
                return;
            }
            Engine::AudioSource* target = wrapper->source.Get();
            if (!target) return;
            // Set even when playback has not been asked for yet, so that a later Play finds the
            // clip and starts the source itself.
            target->clip = load.Result();
            // The manager asked for playback while the clip was on its way.
            if (wrapper->isPlaying_ && !target->IsPlaying()) target->Play();
        });
}

void AudioSourceWrapper::ClipUnavailable(const std::string& key, const std::string& reason)
{
    // Makes IsDone true for looping sounds as well, so the manager's next pass ends the sound and
    // still runs its finish callback.
    clipUnavailable_ = true;
    Corvel::CustomDebug::LogWarning("SoundConfig with key " + key + ": clip load failed: " + reason, this);
}

void AudioSourceWrapper::CustomUpdate(float /*deltaTime*/)
{
    // The flag latches. Polls that read 0, 0.02, 1.4 and 0 leave it false, true, true and true,
    // and only at the last one is an unlooped sound done.
    if (didStart_) return;
    const Engine::AudioSource* s = source.Get();
    if (s && s->Time() > 0.0f) didStart_ = true;
}

void AudioSourceWrapper::Play()
{
    // A source without its clip yet starts when the clip arrives.
    if (Engine::AudioSource* s = source.Get(); s && s->clip) s->Play();
    // Set with or without a clip: this is the request that the load's continuation reads.
    isPlaying_ = true;
}

void AudioSourceWrapper::Pause(const std::string& reason)
{
    // An empty reason pauses without leaving an entry, so it cannot hold the source against a
    // later Unpause.
    if (!reason.empty()) pausedReasons_.push_back(reason);
    if (Engine::AudioSource* s = source.Get()) s->Pause();
    // Withdraws the request too, so a clip that arrives during the pause does not start the
    // source.
    isPlaying_ = false;
}

void AudioSourceWrapper::Unpause(const std::string& reason)
{
    if (!reason.empty()) std::erase(pausedReasons_, reason);
    // Paused twice for "menu" and once for "dialog", a sound loses both "menu" entries in one call
    // and stays paused for "dialog".
    if (!pausedReasons_.empty()) return;
    if (Engine::AudioSource* s = source.Get()) s->UnPause();
    isPlaying_ = true;
}

void AudioSourceWrapper::Mute(const std::string& reason)
{
    if (!reason.empty()) mutedReasons_.push_back(reason);
    if (Engine::AudioSource* s = source.Get()) s->mute = true;
}

void AudioSourceWrapper::Unmute(const std::string& reason)
{
    if (!reason.empty()) std::erase(mutedReasons_, reason);
    Engine::AudioSource* s = source.Get();
    if (!s || !mutedReasons_.empty()) return;
    const auto manager = Manager();
    // Without a manager there is no switch to follow, so the sound becomes audible.
    if (!manager) {
        s->mute = false;
        return;
    }
    // Removing the last reason need not make a sound audible: music stays muted while the music
    // switch is off.
    s->mute = typeOfSound_ == SoundType::Music ? !manager->IsMusicEnabled() : !manager->IsSoundEnabled();
}

void AudioSourceWrapper::Rest()
{
    if (Engine::AudioSource* s = source.Get()) s->Stop();
    // Raised here and not in Wake, so handles stop resolving when the play ends, not when the next
    // one begins.
    ++generation_;
    resting_ = true;
    // Dropped now, not at the next play: what the callback holds is let go with the sound.
    finishPlayCallback_ = nullptr;
    // Left true, it would make the next play count as done at its first poll, while its time is
    // still 0.
    didStart_ = false;
    isPlaying_ = false;
    clipUnavailable_ = false;
    typeOfSound_ = SoundType::Common;
    // Cleared, not freed: the next play's reasons fit in the same room.
    mutedReasons_.clear();
    pausedReasons_.clear();
}

void AudioSourceWrapper::Wake() { resting_ = false; }

SoundHandle::SoundHandle(IAudioSourceWrapper* instance)
{
    // A null instance casts to null as well and leaves the handle empty.
    auto* wrapper = dynamic_cast<AudioSourceWrapper*>(instance);
    if (!wrapper) return;
    instance_ = wrapper;
    generation_ = wrapper->Generation();
}

std::string AudioSourceWrapper::ToString() const
{
    const Engine::AudioSource* s = source.Get();
    const std::string clip = s && s->clip ? s->clip->Name() : std::string("null");
    return "[AudioSourceWrapper] clip = " + clip + "; isPlaying = " + BoolText(s && s->IsPlaying()) +
           "; loop = " + BoolText(Loop());
}

} // namespace Modules::Audio

BRIM_COMPONENT(Modules::Audio::AudioSourceWrapper, "Modules.Sound")
