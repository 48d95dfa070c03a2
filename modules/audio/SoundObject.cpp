/*
 * Runs one sound instance from its start until it goes to the pool controller. Parameter setters
 * store a value and push it to the audio source through an apply hook, which SingleSoundObject
 * carries out. Play starts a routine that waits out the delay, starts the source and launches a
 * fade; Update then copies the source's state and recomputes the master volume, and LateUpdate
 * chains the next item and releases a finished object. The flags isPlaying, isPaused and
 * startPending together decide what counts as finished. SetSubItem has to precede a replay,
 * because stopping a SingleSoundObject clears its clip.
 */
#include "modules/audio/SoundObject.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "framework/common/SceneObjectExtensions.h"
#include "framework/pools/ObjectPoolController.h"
#include "modules/audio/SoundsManager.h"
#include "modules/audio/SoundTable.h"

#include <algorithm>

namespace Modules::Audio::Legacy {

// ---------------------------------------------------------------- fader

float SoundFader::Fade() const
{
    // A fade without a positive duration is already at its target, which also avoids dividing by
    // zero. Otherwise the value is interpolated: from 0.4 to 1.0 with 1 s of 2 s elapsed gives
    // 0.7.
    float value;
    if (fadeDuration <= 0.0f) value = targetValue;
    else value = Engine::Mathf::Lerp(initialValue, targetValue, Engine::Mathf::Clamp01(elapsed / fadeDuration));
    return Engine::Mathf::Clamp01(value);
}

void SoundFader::FadeIn(float time)
{
    // Read before the fields below are overwritten, since Fade() computes from them. A 2 s
    // fade-out from 1.0 interrupted after 0.5 s stands at 0.75, so the new fade-in rises from 0.75
    // instead of dropping to 0 first.
    const float from = IsFading() ? Fade() : 0.0f;
    fadeDuration = time;
    initialValue = from;
    targetValue = 1.0f;
    elapsed = 0.0f;
}

void SoundFader::FadeOut(float time)
{
    // The mirror of FadeIn: a running fade goes on from its present level, so stopping a sound
    // that has only faded in to 0.3 does not make it jump to full volume.
    const float from = IsFading() ? Fade() : 1.0f;
    fadeDuration = time;
    initialValue = from;
    targetValue = 0.0f;
    elapsed = 0.0f;
}

void SoundFader::Reset()
{
    // Leaves a constant full level: with a zero duration Fade() returns the target, 1.
    fadeDuration = 0.0f;
    initialValue = 1.0f;
    targetValue = 1.0f;
    elapsed = 0.0f;
}

// ---------------------------------------------------------------- parameters

Engine::TypeId SoundObject::RegistryBaseType() const { return Engine::TypeOf<SoundObject>(); }

// Setting the value already held does nothing: no dirty flag, no call to the source. The field is
// written before the hook runs because the hook reads it from the object.
#define BRIM_SOUND_SETTER(Name, Type, field, apply) \
    void SoundObject::Set##Name(Type value)         \
    {                                               \
        if (field == value) return;                 \
        field = value;                              \
        isDirty = true;                             \
        apply();                                    \
    }

BRIM_SOUND_SETTER(Mute, bool, mute, ApplyMuteChange)
BRIM_SOUND_SETTER(Loop, bool, loop, ApplyLoopChange)
BRIM_SOUND_SETTER(Priority, std::int32_t, priority, ApplyPriorityChange)
BRIM_SOUND_SETTER(Volume, float, volume, ApplyVolumeChange)
BRIM_SOUND_SETTER(MasterVolume, float, masterVolume, ApplyVolumeChange)
BRIM_SOUND_SETTER(Pitch, float, pitch, ApplyPitchChange)
BRIM_SOUND_SETTER(Pan, float, pan, ApplyPanChange)
BRIM_SOUND_SETTER(Spread, float, spread, ApplySpreadChange)
BRIM_SOUND_SETTER(SpatialBlend, float, spatialBlend, ApplySpatialBlendChange)
BRIM_SOUND_SETTER(MinDistance, float, minDistance, ApplyMinDistanceChange)
BRIM_SOUND_SETTER(MaxDistance, float, maxDistance, ApplyMaxDistanceChange)
BRIM_SOUND_SETTER(OverrideZAxis, bool, overrideZAxis, ApplyOverrideZAxisChange)
BRIM_SOUND_SETTER(ZAxisPosition, float, zAxisPosition, ApplyZAxisPositionChange)

#undef BRIM_SOUND_SETTER

void SoundObject::SetIsPaused(bool value)
{
    // Switches at once, without a fade and without touching pauseSources.
    if (isPaused == value) return;
    isPaused = value;
    ApplyPause();
}

void SoundObject::SetSubItem(std::shared_ptr<SoundSubItem> value)
{
    // Applied even when the sub item is the same as before. StopSound empties the source's clip,
    // so an equality check like the one in the parameter setters would leave a reused object with
    // nothing to play.
    subItem = std::move(value);
    ApplySubItem();
}

std::string SoundObject::SoundID() const
{
    // Empty when there is no sub item or when the sub item no longer yields an item.
    if (!subItem) return {};
    std::shared_ptr<SoundItem> item = subItem->GetItem();
    return item ? item->Name : std::string();
}

void SoundObject::ApplySettings(const SoundObject& source)
{
    // Copies sound parameters only; the loop flag, the sub item and the playback state stay those
    // of this object.
    SetMute(source.mute);
    SetPriority(source.priority);
    SetVolume(source.volume);
    masterVolume = source.masterVolume;
    SetPitch(source.pitch);
    SetPan(source.pan);
    SetSpatialBlend(source.spatialBlend);
    SetSpread(source.spread);
    SetMinDistance(source.minDistance);
    SetMaxDistance(source.maxDistance);
    SetOverrideZAxis(source.overrideZAxis);
    SetZAxisPosition(source.zAxisPosition);
}

bool SoundObject::DoesBelongToCategory(const std::string& categoryName) const
{
    // A missing link anywhere between sub item, item and category means false.
    if (!subItem) return false;
    std::shared_ptr<SoundItem> item = subItem->GetItem();
    std::shared_ptr<SoundsCategory> category = item ? item->Category() : nullptr;
    return category && category->IsOrDescendsFrom(categoryName);
}

Engine::Transform* SoundObject::CachedTransform()
{
    // The handle is resolved on each call and filled again when it yields nothing, so the first
    // call and a lost transform take the same path.
    if (Engine::Transform* t = cachedTransform.Get()) return t;
    cachedTransform = GetTransform();
    return GetTransform();
}

// ---------------------------------------------------------------- playback

void SoundObject::StopRoutines()
{
    // This also cancels a delayed start, so startPending must be cleared with it. Left set, it
    // would keep IsFinish() false and LateUpdate would never release the object.
    Engine::Routines::StopAll(this);
    startPending = false;
}

void SoundObject::Play(float delay, float fadeIn)
{
    StopRoutines();
    if (!GetGameObject() || !GetGameObject()->ActiveInHierarchy() || !IsActiveAndEnabled()) return;
    // A reused object starts over: an earlier stop must not swallow the stops and pauses
    // of this play.
    isStopped = false;
    // Set before the routine starts, because the routine clears it. Meanwhile it keeps LateUpdate
    // from taking a sound that is waiting out its delay for a finished one.
    startPending = true;
    Engine::Routines::Start(this, PlayRoutine(delay, fadeIn));
}

Engine::Routine SoundObject::PlayRoutine(float delay, float fadeIn)
{
    if (delay > 0.0f) co_await Engine::WaitForSecondsRealtime{delay};
    // There is no suspension between clearing this flag and setting isPlaying, so the end-of-frame
    // check cannot run in between and see an object that is neither pending nor playing.
    startPending = false;
    playingTime = 0.0f;
    isPlaying = true;
    isPaused = false;
    pauseSources.clear();
    fader.Reset();
    fader.FadeIn(fadeIn);
    OnPlay();
    Engine::Routines::Start(this, FaderRoutine(fadeIn, nullptr));
}

Engine::Routine SoundObject::FaderRoutine(float time, void (SoundObject::*completion)())
{
    // A negative time counts as zero, and the loop still runs at least once, so the volume is
    // applied even for a fade of no length.
    time = std::max(0.0f, time);
    float elapsed = 0.0f;
    while (time >= elapsed) {
        fader.SetElapsed(elapsed);
        isDirty = true;
        ApplyVolumeChange();
        co_await Engine::WaitForNextFrame{};
        elapsed += Engine::Time::DeltaTime();
    }
    co_await Engine::WaitForNextFrame{};
    // Reached only if the routine was not cancelled: a Stop during a pause fade calls
    // StopRoutines, and CompletePause then never runs. A plain fade-in passes null.
    if (completion) (this->*completion)();
}

void SoundObject::Pause()
{
    if (isPaused) return;
    isPaused = true;
    ApplyPause();
}

void SoundObject::CompletePause()
{
    if (isPaused) return;
    isPaused = true;
    ApplyPause();
}

void SoundObject::CompleteUnpause()
{
    if (!isPaused) return;
    isPaused = false;
    ApplyPause();
}

// Pauses are held by named sources, and the sound resumes when the last one lets go. If "menu" and
// "ad" both pause it, releasing "menu" changes nothing and releasing "ad" starts the fade-in. A
// source that pauses twice is listed once, so one release is enough; a release from a source not
// listed is ignored.
void SoundObject::Pause(bool pause, const std::string& pauseSource, float fadeTime)
{
    if (isStopped) return;
    if (pause) {
        StopRoutines();
        fader.FadeOut(fadeTime);
        if (std::find(pauseSources.begin(), pauseSources.end(), pauseSource) == pauseSources.end())
            pauseSources.push_back(pauseSource);
        Engine::Routines::Start(this, FaderRoutine(fadeTime, &SoundObject::CompletePause));
        return;
    }
    auto it = std::find(pauseSources.begin(), pauseSources.end(), pauseSource);
    if (it == pauseSources.end()) return;
    pauseSources.erase(it);
    if (!pauseSources.empty()) return;
    StopRoutines();
    fader.FadeIn(fadeTime);
    Engine::Routines::Start(this, FaderRoutine(fadeTime, &SoundObject::CompleteUnpause));
}

void SoundObject::Stop(float fadeOut)
{
    if (isStopped) return;
    // Set before anything else, so further stops and sourced pauses return early and cannot
    // restart or replace the fade-out. Play clears it.
    isStopped = true;
    StopRoutines();
    fader.FadeOut(fadeOut);
    const bool active = GetGameObject() && GetGameObject()->ActiveInHierarchy() && IsActiveAndEnabled();
    // A fade needs an active object to run its routine and is pointless on a paused sound; in
    // those cases, or with no fade time, the sound ends immediately.
    if (fadeOut > 0.0f && active && !isPaused) Engine::Routines::Start(this, FaderRoutine(fadeOut, &SoundObject::StopSound));
    else StopSound();
}

void SoundObject::StopSound()
{
    playingTime = 0.0f;
    isPaused = false;
    isPlaying = false;
    pauseSources.clear();
    scheduledNextItem = false;
    startPending = false;
}

// A paused sound has a source that is not playing, and a delayed one has not started yet, so
// isPlaying alone would release both too early.
bool SoundObject::IsFinish() const { return !isPlaying && !isPaused && !startPending; }

void SoundObject::DestroyAudioObject()
{
    StopRoutines();
    Corvel::ObjectPoolController::Destroy(GetGameObject());
}

// ---------------------------------------------------------------- lifecycle

void SoundObject::OnDisable()
{
    Stop(0.0f);
    DestroyAudioObject();
}

void SoundObject::OnDestroy()
{
    Stop(0.0f);
    Corvel::RegisteredComponent::OnDestroy();
}

void SoundObject::Update()
{
    // Comes first so that a source which ended by itself is noticed before any time is counted,
    // and LateUpdate can release the object in the same frame.
    RefreshPlayingState();
    if (!isPlaying || isPaused) return;
    if (subItem) {
        if (std::shared_ptr<SoundItem> item = subItem->GetItem()) {
            std::shared_ptr<SoundsCategory> category = item->Category();
            const SoundsManager* manager = SoundsManager::InstanceIfExist();
            // The factors multiply, and a missing manager or category counts as 1: manager 0.5,
            // item 0.8 and category 0.5 give 0.2. The setter reaches the source only when the
            // product changes.
            const float master =
                (manager ? manager->Volume() : 1.0f) * item->Volume * (category ? category->VolumeTotal() : 1.0f);
            SetMasterVolume(master);
        }
    }
    // Unscaled time keeps these counters running when the game's time scale is zero. A
    // playingDuration of zero or less sets no limit.
    const float dt = Engine::Time::UnscaledDeltaTime();
    playingTime += dt;
    totalPlayingTime += dt;
    if (playingDuration > 0.0f && totalPlayingTime > playingDuration) DestroyAudioObject();
}

void SoundObject::LateUpdate()
{
    std::shared_ptr<SoundItem> item = subItem ? subItem->GetItem() : nullptr;
    // Starts the item again before this instance ends, so the two overlap. With an OverlapTime of
    // 4 s, the first frame past 4 s plays the item anew and fades this one out. isStopped and
    // scheduledNextItem keep later frames of the fade from starting it again.
    if (item && item->OverlapTime > 0.0f && !isStopped && playingTime > item->OverlapTime && !scheduledNextItem) {
        scheduledNextItem = true;
        if (isMusic) {
            SoundsManager::PlayMusic(item->Name);
        } else {
            // The successor keeps this sound's placement: under the same parent if there is one,
            // otherwise at the same world position.
            Engine::Transform* parent = CachedTransform()->Parent();
            if (parent) SoundsManager::Play(item->Name, parent->GetGameObject());
            else SoundsManager::Play(item->Name, CachedTransform()->Position());
        }
        Stop(subItem->FadeOut);
    }
    if (IsFinish()) DestroyAudioObject();
    isDirty = false;
}

// ---------------------------------------------------------------- single

Engine::AudioSource* SingleSoundObject::Source()
{
    return Corvel::SceneObjectExtension::GetRequiredComponent<Engine::AudioSource>(GetGameObject(), source);
}

void SingleSoundObject::ApplySubItem() { Source()->clip = subItem ? subItem->clip : nullptr; }

void SingleSoundObject::ApplyPause()
{
    Engine::AudioSource* s = Source();
    if (isPaused) {
        s->Pause();
        return;
    }
    s->UnPause();
    // The playing state was last copied from the paused source; left so until the next
    // update, the end-of-frame check would take the resumed object for finished.
    if (!startPending) isPlaying = s->IsPlaying();
}

void SingleSoundObject::ApplyMuteChange() { Source()->mute = mute; }
void SingleSoundObject::ApplyLoopChange() { Source()->loop = loop; }
void SingleSoundObject::ApplyPriorityChange() { Source()->priority = priority; }
// Both volume setters and every fade step end here, so the source is given TotalVolume() rather
// than the volume field alone.
void SingleSoundObject::ApplyVolumeChange() { Source()->volume = TotalVolume(); }
void SingleSoundObject::ApplyPitchChange() { Source()->pitch = pitch; }
void SingleSoundObject::ApplyPanChange() { Source()->panStereo = pan; }
void SingleSoundObject::ApplySpatialBlendChange() { Source()->spatialBlend = spatialBlend; }
void SingleSoundObject::ApplySpreadChange() { Source()->spread = spread; }
void SingleSoundObject::ApplyMinDistanceChange() { Source()->minDistance = minDistance; }
void SingleSoundObject::ApplyMaxDistanceChange() { Source()->maxDistance = maxDistance; }

void SingleSoundObject::OnPlay() { Source()->Play(); }

void SingleSoundObject::StopSound()
{
    // Reads the handle directly instead of calling Source(), so a stop during teardown does not
    // look for a component; without a source only the base state is reset.
    if (Engine::AudioSource* s = source.Get()) {
        s->clip = nullptr;
        s->Stop();
    }
    SoundObject::StopSound();
}

void SingleSoundObject::RefreshPlayingState()
{
    // During the start delay the source has not been told to play, so its state says nothing about
    // this play yet.
    if (startPending) return;
    if (Engine::AudioSource* s = source.Get()) isPlaying = s->IsPlaying();
}

} // namespace Modules::Audio::Legacy

BRIM_COMPONENT(Modules::Audio::Legacy::SoundObject, "Modules.Sound.Legacy", .Base<Corvel::RegisteredComponent>())
BRIM_COMPONENT(Modules::Audio::Legacy::SingleSoundObject, "Modules.Sound.Legacy",
               .Base<Modules::Audio::Legacy::SoundObject>())
BRIM_COMPONENT(Modules::Audio::Legacy::SoundSettings, "Modules.Sound.Legacy",
               .Base<Modules::Audio::Legacy::SoundObject>())
