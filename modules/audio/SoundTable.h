// The older sound module's table: categories of named items, each item a set of clip
// variants (sub-items) with its play rules. The SoundsManager owns the table; items and
// sub-items point back at their owners weakly, so a sound object that outlives a table
// swap sees a missing owner instead of a dangling one.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Reflect.h"
#include "engine/types/Object.h"
#include "framework/common/AssetLink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Modules::Audio::Legacy {

enum class SoundClipType : std::int32_t { Unknown = 0, Clip = 1, StreamingClip = 2, Native = 3 };
enum class SoundPickSubItemMode : std::int32_t {
    Disabled = 0,
    Random = 1,
    RandomNotSameTwice = 2,
    Sequence = 3,
    Simultaneously = 4
};
enum class SoundLoopMode : std::int32_t { DoNotLoop = 0, LoopSubitem = 1, LoopSequence = 2 };

const char* ToString(SoundClipType type);

class SoundsManager;
class SoundsCategory;
class SoundItem;
class SoundSettings;

class SoundUtility {
public:
    // The playback-rate factor of a pitch shift: 2^(semitones / 12).
    static float TransformPitch(float pitchSemiTones);

    // Uniform in [min, max], both ends included: the engine's shared generator unless a
    // source was set (tests pick variants on purpose).
    static float RandomRange(float min, float max);
    using RandomSource = std::function<float(float min, float max)>;
    // An empty source puts the shared generator back.
    static void SetRandomSource(RandomSource source);
};

// One clip variant of an item.
class SoundSubItem : public Engine::Object {
public:
    std::shared_ptr<Engine::AudioClip> clip;
    // The clip as a project file (a streaming asset when it lies under StreamingAssets/).
    Corvel::AssetLink clipref;
    // Weight among the variants for the random pick modes.
    float Probability = 1.0f;
    float Volume = 1.0f;
    // Semitones.
    float PitchShift = 0.0f;
    float Pan2D = 0.0f;
    // Seconds.
    float Delay = 0.0f;
    // +- semitones.
    float RandomPitch = 0.0f;
    // +- volume.
    float RandomVolume = 0.0f;
    // Seconds of extra delay in [0, RandomDelay].
    float RandomDelay = 0.0f;
    // Seconds.
    float FadeIn = 0.0f;
    // Seconds; the fade the module stops this variant with.
    float FadeOut = 0.0f;
    bool RandomStartPosition = false;
    bool AndroidIsStreaming = false;
    BRIM_FIELDS(clip, clipref, Probability, Volume, PitchShift, Pan2D, Delay, RandomPitch, RandomVolume, RandomDelay,
                FadeIn, FadeOut, RandomStartPosition, AndroidIsStreaming)

    // The clip reference's file name.
    const std::string& Name() { return clipref.Name(); }
    // Clip when a direct clip is set; else StreamingClip when the reference is a streaming
    // asset; else Unknown. Never Native.
    SoundClipType SubItemType();
    // The direct clip of a Clip variant; otherwise the referenced asset, loaded at once.
    std::shared_ptr<Engine::AudioClip> Clip();
    // Stores the clip (none for anything else) and a reference made from it.
    void SetClip(const std::shared_ptr<Engine::Object>& value);
    float SummedProbability() const { return summedProbability; }
    void SetSummedProbability(float value) { summedProbability = value; }
    // The pitch shift as a rate, with the random part drawn anew.
    float GetPitch();

    void Initialize(const std::shared_ptr<SoundItem>& owner) { Item = owner; }
    std::shared_ptr<SoundItem> GetItem() const { return Item.lock(); }

    std::weak_ptr<SoundItem> Item;
    // Cumulative normalised probability (the last variant's is 1).
    float summedProbability = -1.0f;
};

class SoundItem : public Engine::Object {
public:
    static constexpr double MIN_TIME_BETWEEN_PLAY_CALLS = 0.05;

    std::string Name;
    // Only LoopSubitem makes the sound object loop.
    SoundLoopMode Loop = SoundLoopMode::DoNotLoop;
    std::int32_t loopSequenceCount = 0;
    // False: the sound object survives scene loads.
    bool DestroyOnLoad = true;
    float Volume = 1.0f;
    SoundPickSubItemMode SubItemPickMode = SoundPickSubItemMode::RandomNotSameTwice;
    // Most playing objects of this item; 0 = no limit.
    std::int32_t MaxInstanceCount = 0;
    // At the limit: refuse the new play instead of stopping an old one.
    bool SkipWhenExeeded = false;
    // Seconds added to every start delay.
    float Delay = 0.0f;
    // Seconds; > 0: after this much playing time the item starts again and this object
    // fades out.
    float OverlapTime = 0.0f;
    // Seconds of module clock between two plays.
    float MinTimeBetweenPlays = 0.05f;
    bool overrideAudioSourceSettings = false;
    float audioSource_MinDistance = 1.0f;
    float audioSource_MaxDistance = 500.0f;
    // Seconds before each further variant in Simultaneously mode; negative = no wait.
    float delayBetweenSubItemsInSequence = -1.0f;
    Engine::Handle<SoundSettings> SoundSettingsOverride;
    std::vector<std::shared_ptr<SoundSubItem>> subItems;
    BRIM_FIELDS(Name, Loop, loopSequenceCount, DestroyOnLoad, Volume, SubItemPickMode, MaxInstanceCount,
                SkipWhenExeeded, Delay, OverlapTime, MinTimeBetweenPlays, overrideAudioSourceSettings,
                audioSource_MinDistance, audioSource_MaxDistance, delayBetweenSubItemsInSequence,
                SoundSettingsOverride, subItems)

    std::int32_t lastChosen = -1;
    // Module-clock seconds of the last play.
    double lastPlayedTime = -1.0;

    std::shared_ptr<SoundsCategory> Category() const { return category.lock(); }
    void SetCategory(const std::shared_ptr<SoundsCategory>& value) { category = value; }
    // Owns its sub-items and recomputes their cumulative probabilities.
    void Initialize(const std::shared_ptr<SoundsCategory>& owner);
    void ComputeNormalizedProbability();
    // The one variant to play in this mode, or none.
    std::shared_ptr<SoundSubItem> ChooseSubItems(SoundPickSubItemMode pickMode);
    int ChooseRandomSubitem(bool allowSameElementTwiceInRow);
    int ChooseNextSubItem(int length);
    void ResetLastChosen() { lastChosen = -1; }
    void UnloadAudioClip() {}

    std::weak_ptr<SoundsCategory> category;
};

class SoundsCategory : public Engine::Object {
public:
    SoundsCategory() = default;
    explicit SoundsCategory(SoundsManager* manager);

    std::string Name;
    float volume = 1.0f;
    std::string parentCategoryName;
    Engine::Handle<SoundSettings> SoundSettingsOverride;
    std::vector<std::shared_ptr<SoundItem>> AudioItems;
    BRIM_FIELDS(Name, volume, parentCategoryName, SoundSettingsOverride, AudioItems)

    float Volume() const { return volume; }
    void SetVolume(float value) { volume = value; }
    // This volume times the resolved parents' (a cycle of parents stops at its first repeat).
    float VolumeTotal();
    // None without a parent name; else the resolved parent, looked up once through the
    // manager.
    std::shared_ptr<SoundsCategory> ParentCategory();
    void SetParentCategory(const std::shared_ptr<SoundsCategory>& value);
    SoundsManager* GetSoundsManager() const;
    void SetSoundsManager(SoundsManager* manager);
    void Initialize(SoundsManager* manager);
    // This category or one of its ancestors is named so.
    bool IsOrDescendsFrom(const std::string& categoryName);

    // A cycle of parents was reported for this category (once).
    bool cycleReported = false;

private:
    Engine::Handle<SoundsManager> soundsManager;
    std::weak_ptr<SoundsCategory> parentCategory;
};

} // namespace Modules::Audio::Legacy
