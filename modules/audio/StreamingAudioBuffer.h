// The older sound module's cache of streamed clips. Streaming sound objects ask it for a
// clip by name; it reads the file from the streaming-assets folder (a "file://" download),
// makes an Ogg Vorbis clip of it and keeps it, counting the downloaded size against a budget
// in megabytes. Past the budget it unloads the least recently used clips that no playing or
// paused sound object uses, until a set amount is freed: their entries and sizes leave the
// cache at once, the clips themselves go one after another, a fixed delay apart.
//
// Every request is answered: at once from the cache, or when the load it asked for (or the
// one already under way for that name) ends, with no clip when the file is missing, is not
// Ogg Vorbis or the read failed. A failed name leaves the loading list, so the next request
// tries again.
//
// An engine component on the sounds manager's object (SoundsManager::StreamingBuffer).
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routines.h"
#include "framework/common/ScriptableSingleton.h"

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Modules::Audio::Legacy {

// The buffer's limits: a settings asset among the resources ("ZuSoundsSettings"), or the
// defaults with a warning when there is none. A negative or non-number value is warned about
// and takes its default.
class ZuSoundsSettings final : public Corvel::ScriptableSingleton<ZuSoundsSettings> {
public:
    static constexpr float DefaultMaxBufferSize = 10.0f;
    static constexpr float DefaultClipsSizeToUnload = 5.0f;
    static constexpr float DefaultDelayToUnloadClip = 0.5f;

    // Megabytes.
    float maxBufferSize = DefaultMaxBufferSize;
    // Megabytes freed once the budget is exceeded.
    float clipsSizeToUnload = DefaultClipsSizeToUnload;
    // Seconds between the destruction of successive unloaded clips.
    float delayToUnloadClip = DefaultDelayToUnloadClip;
    BRIM_FIELDS(maxBufferSize, clipsSizeToUnload, delayToUnloadClip)

    float MaxBufferSize() const { return maxBufferSize; }
    float ClipsSizeToUnload() const { return clipsSizeToUnload; }
    float DelayToUnloadClip() const { return delayToUnloadClip; }

    void OnAfterDeserialize() override;
};

struct BufferItem {
    std::shared_ptr<Engine::AudioClip> Clip;
    // Megabytes.
    float MemorySize = 0.0f;
    // Real seconds since start-up of the load or the last cache hit.
    float LastLoadTime = std::numeric_limits<float>::max();

    void UpdateLastLoadTime();
};

class StreamingAudioBuffer final : public Engine::MonoBehaviour {
public:
    static constexpr const char* STREAMING_ASSETS_FOLDER = "StreamingAssets";
    // Megabytes per downloaded byte.
    static constexpr float MB_MULTIPLIER = 9.7e-7f;

    using OnFinish = std::function<void(std::shared_ptr<Engine::AudioClip>)>;

    void Awake() override;
    void OnDisable() override;

    // Answers onFinish with the clip, or with none when it cannot be loaded; from the cache
    // within the call.
    void LoadClip(const std::string& clipName, const std::string& clipPath, bool isStreaming, OnFinish onFinish);
    void IncreaseBufferSize(float newAudioClipSize);
    void UnloadAssets();
    bool IsBufferUnloadingAssets() const { return isBufferUnloadingAssets; }
    void SetIsBufferUnloadingAssets(bool value);
    // Takes the entry and its size out at once; the clip goes `time` seconds (scaled) later.
    void UnloadClip(const std::string& audioClipNameToUnload, float time);

    const std::map<std::string, BufferItem>& CachedClips() const { return cachedClips; }
    const std::vector<std::string>& LoadingClips() const { return loadingClips; }
    const std::string& StreamingAssetsPath() const { return streamingAssetsPath; }
    float CurrentBufferSize() const { return currentBufferSize; }
    // The download address of a clip path: the part after the streaming-assets folder when
    // the path names it, else the whole path, after the folder's address.
    std::string UrlFor(const std::string& clipPath) const;
    // Puts a clip in the cache as a load would, without reading a file or unloading
    // (benchmarks only: they refill the cache between passes).
    void InsertForTests(const std::string& clipName, std::shared_ptr<Engine::AudioClip> clip, float memorySize);

private:
    Engine::Routine LoadRoutine(std::string clipName, std::string clipPath, bool isStreaming);
    Engine::Routine DestroyClipLater(std::shared_ptr<Engine::AudioClip> clip, float time);
    void UnloadAssetsFromBuffer();
    // Ends a load: the name leaves the loading list and every request waiting for it is
    // answered with the clip (none on failure).
    void Finish(const std::string& clipName, const std::shared_ptr<Engine::AudioClip>& clip);

    std::map<std::string, BufferItem> cachedClips;
    std::vector<std::string> loadingClips;
    // Requests of the names being loaded, in the order they came.
    std::map<std::string, std::vector<OnFinish>> waitingRequests;
    std::string streamingAssetsPath;
    float currentBufferSize = 0.0f;
    bool isBufferUnloadingAssets = false;
};

} // namespace Modules::Audio::Legacy
