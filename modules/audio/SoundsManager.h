// The older sound module beside the keyed SoundManager: it plays an item of its table by
// name as sound objects copied (through the pools) from one template per clip kind, with
// the item's play rules: a minimum time between plays on the module clock, an instance
// limit, a pick mode among the variants, random volume, pitch and delay. It keeps category
// volumes with parent categories, one music slot, pauses by named sources, and follows
// the scene's audio listener.
//
// Nothing in the game plays through it: it acts only where a scene or a template holds
// its component (one per process, a singleton component). The static operations act on
// that instance.
//
// Module clock: wall-clock seconds (SystemTime) summed frame by frame from the first frame
// the manager sees, when it becomes 0; before that it reads -1, so an item's first play
// at clock time 0 sets no minimum time between plays.
#pragma once

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routines.h"
#include "engine/math/Vector3.h"
#include "framework/common/SingletonComponent.h"
#include "modules/audio/SoundObject.h"
#include "modules/audio/SoundTable.h"
#include "modules/audio/StreamingAudioBuffer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Modules::Audio::Legacy {

// An engine component with nothing in it.
class SoundsSettings final : public Engine::MonoBehaviour {
public:
    void Start() override {}
    void Update() override {}
};

class SoundsManager final : public Corvel::SingletonComponent<SoundsManager> {
public:
    // Editor-set listener; when empty the first listener of the scene is used.
    Engine::Handle<Engine::AudioListener> AudioListenerReference;
    std::vector<std::shared_ptr<SoundsCategory>> AudioCategories;
    // Default parameters of every sound object.
    Engine::Handle<Legacy::SoundSettings> SoundSettings;
    // Objects for Clip, Native and StreamingClip variants.
    Engine::Handle<SoundObject> SimpleSoundTemplate;
    Engine::Handle<SoundObject> NativeSoundTemplate;
    Engine::Handle<SoundObject> StreamingSoundTemplate;
    // Play even when the computed volume is 0.
    bool PlayWithZeroVolume = false;
    BRIM_FIELDS(AudioListenerReference, AudioCategories, SoundSettings, SimpleSoundTemplate,
                NativeSoundTemplate, StreamingSoundTemplate, PlayWithZeroVolume)

    // ---- static operations on the instance
    // At the listener's position plus its forward vector, without a parent.
    static SoundObject* Play(const std::string& audioID);
    // At the parent's position, under the parent.
    static SoundObject* Play(const std::string& audioID, Engine::GameObject* parentObj);
    // At the position, under the manager.
    static SoundObject* Play(const std::string& audioID, const Engine::Vector3& pos);
    // The volume reaches no code: the item's and variant's volumes decide.
    static SoundObject* Play(const std::string& audioID, const Engine::Vector3& worldPosition,
                             Engine::GameObject* parentObj, float volume);
    static SoundObject* PlayMusic(const std::string& audioID);
    // Volume, delay and start time reach no code.
    static SoundObject* PlayMusic(const std::string& audioID, float volume, float delay, float startTime);
    static bool StopMusic(float fadeOut);
    static bool PauseMusic(float fadeOut);
    // The fade-in time has no effect: the music resumes at once.
    static bool UnpauseMusic(float fadeIn);
    static bool IsMusicPaused();
    static SoundObject* GetCurrentMusic();
    static bool Stop(const std::string& audioID, float fadeOut);
    static bool Stop(const std::string& audioID, Engine::Transform* parentTransform, float fadeOut);
    static void StopAllSounds(float fadeOut);
    static void PauseCategory(const std::string& categoryName, const std::string& pauseSource);
    static bool IsPlaying(const std::string& audioID);
    static void SetCategoryVolume(const std::string& categoryName, float volume);
    static float GetCategoryVolume(const std::string& categoryName);
    // Playing objects (and paused ones when asked) of the item, or of all items when the id
    // is empty, in the registry's order.
    static std::vector<SoundObject*> GetPlayingAudioObjects(const std::string& soundID, bool includePausedAudio);
    // Clip-reference names of the playing or paused streaming variants; one list, refilled
    // at every call.
    static const std::vector<std::string>& GetUsedAudioClipNames();
    static Engine::AudioListener* GetCurrentAudioListener();
    static void UpdateSystemTime();
    // The module clock in seconds (-1 before the first frame).
    static double SystemTimeNow() { return systemTime; }

    // ---- instance operations
    bool DisableAudio() const { return audioDisabled; }
    void SetDisableAudio(bool value);
    float Volume() const { return mainVolume; }
    void SetVolume(float value);
    std::shared_ptr<SoundsCategory> GetCategory(const std::string& name) const;
    // Prepares the table, then looks the id up (none when missing).
    std::shared_ptr<SoundItem> GetAudioItem(const std::string& audioID);
    void PauseAllSounds(bool isPaused, const std::string& pauseSource);
    void ValidateSounds();
    void AllSoundItems();
    SoundObject* Play(const std::string& audioID, float volume, const Engine::Vector3& worldPosition,
                      Engine::GameObject* parentObj, bool playWithoutAudioObject, bool useExistingAudioObject);
    SoundObject* PlayAudioItem(const std::shared_ptr<SoundItem>& item, const Engine::Vector3& worldPosition,
                               Engine::GameObject* parentObj);
    SoundObject* PlayAudioSubItem(const std::shared_ptr<SoundsCategory>& category,
                                  const std::shared_ptr<SoundItem>& item, const std::shared_ptr<SoundSubItem>& subItem,
                                  const Engine::Vector3& worldPosition, Engine::GameObject* parentObj,
                                  bool playWithoutAudioObject, SoundObject* existingAudioObj,
                                  const std::function<void(SoundObject*)>& onLoad);
    Engine::GameObject* GetTemplateForSoundType(SoundClipType type) const;
    // The clip buffer of the streaming objects, on this object (found or added on first use).
    StreamingAudioBuffer* StreamingBuffer();

    const Engine::Vector3& ListenerLastPosition() const { return listenerLastPosition; }

    // ---- lifecycle
    void Update() override;
    void OnApplicationPause(bool paused) override;
    // Back to the start of the process (tests only): the shared clock reads -1 again.
    static void ResetForTests();

protected:
    void OnDestroyed() override;

private:
    static SoundsManager* Live();
    Engine::Routine PlaySimultaneously(std::shared_ptr<SoundItem> item, Engine::Vector3 worldPosition,
                                       Engine::Handle<Engine::GameObject> parent, bool hadParent);
    // Objects of the registry that play (or are paused, when asked).
    template <class F>
    static void ForEachObject(bool includePaused, F&& f);

    bool audioDisabled = false;
    float mainVolume = 1.0f;
    Engine::Handle<Engine::AudioListener> currentAudioListener;
    Engine::Handle<SoundObject> currentMusic;
    Engine::Handle<StreamingAudioBuffer> streamingBuffer;
    Engine::Vector3 listenerLastPosition;
    std::map<std::string, std::shared_ptr<SoundItem>> items;

    static double lastSystemTime;
    static double systemDeltaTime;
    static double systemTime;
};

} // namespace Modules::Audio::Legacy
