/*
 * Plays, stops and pauses named sounds on pooled SoundObjects. A play looks up the item, passes
 * its time and instance limits, picks a variant in PlayAudioItem, and PlayAudioSubItem then
 * configures and starts an object for it. The static functions work on the live manager and have a
 * fallback result when there is none. Stops and pauses find their targets among the registered
 * SoundObjects, not in a list kept here. The minimum gap between plays is measured on a static
 * clock that Update advances, so it stands still between updates.
 */
#include "modules/audio/SoundsManager.h"

#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "framework/common/CustomDebug.h"
#include "framework/common/Extensions.h"
#include "framework/common/RegisteredComponent.h"
#include "framework/common/SceneObjectExtensions.h"
#include "framework/pools/ObjectPoolController.h"

#include <algorithm>

namespace Modules::Audio::Legacy {

using Corvel::CustomDebug;

// Negative means the clock has not started. Being static, the three values outlive a manager, and
// its successor carries the clock on.
double SoundsManager::lastSystemTime = -1.0;
double SoundsManager::systemDeltaTime = -1.0;
double SoundsManager::systemTime = -1.0;

namespace {

constexpr const char* kNoListener = "No AudioListener found in the scene";

void WarnMissingItem(const std::string& audioID)
{
    CustomDebug::LogWarning("Audio item with name '" + audioID + "' does not exist");
}

bool IsPlayingNotPaused(const SoundObject* o) { return o->IsPlaying() && !o->IsPaused(); }

} // namespace

// Calls f on objects that are playing and not paused, and with includePaused on paused ones too.
template <class F>
void SoundsManager::ForEachObject(bool includePaused, F&& f)
{
    // A copy: stops and pauses may return objects to their pools meanwhile.
    const std::vector<Corvel::RegisteredComponent*> all =
        Corvel::RegisteredComponentController::GetAllOfType(Engine::TypeOf<SoundObject>());
    // Handles, because f may destroy an object that comes later in the list; a raw pointer to it
    // would dangle.
    std::vector<Engine::Handle<SoundObject>> handles;
    handles.reserve(all.size());
    for (Corvel::RegisteredComponent* c : all) handles.emplace_back(static_cast<SoundObject*>(c));
    for (const auto& h : handles) {
        SoundObject* o = h.Get();
        if (!o) continue;
        // The state is tested when the object's turn comes, so a change made by an earlier f
        // counts.
        if (IsPlayingNotPaused(o) || (includePaused && o->IsPaused())) f(o);
    }
}

SoundsManager* SoundsManager::Live() { return Instance(); }

StreamingAudioBuffer* SoundsManager::StreamingBuffer()
{
    return Corvel::SceneObjectExtension::GetRequiredComponent(GetGameObject(), streamingBuffer);
}

// ---------------------------------------------------------------- table

std::shared_ptr<SoundsCategory> SoundsManager::GetCategory(const std::string& name) const
{
    // The first category of that name in table order wins; null entries are passed over.
    for (const auto& category : AudioCategories)
        if (category && category->Name == name) return category;
    return nullptr;
}

// Running this again renews owner links and shares but leaves lastChosen and lastPlayedTime alone,
// so sequences and play gaps carry on.
void SoundsManager::ValidateSounds()
{
    for (const auto& category : AudioCategories)
        if (category) category->Initialize(this);
}

void SoundsManager::AllSoundItems()
{
    items.clear();
    for (const auto& category : AudioCategories) {
        if (!category) continue;
        for (const auto& item : category->AudioItems) {
            if (!item) continue;
            // The first item of a name keeps it. A later duplicate cannot be reached by name and
            // is logged again at each rebuild of the index.
            if (items.contains(item->Name)) {
                CustomDebug::LogError(item->Name + " " + category->Name);
                continue;
            }
            items.emplace(item->Name, item);
        }
    }
}

// Owner links and index are rebuilt for each lookup, so a change in the table takes effect at the
// next call, at the cost of a walk through the whole table. The links have to be set before the
// item is handed out, because PlayAudioItem asks it for its category.
std::shared_ptr<SoundItem> SoundsManager::GetAudioItem(const std::string& audioID)
{
    ValidateSounds();
    AllSoundItems();
    auto it = items.find(audioID);
    return it == items.end() ? nullptr : it->second;
}

Engine::GameObject* SoundsManager::GetTemplateForSoundType(SoundClipType type) const
{
    const SoundObject* found = nullptr;
    switch (type) {
    case SoundClipType::Clip: found = SimpleSoundTemplate.Get(); break;
    case SoundClipType::StreamingClip: found = StreamingSoundTemplate.Get(); break;
    case SoundClipType::Native: found = NativeSoundTemplate.Get(); break;
    // Unknown has no template. The null result makes PlayAudioSubItem log the variant and give up.
    default: break;
    }
    return found ? found->GetGameObject() : nullptr;
}

// ---------------------------------------------------------------- plays

SoundObject* SoundsManager::Play(const std::string& audioID, float volume, const Engine::Vector3& worldPosition,
                                 Engine::GameObject* parentObj, bool /*playWithoutAudioObject*/,
                                 bool /*useExistingAudioObject*/)
{
    (void)volume; // the item's and the variant's volumes decide
    if (audioDisabled) return nullptr;
    std::shared_ptr<SoundItem> item = GetAudioItem(audioID);
    if (!item) {
        WarnMissingItem(audioID);
        return nullptr;
    }
    // An item played at 10.0 with a gap of 0.05 is refused until 10.05. Two plays between clock
    // updates see the same time, so any positive gap refuses the second. An item that has not
    // played yet holds -1 and passes.
    if (item->lastPlayedTime > 0 && systemTime < item->lastPlayedTime + item->MinTimeBetweenPlays) return nullptr;
    if (item->MaxInstanceCount > 0) {
        // Paused objects are left out and do not count towards the limit.
        std::vector<SoundObject*> playing = GetPlayingAudioObjects(item->Name, false);
        if (static_cast<std::int32_t>(playing.size()) >= item->MaxInstanceCount) {
            if (item->SkipWhenExeeded) return nullptr;
            // The smallest start time is the oldest; on a tie the first one found stays. The list
            // cannot be empty here, as it holds at least MaxInstanceCount objects and that is
            // above 0, so oldest is set before its use.
            SoundObject* oldest = nullptr;
            for (SoundObject* o : playing)
                if (!oldest || o->StartPlayingTime() < oldest->StartPlayingTime()) oldest = o;
            oldest->Stop(oldest->SubItem() ? oldest->SubItem()->FadeOut : 0.0f);
        }
    }
    if (item->SubItemPickMode == SoundPickSubItemMode::Simultaneously) {
        // Puts the sequence back to its start: the pick below takes variant 0, and the routine's
        // picks then step through 1, 2 and so on. The caller gets the object of variant 0; the
        // others are not returned.
        item->lastChosen = -1;
        SoundObject* first = PlayAudioItem(item, worldPosition, parentObj);
        if (item->subItems.size() > 1)
            Engine::Routines::Start(this, PlaySimultaneously(item, worldPosition, parentObj, parentObj != nullptr));
        return first;
    }
    return PlayAudioItem(item, worldPosition, parentObj);
}

// Item and position are taken by value because the routine runs on after Play has returned;
// references could dangle after a wait. The parent is a handle, since it may be destroyed during a
// wait.
Engine::Routine SoundsManager::PlaySimultaneously(std::shared_ptr<SoundItem> item, Engine::Vector3 worldPosition,
                                                  Engine::Handle<Engine::GameObject> parent, bool hadParent)
{
    const std::size_t count = item->subItems.size();
    for (std::size_t i = 1; i < count; ++i) {
        // Zero still goes through the wait; a negative value skips it.
        if (item->delayBetweenSubItemsInSequence >= 0.0f)
            co_await Engine::WaitForSeconds{item->delayBetweenSubItemsInSequence};
        // A dead parent and no parent both give null from the handle. hadParent tells them apart:
        // without it, variants of a destroyed parent would play on under the manager.
        if (hadParent && !parent.IsAlive()) continue;
        PlayAudioItem(item, worldPosition, parent.Get());
    }
}

SoundObject* SoundsManager::PlayAudioItem(const std::shared_ptr<SoundItem>& item, const Engine::Vector3& worldPosition,
                                          Engine::GameObject* parentObj)
{
    std::shared_ptr<SoundSubItem> subItem = item->ChooseSubItems(item->SubItemPickMode);
    // Nothing was picked, for example from an empty item or one in Disabled mode with several
    // variants. The play time stays as it was, so this attempt does not hold back the next.
    if (!subItem) return nullptr;
    // Set before the object is made, so a play that then yields no object still starts the gap. In
    // Simultaneously mode each variant sets it anew.
    item->lastPlayedTime = systemTime;
    return PlayAudioSubItem(item->Category(), item, subItem, worldPosition, parentObj, false, nullptr, {});
}

// Starts one variant and returns its object, or null when the template is missing, the volume is
// zero or no usable instance came from the pool. onLoad runs within this call, after Play on the
// object, and not at all on a null result.
SoundObject* SoundsManager::PlayAudioSubItem(const std::shared_ptr<SoundsCategory>& category,
                                             const std::shared_ptr<SoundItem>& item,
                                             const std::shared_ptr<SoundSubItem>& subItem,
                                             const Engine::Vector3& worldPosition, Engine::GameObject* parentObj,
                                             bool /*playWithoutAudioObject*/, SoundObject* existingAudioObj,
                                             const std::function<void(SoundObject*)>& onLoad)
{
    const std::string categoryName = category ? category->Name : std::string();
    const SoundClipType type = subItem->SubItemType();
    Engine::GameObject* sourceTemplate = GetTemplateForSoundType(type);
    if (!sourceTemplate) {
        CustomDebug::LogError("missing prefab for sound : " + categoryName + "/" + item->Name +
                              "   with type : " + Legacy::ToString(type));
        CustomDebug::LogError(subItem->clipref.FullPath());
        return nullptr;
    }

    float volume = subItem->Volume;
    // The clamp belongs to the random part: 0.9 with a draw of 0.2 gives 1, while a variant
    // without RandomVolume keeps its Volume unclamped.
    if (subItem->RandomVolume != 0.0f)
        volume = Engine::Mathf::Clamp01(volume + SoundUtility::RandomRange(-subItem->RandomVolume, subItem->RandomVolume));
    // Main 0.8, category chain 0.5 and item 0.5 give 0.2. An item whose category is gone counts a
    // category factor of 1.
    const float master = mainVolume * (category ? category->VolumeTotal() : 1.0f) * item->Volume;
    // Checked before anything is instantiated, so a silent play takes no object from the pool.
    if (!PlayWithZeroVolume && volume * master <= 0.0f) return nullptr;

    // The most specific template wins as a whole: item over category over manager. Values of
    // several templates are not mixed.
    const Legacy::SoundSettings* settings = SoundSettings.Get();
    if (category)
        if (const Legacy::SoundSettings* o = category->SoundSettingsOverride.Get()) settings = o;
    if (const Legacy::SoundSettings* o = item->SoundSettingsOverride.Get()) settings = o;

    SoundObject* object = existingAudioObj;
    if (!object) {
        Engine::GameObject* instance =
            Corvel::ObjectPoolController::Instantiate(sourceTemplate, worldPosition, Engine::Quaternion::identity);
        if (!instance) return nullptr;
        if (!item->DestroyOnLoad) Engine::DontDestroyOnLoad(instance);
        // Without a parent the object hangs under the manager.
        instance->GetTransform()->SetParent(parentObj ? parentObj->GetTransform() : GetTransform());
        object = instance->GetComponent<SoundObject>();
        if (!object) {
            CustomDebug::LogError("missing prefab for sound : " + categoryName + "/" + item->Name +
                                  "   with type : " + Legacy::ToString(type));
            // An instance without a SoundObject is given back here, as no caller would hold it.
            Corvel::ObjectPoolController::Destroy(instance);
            return nullptr;
        }
        // A pooled object may come back from a music play.
        object->SetIsMusic(false);
    }
    object->GetGameObject()->SetName("SoundObject:" + subItem->Name());
    object->SetSubItem(subItem);
    // Has to come before the setters below: the template carries volume, loop, pan, pitch and
    // distances of its own and would overwrite the item's and variant's values.
    if (settings) object->ApplySettings(*settings);
    if (item->overrideAudioSourceSettings) {
        object->SetMinDistance(item->audioSource_MinDistance);
        object->SetMaxDistance(item->audioSource_MaxDistance);
    }
    object->SetVolume(volume);
    object->SetMasterVolume(master);
    object->SetLoop(item->Loop == SoundLoopMode::LoopSubitem);
    object->SetPan(subItem->Pan2D);
    object->SetPitch(subItem->GetPitch());
    const float randomDelay = subItem->RandomDelay > 0.0f ? SoundUtility::RandomRange(0.0f, subItem->RandomDelay) : 0.0f;
    // The delays add up: a random part in [0, 0.5] with 0.2 on the variant and 0.1 on the item
    // starts the sound after 0.3 to 0.8 seconds.
    object->Play(randomDelay + subItem->Delay + item->Delay, subItem->FadeIn);
    if (onLoad) onLoad(object);
    return object;
}

// ---------------------------------------------------------------- static front

SoundObject* SoundsManager::Play(const std::string& audioID)
{
    SoundsManager* m = Live();
    if (!m) return nullptr;
    Engine::AudioListener* listener = GetCurrentAudioListener();
    if (!listener) {
        CustomDebug::LogWarning(kNoListener);
        return nullptr;
    }
    // Places the sound one forward vector ahead of the listener, so this overload needs a
    // listener.
    const Engine::Transform* t = listener->GetTransform();
    return m->Play(audioID, 1.0f, t->Position() + t->Forward(), nullptr, false, false);
}

SoundObject* SoundsManager::Play(const std::string& audioID, Engine::GameObject* parentObj)
{
    SoundsManager* m = Live();
    if (!m) return nullptr;
    // A null or destroyed parent is treated as none: the sound gets a default position and goes
    // under the manager.
    const Engine::Vector3 position = Engine::IsAlive(parentObj) ? parentObj->GetTransform()->Position() : Engine::Vector3();
    return m->Play(audioID, 1.0f, position, Engine::IsAlive(parentObj) ? parentObj : nullptr, false, false);
}

SoundObject* SoundsManager::Play(const std::string& audioID, const Engine::Vector3& pos)
{
    SoundsManager* m = Live();
    return m ? m->Play(audioID, 1.0f, pos, nullptr, false, false) : nullptr;
}

SoundObject* SoundsManager::Play(const std::string& audioID, const Engine::Vector3& worldPosition,
                                 Engine::GameObject* parentObj, float volume)
{
    SoundsManager* m = Live();
    return m ? m->Play(audioID, volume, worldPosition, Engine::IsAlive(parentObj) ? parentObj : nullptr, false, false)
             : nullptr;
}

SoundObject* SoundsManager::PlayMusic(const std::string& audioID) { return PlayMusic(audioID, 1.0f, 0.0f, 0.0f); }

SoundObject* SoundsManager::PlayMusic(const std::string& audioID, float volume, float /*delay*/, float /*startTime*/)
{
    SoundsManager* m = Live();
    if (!m) return nullptr;
    Engine::AudioListener* listener = GetCurrentAudioListener();
    if (!listener) {
        CustomDebug::LogWarning(kNoListener);
        return nullptr;
    }
    const Engine::Transform* t = listener->GetTransform();
    const Engine::Vector3 position = t->Position() + t->Forward();
    // The old track starts its own fade-out before the new one is played, so the two can overlap.
    if (SoundObject* current = m->currentMusic.Get(); current && current->IsPlaying())
        current->Stop(current->SubItem() ? current->SubItem()->FadeOut : 0.0f);
    SoundObject* music = m->Play(audioID, volume, position, nullptr, false, false);
    // Stored even when the play gave null; there is then no current music, although the old track
    // was told to stop.
    m->currentMusic = music;
    // Must follow the play, because PlayAudioSubItem clears the flag on the object it takes from
    // the pool.
    if (music) music->SetIsMusic(true);
    return music;
}

bool SoundsManager::StopMusic(float fadeOut)
{
    SoundsManager* m = Live();
    SoundObject* current = m ? m->currentMusic.Get() : nullptr;
    if (!current) return false;
    current->Stop(fadeOut);
    // The track stops being the current music at once, even while it still fades, so PauseMusic
    // and IsMusicPaused no longer see it.
    m->currentMusic.Reset();
    return true;
}

bool SoundsManager::PauseMusic(float fadeOut)
{
    SoundObject* current = GetCurrentMusic();
    if (!current) return false;
    // Music is paused under the empty source name, and UnpauseMusic has to release that same name.
    current->Pause(true, "", fadeOut);
    return true;
}

bool SoundsManager::UnpauseMusic(float /*fadeIn*/)
{
    SoundObject* current = GetCurrentMusic();
    if (!current || !current->IsPaused()) return false;
    // Releases just this one source. Music also held by another, such as "DisableAudio", stays
    // paused although the result is true.
    current->Pause(false, "", 0.0f);
    return true;
}

bool SoundsManager::IsMusicPaused()
{
    SoundObject* current = GetCurrentMusic();
    return current && current->IsPaused();
}

SoundObject* SoundsManager::GetCurrentMusic()
{
    SoundsManager* m = Live();
    return m ? m->currentMusic.Get() : nullptr;
}

bool SoundsManager::Stop(const std::string& audioID, float fadeOut)
{
    SoundsManager* m = Live();
    if (!m || !m->GetAudioItem(audioID)) {
        WarnMissingItem(audioID);
        return false;
    }
    std::vector<SoundObject*> playing = GetPlayingAudioObjects(audioID, false);
    // Stopping one object may destroy another in the list, so they are held by handle and looked
    // up again before each stop.
    std::vector<Engine::Handle<SoundObject>> handles(playing.begin(), playing.end());
    for (const auto& h : handles)
        if (SoundObject* o = h.Get()) o->Stop(fadeOut);
    return !playing.empty();
}

bool SoundsManager::Stop(const std::string& audioID, Engine::Transform* parentTransform, float fadeOut)
{
    SoundsManager* m = Live();
    if (!m || !m->GetAudioItem(audioID)) {
        WarnMissingItem(audioID);
        return false;
    }
    std::vector<SoundObject*> playing = GetPlayingAudioObjects(audioID, false);
    std::vector<Engine::Handle<SoundObject>> handles(playing.begin(), playing.end());
    // Compares the direct parent, so an object deeper below parentTransform keeps playing.
    for (const auto& h : handles)
        if (SoundObject* o = h.Get(); o && o->CachedTransform()->Parent() == parentTransform) o->Stop(fadeOut);
    return !playing.empty();
}

void SoundsManager::StopAllSounds(float fadeOut)
{
    // Paused objects are included; otherwise they could resume after everything was stopped.
    ForEachObject(true, [fadeOut](SoundObject* o) { o->Stop(fadeOut); });
}

void SoundsManager::PauseCategory(const std::string& categoryName, const std::string& pauseSource)
{
    ForEachObject(false, [&](SoundObject* o) {
        if (o->DoesBelongToCategory(categoryName)) o->Pause(true, pauseSource, 0.0f);
    });
}

bool SoundsManager::IsPlaying(const std::string& audioID) { return !GetPlayingAudioObjects(audioID, false).empty(); }

void SoundsManager::SetCategoryVolume(const std::string& categoryName, float volume)
{
    SoundsManager* m = Live();
    std::shared_ptr<SoundsCategory> category = m ? m->GetCategory(categoryName) : nullptr;
    if (!category) {
        CustomDebug::LogWarning("No audio category with name " + categoryName);
        return;
    }
    // Playing objects are not touched by this call. A new play picks the value up through
    // VolumeTotal.
    category->SetVolume(volume);
}

float SoundsManager::GetCategoryVolume(const std::string& categoryName)
{
    SoundsManager* m = Live();
    std::shared_ptr<SoundsCategory> category = m ? m->GetCategory(categoryName) : nullptr;
    if (!category) {
        CustomDebug::LogWarning("No audio category with name " + categoryName);
        // An unknown category reads the same as a silent one; the warning is what tells them
        // apart.
        return 0.0f;
    }
    return category->Volume();
}

// An empty soundID matches all sounds, so IsPlaying("") asks whether anything plays at all. The
// result holds raw pointers, valid as long as the objects live; callers that stop objects turn
// them into handles first.
std::vector<SoundObject*> SoundsManager::GetPlayingAudioObjects(const std::string& soundID, bool includePausedAudio)
{
    std::vector<SoundObject*> out;
    for (Corvel::RegisteredComponent* c : Corvel::RegisteredComponentController::ListOf(Engine::TypeOf<SoundObject>())) {
        auto* o = static_cast<SoundObject*>(c);
        if (!Engine::IsAlive(o)) continue;
        if (!(IsPlayingNotPaused(o) || (includePausedAudio && o->IsPaused()))) continue;
        if (!soundID.empty() && o->SoundID() != soundID) continue;
        out.push_back(o);
    }
    return out;
}

// Names the streaming variants in use, paused ones included; a clip playing twice is listed twice.
// The returned reference is to one shared vector that the next call clears, so copy it to keep it.
const std::vector<std::string>& SoundsManager::GetUsedAudioClipNames()
{
    static std::vector<std::string> names;
    names.clear();
    for (SoundObject* o : GetPlayingAudioObjects("", true))
        if (o->SubItem() && o->SubItem()->SubItemType() == SoundClipType::StreamingClip)
            names.push_back(o->SubItem()->Name());
    return names;
}

Engine::AudioListener* SoundsManager::GetCurrentAudioListener()
{
    SoundsManager* m = Live();
    if (!m) return nullptr;
    // The handle comes back empty once the listener is destroyed, which leads to a new search:
    // first the configured reference, then the scene. A miss is not remembered, so the scene is
    // searched again at the next call.
    if (Engine::AudioListener* cached = m->currentAudioListener.Get()) return cached;
    Engine::AudioListener* found = m->AudioListenerReference.Get();
    if (!found) found = Engine::FindObjectOfType<Engine::AudioListener>();
    m->currentAudioListener = found;
    return found;
}

void SoundsManager::UpdateSystemTime()
{
    const double now = Corvel::SystemTime::TimeSinceLaunch();
    // The first call sets the clock to 0 and later ones add the time passed: readings of 100.0 and
    // 100.5 give 0 and then 0.5.
    if (lastSystemTime >= 0.0) {
        systemDeltaTime = now - lastSystemTime;
        systemTime += systemDeltaTime;
    } else {
        systemDeltaTime = 0.0;
        systemTime = 0.0;
    }
    lastSystemTime = now;
}

// ---------------------------------------------------------------- switches

void SoundsManager::SetDisableAudio(bool value)
{
    if (audioDisabled == value) return;
    // Pauses what is already there; Play refuses new sounds while the flag is set. Switching back
    // on releases this source name alone, so sounds paused for other reasons stay paused.
    PauseAllSounds(value, "DisableAudio");
    audioDisabled = value;
}

void SoundsManager::SetVolume(float value)
{
    if (mainVolume == value) return;
    mainVolume = value;
    ForEachObject(true, [value](SoundObject* o) { o->SetMasterVolume(value); });
}

void SoundsManager::PauseAllSounds(bool isPaused, const std::string& pauseSource)
{
    // Paused objects must be included: a release has to reach them, and an object paused by one
    // source has to be offered the next one as well.
    ForEachObject(true, [&](SoundObject* o) { o->Pause(isPaused, pauseSource, 0.0f); });
}

// ---------------------------------------------------------------- lifecycle

void SoundsManager::Update()
{
    if (Engine::AudioListener* listener = GetCurrentAudioListener()) {
        const Engine::Vector3 position = listener->GetTransform()->Position();
        if (!(position == listenerLastPosition)) listenerLastPosition = position;
    }
    // Outside the listener check, so the clock moves on without a listener too.
    UpdateSystemTime();
}

// Has its own source name, so coming back to the application does not resume what another source
// paused.
void SoundsManager::OnApplicationPause(bool paused) { PauseAllSounds(paused, "OnApplicationPause"); }

void SoundsManager::OnDestroyed()
{
    // Zero fade, paused objects included, so that no sound is left waiting for a fade-out when the
    // manager goes.
    ForEachObject(true, [](SoundObject* o) { o->Stop(0.0f); });
    Corvel::SingletonComponent<SoundsManager>::OnDestroyed();
}

// The clock and the random source are static and would leak from one test into the next. The empty
// source brings the engine's generator back.
void SoundsManager::ResetForTests()
{
    lastSystemTime = -1.0;
    systemDeltaTime = -1.0;
    systemTime = -1.0;
    Corvel::AutoSingleton<SoundsManager>::ResetForTests();
    SoundUtility::SetRandomSource({});
}

} // namespace Modules::Audio::Legacy

BRIM_COMPONENT(Modules::Audio::Legacy::SoundsManager, "Modules.Sound.Legacy")
BRIM_COMPONENT(Modules::Audio::Legacy::SoundsSettings, "Modules.Sound.Legacy")
