/*
 * Plays sounds by key: looks up the configuration, takes a resting copy or makes an instance, sets
 * it up, starts it and lists it as active. Stops, limits and finished fades only queue a handle;
 * the per-frame pass then takes the sound off the active list, runs its finish callback and puts a
 * reusable copy to rest under its key. The lists hold handles, so entries of ended plays resolve
 * to nothing and are skipped. The switches, the block and named reasons act on the active sounds,
 * while a new sound reads the switches and the block as it is made.
 */
#include "modules/audio/SoundManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/core/ReflectCopy.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/ExceptionText.h"
#include "engine/tween/Tweens.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"

#include <algorithm>
#include <exception>

namespace Modules::Audio {

using Corvel::CustomDebug;

namespace {

// Null counts as going, so callers need no null check of their own. A requested destroy counts at
// once, before the object is really gone.
bool IsGoing(const Engine::SceneObject* object) { return !object || !object->IsAlive() || object->IsDestroyRequested(); }

// The instance behind a handle while its play lasts and no destroy is pending.
AudioSourceWrapper* Live(const SoundHandle& handle)
{
    AudioSourceWrapper* instance = handle.Get();
    // The instance is tested first, because its game object may be asked for only while the
    // instance itself is there.
    if (IsGoing(instance) || IsGoing(instance->GetGameObject())) return nullptr;
    return instance;
}

// An instance argument the manager can work on: one of its own kind, still there, and
// not resting between plays.
AudioSourceWrapper* AsWrapper(IAudioSourceWrapper* instance)
{
    auto* wrapper = dynamic_cast<AudioSourceWrapper*>(instance);
    // A bare pointer carries no generation to compare, so a resting instance has to be turned away
    // by its flag.
    if (IsGoing(wrapper) || IsGoing(wrapper->GetGameObject()) || wrapper->IsResting()) return nullptr;
    return wrapper;
}

// What Instantiate gives a copy's source: every setting of the template's. A resting copy
// takes them back at every play, so they are copied without the heap.
void CopySourceSettings(const Engine::AudioSource& from, Engine::AudioSource& to)
{
    Engine::CopyFieldsNoHeap(from, to);
}

// The format must contain "{0}": without it find returns npos and replace throws
// std::out_of_range. Only the first occurrence is filled in, so "No {0}" with the key "click"
// gives "No click".
std::string Replace0(const char* format, const std::string& key)
{
    std::string text = format;
    text.replace(text.find("{0}"), 3, key);
    return text;
}

} // namespace

// ---------------------------------------------------------------- table

void SoundConfigTable::ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx)
{
    // Cleared before any check, so a null or malformed value leaves an empty table and not the
    // earlier entries.
    entries.Clear();
    if (value.is_null()) return;
    if (!value.is_object()) {
        ctx.Warning("expected an object of key -> SoundConfig, found " + Engine::Json::detail::TypeNameOf(value) +
                    "; the table stays empty");
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        // Each entry reads on its own, so one broken sound costs only itself.
        Engine::Json::ReadContext entry;
        entry.file = ctx.file;
        // Dotted path for messages: the key "click" read inside "soundConfigs" gives
        // "soundConfigs.click", and at the top level just "click".
        entry.where = (ctx.where.empty() ? std::string() : ctx.where + ".") + it.key();
        entry.prefabRoot = ctx.prefabRoot;
        std::shared_ptr<SoundConfig> config;
        if (!it.value().is_null()) Engine::Json::Read(it.value(), config, entry);
        // Catches a null value and a read that gave nothing without saying why. A read that has
        // already reported an error does not get a second one.
        if (!config && entry.errors.empty()) entry.Error("no configuration");
        ctx.warnings.insert(ctx.warnings.end(), entry.warnings.begin(), entry.warnings.end());
        // Deferred work has to move to the caller's context, since the entry's own context ends
        // with this iteration.
        for (auto& work : entry.deferred) ctx.deferred.push_back(std::move(work));
        if (!entry.errors.empty()) {
            // Passed on as warnings, so a broken sound adds nothing to the errors of the whole
            // read.
            for (const std::string& error : entry.errors) ctx.warnings.push_back(error + "; the sound is skipped");
            continue;
        }
        entries.InsertOrAssign(it.key(), std::move(config));
    }
}

void SoundConfigTable::WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const
{
    // Made an object before the loop, so an empty table is written as an empty object and not as
    // null.
    value = Engine::Json::Value::object();
    for (const auto& [key, config] : entries) Engine::Json::Write(value[key], config, ctx);
}

// ---------------------------------------------------------------- creation and start

bool SoundManager::PlaceFromTemplate()
{
    // An existing manager counts as success, and checking for it first keeps a second one from
    // being placed beside it. False means only that the template resource did not load.
    if (HasFoundInstance()) return true;
    auto sounds = Engine::Resources::Load<Engine::GameObject>(TemplatePath);
    if (!sounds) return false;
    Engine::Instantiate(sounds);
    return true;
}

void SoundManager::OnCreated()
{
    SingletonComponent<SoundManager>::OnCreated();
    // Read here and again in InitializeService: the statistics service need not be there yet at
    // creation, and both switches then start as on.
    ReadSwitches();
}

void SoundManager::ReadSwitches()
{
    auto statistics = StatisticsService();
    // Going through the setters applies the values to sounds that are already playing, too.
    SetIsSoundEnabled(statistics ? statistics->IsSoundEnabled() : true);
    SetIsMusicEnabled(statistics ? statistics->IsMusicEnabled() : true);
}

void SoundManager::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> /*container*/,
                                     OnComplete onCompleteCallback, OnError /*onErrorCallback*/)
{
    ReadSwitches();
    // Completion is reported before the preloads begin, so start-up does not wait for clips.
    if (onCompleteCallback) onCompleteCallback();
    PreloadSoundConfigs();
}

std::shared_ptr<Modules::General::IStatisticsManager> SoundManager::StatisticsService()
{
    // Only a service that was found is kept; while there is none, each call asks again.
    if (!statisticsService_) statisticsService_ = Modules::General::Services::StatisticsManager();
    return statisticsService_;
}

void SoundManager::PreloadSoundConfigs()
{
    for (const auto& [key, config] : soundConfigs.entries) {
        // Only a link has anything to load ahead.
        if (!config || !config->ShouldUsePreload() || !config->IsAddressableAsset()) continue;
        // The load may finish after the entry has left the table, so the continuation needs a key
        // of its own.
        const std::string name = key;
        // A loaded clip needs no handling here: the configuration keeps it, and a later play finds
        // it there.
        config->LoadAddressableAsync().ContinueWith([name](const Engine::Task<std::shared_ptr<Engine::AudioClip>>& load) {
            const std::exception_ptr error = load.Exception();
            if (!load.IsCompletedSuccessfully())
                CustomDebug::LogWarning("SoundConfig with key " + name + ": clip load failed: " +
                                        Engine::ExceptionText(error, "the load was cancelled"));
        });
    }
}

// ---------------------------------------------------------------- switches

template <class Fn>
void SoundManager::ForEachActive(Fn&& fn)
{
    // By index: what an instance does may add sounds (never remove them: removal waits
    // for the pass).
    for (std::size_t i = 0; i < activeSounds_.size(); ++i)
        if (AudioSourceWrapper* instance = Live(activeSounds_[i])) fn(instance);
}

void SoundManager::ApplySwitch(SoundType type, bool audible)
{
    ForEachActive([&](AudioSourceWrapper* instance) {
        // The empty reason leaves no entry behind, so switching back on is not held up by an
        // earlier switching off. Reasons given by name still keep their sounds muted.
        if (instance->TypeOfSound() == type) SetMuted(instance, !audible, std::string());
    });
}

void SoundManager::SetIsSoundEnabled(bool value)
{
    isSoundEnabled_ = value;
    // The block outweighs the switch: with the switch on and the manager blocked, the sounds are
    // muted. The switch value itself is stored unchanged for when the block ends.
    ApplySwitch(SoundType::Common, isSoundEnabled_ && !isBlocked_);
}

void SoundManager::SetIsMusicEnabled(bool value)
{
    isMusicEnabled_ = value;
    ApplySwitch(SoundType::Music, isMusicEnabled_ && !isBlocked_);
}

void SoundManager::SetIsMutedGlobally(bool value)
{
    if (value) {
        SetMutedAll(true, std::string());
        return;
    }
    // Setting each switch to the value it already has applies it afresh, so a type that is
    // switched off stays silent when the global mute is lifted.
    SetIsSoundEnabled(isSoundEnabled_);
    SetIsMusicEnabled(isMusicEnabled_);
}

void SoundManager::SetBlocked(bool isBlocked, const std::string& reason)
{
    // Set before the sounds are touched, because MakeSound mutes from this flag. A sound started
    // during the block therefore has no entry for the reason, and UnmuteAll reaches it along with
    // the others.
    isBlocked_ = isBlocked;
    if (isBlocked) MuteAll(reason);
    else UnmuteAll(reason);
}

// ---------------------------------------------------------------- table

void SoundManager::AddSound(const std::string& key, std::shared_ptr<ISoundConfig> config, bool replaceIfExists,
                            int limiter)
{
    auto sound = std::dynamic_pointer_cast<SoundConfig>(config);
    // Null or another kind of configuration ends the call here, so its limit is not stored either.
    if (!sound) return;
    if (!soundConfigs.entries.Contains(key)) soundConfigs.entries.InsertOrAssign(key, std::move(sound));
    else if (replaceIfExists) soundConfigs.entries.InsertOrAssign(key, std::move(sound));
    // Stored even when the key kept its earlier configuration. Zero or a negative limiter leaves a
    // limit set before as it is.
    if (limiter > 0) soundsLimiter[key] = limiter;
}

void SoundManager::AddSound(const std::string& key, std::shared_ptr<Engine::AudioClip> clip, bool replaceIfExists,
                            int limiter)
{
    // Apart from the clip and the name, the sound gets the configuration's defaults: Common type,
    // no loop, volume 1, and the clip used directly without a load.
    auto config = std::make_shared<SoundConfig>();
    config->SetName(key);
    config->clip = std::move(clip);
    AddSound(key, std::static_pointer_cast<ISoundConfig>(config), replaceIfExists, limiter);
}

std::shared_ptr<SoundConfig> SoundManager::FindConfig(const std::string& key) const
{
    const auto* found = soundConfigs.entries.Find(key);
    return found ? *found : nullptr;
}

// ---------------------------------------------------------------- limits

bool SoundManager::IsActive(const SoundHandle& instance) const
{
    // Handles compare by instance and generation, so an ended play is not mistaken for the current
    // play of the same instance.
    return std::find(activeSounds_.begin(), activeSounds_.end(), instance) != activeSounds_.end();
}

void SoundManager::QueueForRemoval(const SoundHandle& instance)
{
    // The same play may be queued more than once. The pass handles the first entry, after which
    // the others no longer match an active sound.
    if (IsActive(instance)) soundsToRemove_.push_back(instance);
}

// The added 1 stands for the sound about to start. With a maximum of 3 and 3 sounds listed, 3 + 1
// > 3 queues the last one; with 2 listed nothing is queued. Only one sound makes room per call.
void SoundManager::ApplyGlobalLimit()
{
    // The list only shrinks at the pass: plays in one frame at the limit each take the
    // sound that is last at that moment, which may be the one the previous play started.
    if (!activeSounds_.empty() && static_cast<long long>(activeSounds_.size()) + 1 > maxSoundsCount)
        QueueForRemoval(activeSounds_.back());
}

void SoundManager::CheckActiveSounds(const std::string& key)
{
    ApplyGlobalLimit();
    auto list = activeSoundsByKey_.find(key);
    if (list == activeSoundsByKey_.end()) return;
    // The pass does not touch the lists by key, so handles of ended plays stay in them until this
    // point. They must go before the count, or they would use up the key's limit.
    std::erase_if(list->second, [](const SoundHandle& h) {
        AudioSourceWrapper* instance = Live(h);
        return !instance || !instance->IsValid();
    });
    auto limit = soundsLimiter.find(key);
    if (limit == soundsLimiter.end() || list->second.empty()) return;
    if (static_cast<long long>(list->second.size()) + 1 > limit->second) {
        // The newest sound gives way and the older ones play on. It leaves this list at once, not
        // at the pass: with a limit of 2 and a and b playing, starting c drops b, and starting d
        // in the same frame drops c, while a stays.
        SoundHandle newest = list->second.back();
        list->second.pop_back();
        QueueForRemoval(newest);
    }
}

void SoundManager::AddToActiveSounds(const std::string& key, AudioSourceWrapper* instance)
{
    activeSounds_.emplace_back(instance);
    // The list by key serves the per-key limit; the pass and the switches work from activeSounds_
    // alone.
    activeSoundsByKey_[key].emplace_back(instance);
    ++startedCount_;
}

// ---------------------------------------------------------------- instances

void SoundManager::NoteMissingKey(const std::string& key)
{
    // A key is noted once, so a sound asked for in every frame warns only the first time.
    // CountsText reports how many keys were noted.
    if (std::find(missingKeys_.begin(), missingKeys_.end(), key) != missingKeys_.end()) return;
    missingKeys_.push_back(key);
    // Unsilenced, the error reaches the caller, who reports it.
    if (silenceNoSoundExceptions) CustomDebug::LogWarning(Replace0(SoundNotFoundFormat, key), this);
}

// Tries a resting copy first, then a new copy of the template, and without a template builds a
// plain object. The result is always named after the key when one is returned, and PutToRest
// relies on that name to file the copy.
AudioSourceWrapper* SoundManager::MakeInstance(const std::string& key)
{
    Engine::GameObject* made = nullptr;
    AudioSourceWrapper* instance = nullptr;
    if (Engine::GameObject* original = audioSourceWrapperTemplate.Get()) {
        const auto* templateWrapper = original->GetComponent<AudioSourceWrapper>();
        if (templateWrapper && templateWrapper->source.IsAlive()) {
            instance = TakeResting(key, *templateWrapper);
            if (!instance) {
                instance = Engine::Instantiate(templateWrapper, GetTransform(), false);
                // This mark is what PutToRest and TakeResting compare with the current template. A
                // copy without it would be destroyed at the end of its play and not kept.
                if (instance) instance->SetMadeFrom(original);
            }
            made = instance ? instance->GetGameObject() : nullptr;
        }
        // Reached with no instance when the template lacks a wrapper or a source, and with a
        // useless one when the copy came without its source; that copy is destroyed.
        if (!instance || !instance->source.IsAlive()) {
            if (made) Engine::Destroy(made);
            // Logged once per manager, since later plays from the same template would repeat it.
            if (!templateReported_)
                CustomDebug::LogError("[SoundManager] The template '" + original->Name() +
                                          "' has no AudioSourceWrapper with an audio source: no sound is played",
                                      this);
            templateReported_ = true;
            return nullptr;
        }
    } else {
        // A manager made by the singleton base has no template: a plain source serves.
        made = Engine::GameObject::Create(key);
        made->GetTransform()->SetParent(GetTransform(), false);
        auto* source = made->AddComponent<Engine::AudioSource>();
        // The clip and the settings come later, in Initialize, so the source must not start by
        // itself.
        source->playOnAwake = false;
        // MadeFrom stays empty for this instance, so PutToRest destroys it after its play.
        instance = made->AddComponent<AudioSourceWrapper>();
        instance->source = source;
    }
    // A copy resting under its own key keeps the name, and renaming would take a heap block.
    if (made->Name() != key) made->SetName(key);
    return instance;
}

AudioSourceWrapper* SoundManager::TakeResting(const std::string& key, const AudioSourceWrapper& templateWrapper)
{
    auto list = resting_.find(key);
    if (list == resting_.end()) return nullptr;
    std::vector<Engine::Handle<AudioSourceWrapper>>& copies = list->second;
    const Engine::GameObject* original = templateWrapper.GetGameObject();
    // Each entry is popped before it is checked, so dead and outdated ones leave the pool as they
    // are met. The search ends at the first copy that fits or with an empty list.
    while (!copies.empty()) {
        AudioSourceWrapper* instance = copies.back().Get();
        copies.pop_back();
        if (IsGoing(instance) || IsGoing(instance->GetGameObject())) continue;
        Engine::AudioSource* source = instance->source.Get();
        // A copy of an earlier template, or one that lost its source, is no copy of this one.
        if (!source || !(instance->MadeFrom() == audioSourceWrapperTemplate)) {
            Engine::Destroy(instance->GetGameObject());
            continue;
        }
        // As Instantiate would make it: the template's settings and local pose, then switched
        // on as the template is (a source that plays on awake starts with the template's clip).
        CopySourceSettings(*templateWrapper.source.Get(), *source);
        // No parent is set here, because PutToRest has already brought the copy back under the
        // manager.
        const Engine::Transform* from = original->GetTransform();
        Engine::Transform* to = instance->GetTransform();
        to->SetLocalPositionAndRotation(from->LocalPosition(), from->LocalRotation());
        to->SetLocalScale(from->LocalScale());
        // Woken before it is switched on, so nothing that runs on activation finds it still
        // resting.
        instance->Wake();
        instance->GetGameObject()->SetActive(original->ActiveSelf());
        return instance;
    }
    return nullptr;
}

void SoundManager::PutToRest(AudioSourceWrapper& instance)
{
    Engine::GameObject* object = instance.GetGameObject();
    // A plain instance has no template to be made like again, and a copy of an earlier
    // template would never be taken: both go as they always did.
    if (instance.MadeFrom().IsEmpty() || !(instance.MadeFrom() == audioSourceWrapperTemplate) ||
        !instance.source.IsAlive()) {
        // Destroyed without Rest, so its generation does not change; handles to it are turned away
        // by Live because a destroy is pending.
        Engine::Destroy(object);
        return;
    }
    // From here on the handles of the play resolve to nothing, including those still in the
    // manager's lists.
    instance.Rest();
    // Back under the manager, so that nothing a caller hung it on takes it along.
    Engine::Transform* self = GetTransform();
    if (object->GetTransform()->Parent() != self) object->GetTransform()->SetParent(self, false);
    object->SetActive(false);
    // The object's name serves as the pool key, so it has to stay the sound's key for as long as
    // the sound plays.
    resting_[object->Name()].emplace_back(&instance);
}

AudioSourceWrapper* SoundManager::MakeSound(const std::string& key, const Engine::Vector3& position,
                                            FinishPlayCallback finishPlayCallback, PlayFault& fault)
{
    fault = PlayFault::None;
    std::shared_ptr<SoundConfig> config = FindConfig(key);
    if (!config) {
        NoteMissingKey(key);
        fault = PlayFault::UnknownKey;
        return nullptr;
    }
    // When missing sounds are silenced, the play goes on without a clip: Initialize marks the clip
    // as unavailable, and an active instance is then ended by the next pass, with its finish
    // callback still run.
    if (!config->HasClipSource() && !silenceNoSoundExceptions) {
        fault = PlayFault::NoClip;
        return nullptr;
    }
    // A manager on its way out makes nothing more.
    if (IsGoing(this) || IsGoing(GetGameObject())) return nullptr;
    AudioSourceWrapper* instance = MakeInstance(key);
    if (!instance) return nullptr;
    // A world position, which replaces the one the instance got from the template's local pose.
    instance->GetTransform()->SetPosition(position);
    instance->Initialize(*config, std::move(finishPlayCallback), key);
    // Has to follow Initialize, which sets the sound type that picks the switch.
    const bool audible = (instance->TypeOfSound() == SoundType::Music ? isMusicEnabled_ : isSoundEnabled_) && !isBlocked_;
    instance->SetIsMuted(!audible);
    return instance;
}

// Turns a fault into an exception once the attempt is over. A null instance with no fault, as from
// a broken template or a manager being destroyed, passes without one.
void SoundManager::ThrowFault(PlayFault fault, const std::string& key) const
{
    if (silenceNoSoundExceptions) return;
    if (fault == PlayFault::UnknownKey) throw Engine::KeyNotFoundException(Replace0(SoundNotFoundFormat, key));
    if (fault == PlayFault::NoClip) throw Engine::NullReferenceException(Replace0(SoundWithoutClipFormat, key));
}

// The instance is set up but neither started nor listed as active. The limits do not count it and
// the pass does not end it, so that is left to the caller.
IAudioSourceWrapper* SoundManager::InstantiateSound(const std::string& key, const Engine::Vector3& position,
                                                    FinishPlayCallback finishPlayCallback)
{
    PlayFault fault = PlayFault::None;
    AudioSourceWrapper* instance = MakeSound(key, position, std::move(finishPlayCallback), fault);
    ThrowFault(fault, key);
    return instance;
}

IAudioSourceWrapper* SoundManager::Play(const std::string& key, FinishPlayCallback finishPlayCallback)
{
    return Play(key, GetTransform()->Position(), std::move(finishPlayCallback));
}

IAudioSourceWrapper* SoundManager::AddSoundAndPlay(const std::string& key, std::shared_ptr<Engine::AudioClip> soundClip,
                                                   FinishPlayCallback finishPlayCallback)
{
    // A key that is already in the table keeps its configuration, and soundClip then goes unused.
    // The limiter of -1 sets no limit.
    if (!ContainsSound(key)) AddSound(key, std::move(soundClip), false, -1);
    return Play(key, std::move(finishPlayCallback));
}

IAudioSourceWrapper* SoundManager::Play(const std::string& key, const Engine::Vector3& position,
                                        FinishPlayCallback finishPlayCallback)
{
    PlayFault fault = PlayFault::None;
    IAudioSourceWrapper* instance = TryPlay(key, position, std::move(finishPlayCallback), fault);
    ThrowFault(fault, key);
    return instance;
}

IAudioSourceWrapper* SoundManager::TryPlay(const std::string& key, const Engine::Vector3& position,
                                           FinishPlayCallback finishPlayCallback, PlayFault& fault)
{
    // Both limits come before the look-up: a play that then fails has still made room.
    CheckActiveSounds(key);
    AudioSourceWrapper* instance = MakeSound(key, position, std::move(finishPlayCallback), fault);
    if (!instance) return nullptr;
    // Asks for playback even if the clip is still loading; the instance then starts when the clip
    // arrives.
    instance->Play();
    AddToActiveSounds(key, instance);
    return instance;
}

IAudioSourceWrapper* SoundManager::PlaySoundWithFade(const std::string& key, float targetVolume, float duration,
                                                     FinishPlayCallback finishPlayCallback)
{
    CheckActiveSounds(key);
    // The instance gets no finish callback: the caller's goes to the fade below and runs when the
    // target volume is reached, not when the sound ends. The static cast holds because
    // InstantiateSound returns nothing but AudioSourceWrapper instances or null.
    auto* instance = static_cast<AudioSourceWrapper*>(InstantiateSound(key, GetTransform()->Position(), nullptr));
    if (!instance) return nullptr;
    PlaySoundWithFade(instance, targetVolume, duration, std::move(finishPlayCallback));
    AddToActiveSounds(key, instance);
    return instance;
}

void SoundManager::PlaySoundWithFade(IAudioSourceWrapper* instance, float targetVolume, float duration,
                                     FinishPlayCallback finishPlayCallback)
{
    AudioSourceWrapper* wrapper = AsWrapper(instance);
    if (!wrapper) return;
    // The tween runs over many frames, in which the sound may end and its instance be taken for
    // another play, so the lambdas keep a handle and not the pointer.
    const SoundHandle handle(wrapper);
    // Real time: a paused game (time scale 0) still fades.
    wrapper->SetVolume(0.0f);
    // The tween drives a progress from 0 to 1 that scales the target: a target of 0.8 gives a
    // volume of 0.4 at progress 0.5. The configured volume plays no part.
    Engine::Tweens::To([] { return 0.0f; },
                       [handle, targetVolume](float progress) {
                           if (AudioSourceWrapper* live = handle.Get()) live->SetVolume(targetVolume * progress);
                       },
                       1.0f, duration)
        ->SetUpdate(true)
        ->SetTarget(wrapper)
        ->OnComplete([handle, callback = std::move(finishPlayCallback)] {
            // An instance gone meanwhile is not handed out.
            if (AudioSourceWrapper* live = handle.Get(); live && callback) callback(live);
        });
    // The volume is already 0 here, so the sound does not begin at its configured level.
    wrapper->Play();
}

void SoundManager::StopSoundWithFade(IAudioSourceWrapper* instance, float duration,
                                     std::function<void()> callbackSoundFinishFadeOut)
{
    AudioSourceWrapper* wrapper = AsWrapper(instance);
    if (!wrapper) return;
    // The fade begins at the volume the sound has now: from 0.4, progress 0.25 gives 0.4 * 0.75 =
    // 0.3.
    const float startVolume = wrapper->Volume();
    const SoundHandle handle(wrapper);
    // The manager can be destroyed before the fade completes, so it is held by a handle as well.
    const Engine::Handle<SoundManager> self(this);
    Engine::Tweens::To([] { return 0.0f; },
                       [handle, startVolume](float progress) {
                           if (AudioSourceWrapper* live = handle.Get()) live->SetVolume(startVolume * (1.0f - progress));
                       },
                       1.0f, duration)
        ->SetUpdate(true)
        ->SetTarget(wrapper)
        ->OnComplete([handle, self, callback = std::move(callbackSoundFinishFadeOut)] {
            // The pass destroys it only when the manager owns it.
            if (SoundManager* manager = self.Get()) manager->soundsToRemove_.push_back(handle);
            // Runs when the fade completes even if the sound or the manager is gone by then,
            // unlike the fade-in's callback, which needs a live instance to hand out.
            if (callback) callback();
        });
}

// Weighs only the overall limit, as there is no key to look up, and does not list the instance.
// One from InstantiateSound stays outside the pass after this call.
void SoundManager::Play(IAudioSourceWrapper* instance)
{
    AudioSourceWrapper* wrapper = AsWrapper(instance);
    if (!wrapper) return;
    ApplyGlobalLimit();
    wrapper->Play();
}

void SoundManager::Pause(IAudioSourceWrapper* instance, const std::string& reason)
{
    if (AudioSourceWrapper* wrapper = AsWrapper(instance)) wrapper->Pause(reason);
}

// Reaches the sounds active at this moment; one started afterwards is not paused by it.
void SoundManager::PauseAll(const std::string& reason)
{
    ForEachActive([&](AudioSourceWrapper* instance) { instance->Pause(reason); });
}

void SoundManager::Unpause(IAudioSourceWrapper* instance, const std::string& reason)
{
    if (AudioSourceWrapper* wrapper = AsWrapper(instance)) wrapper->Unpause(reason);
}

void SoundManager::UnpauseAll(const std::string& reason)
{
    ForEachActive([&](AudioSourceWrapper* instance) { instance->Unpause(reason); });
}

void SoundManager::Mute(IAudioSourceWrapper* instance, const std::string& reason)
{
    if (AudioSourceWrapper* wrapper = AsWrapper(instance)) wrapper->Mute(reason);
}

void SoundManager::MuteAll(const std::string& reason)
{
    ForEachActive([&](AudioSourceWrapper* instance) { instance->Mute(reason); });
}

void SoundManager::Unmute(IAudioSourceWrapper* instance, const std::string& reason)
{
    if (AudioSourceWrapper* wrapper = AsWrapper(instance)) wrapper->Unmute(reason);
}

void SoundManager::UnmuteAll(const std::string& reason)
{
    ForEachActive([&](AudioSourceWrapper* instance) { instance->Unmute(reason); });
}

void SoundManager::SetMuted(IAudioSourceWrapper* instance, bool isMuted, const std::string& reason)
{
    if (isMuted) Mute(instance, reason);
    else Unmute(instance, reason);
}

void SoundManager::SetMutedAll(bool isMuted, const std::string& reason)
{
    ForEachActive([&](AudioSourceWrapper* instance) { SetMuted(instance, isMuted, reason); });
}

// True means that the removal is queued: the source plays on until the pass. An instance that is
// null, resting or not in the active list gives false.
bool SoundManager::Stop(IAudioSourceWrapper* instance)
{
    AudioSourceWrapper* wrapper = AsWrapper(instance);
    if (!wrapper) return false;
    const SoundHandle handle(wrapper);
    if (!IsActive(handle)) return false;
    soundsToRemove_.push_back(handle);
    return true;
}

void SoundManager::StopAll()
{
    // Stop only adds to the removal queue, so the list does not change during the loop. A handle
    // whose play has ended gives null, which Stop turns away.
    for (std::size_t i = 0; i < activeSounds_.size(); ++i) Stop(activeSounds_[i].Get());
}

// ---------------------------------------------------------------- per frame

void SoundManager::ReapSounds()
{
    // The first loop polls the sounds and queues those that are done; the second works off the
    // queue. Handles that no longer resolve are only noted here and swept at the end, since
    // erasing would upset the running loop.
    bool dirty = false;
    const float deltaTime = Engine::Time::UnscaledDeltaTime();
    for (const SoundHandle& handle : activeSounds_) {
        AudioSourceWrapper* instance = Live(handle);
        if (!instance) {
            dirty = true;
            continue;
        }
        instance->CustomUpdate(deltaTime);
        // A sound that Stop has already queued may be added again; the second entry finds nothing
        // left to do.
        if (instance->IsDone()) soundsToRemove_.push_back(handle);
    }
    // Only what is queued now: a finish callback that plays or stops queues for the next pass.
    const std::size_t queued = soundsToRemove_.size();
    for (std::size_t i = 0; i < queued; ++i) {
        // Copied, because a finish callback may add to soundsToRemove_ and make the vector move
        // its storage.
        const SoundHandle handle = soundsToRemove_[i];
        AudioSourceWrapper* instance = Live(handle);
        if (!instance) continue;
        auto at = std::find(activeSounds_.begin(), activeSounds_.end(), handle);
        // Drops a queued sound the manager does not own, such as a caller's own instance after
        // StopSoundWithFade: it gets no finish callback and is not put to rest.
        if (at == activeSounds_.end()) continue;
        // Off the list before the callback runs, so a sound started by the callback finds the
        // place free, and a Stop on this one returns false.
        activeSounds_.erase(at);
        if (const FinishPlayCallback& callback = instance->FinishPlayCallback()) {
            // One failing callback neither stops the pass nor keeps its sound alive.
            try {
                // Run from a copy, so the function stays whole even if the callback destroys the
                // instance that stores it.
                FinishPlayCallback run = callback;
                run(instance);
            } catch (const std::exception& e) {
                CustomDebug::LogError(std::string("[SoundManager] A finish callback failed: ") + e.what(), this);
            }
        }
        // Looked up again, because the callback may have destroyed the instance.
        if (AudioSourceWrapper* still = Live(handle)) PutToRest(*still);
    }
    // Removes just the entries handled above. What callbacks queued meanwhile moves to the front
    // for the next pass.
    soundsToRemove_.erase(soundsToRemove_.begin(), soundsToRemove_.begin() + static_cast<std::ptrdiff_t>(queued));
    if (dirty) std::erase_if(activeSounds_, [](const SoundHandle& h) { return Live(h) == nullptr; });
    // Taken at the end of a pass, so the peak counts the sounds left playing and not a burst that
    // was cut back within the frame.
    peakActiveCount_ = std::max(peakActiveCount_, static_cast<int>(activeSounds_.size()));
}

// Makes room in the lists and puts spare copies to rest for each key that has copies resting or in
// play, so later plays of those keys find both ready.
void SoundManager::AddHeadroom()
{
    // The most sounds a pass leaves playing, on top of which a later frame's burst lands.
    const std::size_t survivors = static_cast<std::size_t>(std::max(maxSoundsCount, 0));
    // Both lists get room based on the larger capacity. With a capacity of 16 and a maximum of 8
    // sounds, that is 16 + 2 + 2 + 8 = 28 entries.
    std::size_t most = std::max(activeSounds_.capacity(), soundsToRemove_.capacity());
    activeSounds_.reserve(most + most / 8 + 2 + survivors);
    soundsToRemove_.reserve(most + most / 8 + 2 + survivors);
    for (auto& [key, list] : activeSoundsByKey_) list.reserve(list.capacity() + list.capacity() / 8 + 2 + survivors);

    Engine::GameObject* original = audioSourceWrapperTemplate.Get();
    const auto* templateWrapper = original ? original->GetComponent<AudioSourceWrapper>() : nullptr;
    // The lists have their room by now; only the spare copies need a usable template and a manager
    // that is staying.
    if (!templateWrapper || !templateWrapper->source.IsAlive() || IsGoing(this) || IsGoing(GetGameObject())) return;
    // A key's copies, resting or in play, are as many as it has had in play at once.
    std::vector<std::pair<std::string, std::size_t>> counts;
    for (const auto& [key, copies] : resting_)
        counts.emplace_back(key, std::count_if(copies.begin(), copies.end(), [](const Engine::Handle<AudioSourceWrapper>& h) {
                                return !IsGoing(h.Get());
                            }));
    for (const SoundHandle& handle : activeSounds_) {
        const AudioSourceWrapper* instance = Live(handle);
        if (!instance) continue;
        // The name is the key the copy will be filed under when it comes to rest, so copies in
        // play add to the same count as the resting ones.
        const std::string& key = instance->GetGameObject()->Name();
        auto at = std::find_if(counts.begin(), counts.end(), [&](const auto& count) { return count.first == key; });
        if (at == counts.end()) counts.emplace_back(key, 1);
        else ++at->second;
    }
    for (const auto& [key, count] : counts) {
        // The counts were gathered first because this look-up can add a key to resting_, which
        // must not happen while that map is being walked.
        std::vector<Engine::Handle<AudioSourceWrapper>>& copies = resting_[key];
        // For a key with 5 copies and a maximum of 8 sounds, this makes 0 + 2 + 8 = 10 more.
        const std::size_t more = count / 8 + 2 + survivors;
        // Leaves room for the copies in play to come back to, besides the new ones.
        copies.reserve(copies.size() + count + more);
        for (std::size_t i = 0; i < more; ++i) {
            AudioSourceWrapper* made = Engine::Instantiate(templateWrapper, GetTransform(), false);
            if (!made || !made->source.IsAlive()) {
                if (made) Engine::Destroy(made->GetGameObject());
                // One bad copy ends the whole job, as the other keys would be copied from the same
                // template.
                return;
            }
            // The mark and the name must both be set before PutToRest: without the mark it would
            // destroy the copy, and the name decides the key it rests under.
            made->SetMadeFrom(original);
            made->GetGameObject()->SetName(key);
            PutToRest(*made);
        }
    }
}

std::string SoundManager::CountsText() const
{
    // Reads like "sounds: 12 started, peak 4 active, 1 missing keys". The first number counts
    // plays and not instances, so one copy played three times adds 3.
    return "sounds: " + std::to_string(startedCount_) + " started, peak " + std::to_string(peakActiveCount_) +
           " active, " + std::to_string(missingKeys_.size()) + " missing keys";
}

} // namespace Modules::Audio

BRIM_COMPONENT(Modules::Audio::SoundManager, "Modules.Sound",
               .Implements<Modules::General::ISoundManager>()
                   .Implements<Modules::General::IInitializableService>()
                   .Attribute(Modules::General::InitQueueServiceAttribute(
                       Modules::Audio::SoundManager::InitQueueOrder, Engine::TypeOf<Modules::General::ISoundManager>())))
