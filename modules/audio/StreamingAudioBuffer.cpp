/*
 * Serves streamed audio clips by name from a cache, loading missing ones through web requests and
 * evicting old ones when a size budget is passed. LoadClip answers from the cache or queues the
 * callback and starts one LoadRoutine per name; the routine stores the clip, and Finish then
 * releases the queue. IncreaseBufferSize compares the running total with the settings and may
 * start an eviction pass, which removes entries through UnloadClip and leaves the audio data to
 * DestroyClipLater. The cached entries and the running size must change together, since eviction
 * is triggered by the size alone.
 */
#include "modules/audio/StreamingAudioBuffer.h"

#include "engine/content/Serialization.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/web/WebRequest.h"
#include "engine/content/Serialization.h"
#include "framework/common/CustomDebug.h"
#include "framework/common/PathUtils.h"
#include "modules/audio/SoundsManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Modules::Audio::Legacy {

// ---------------------------------------------------------------- settings

namespace {

// Zero passes and stays; a value such as -1, NaN or infinity is replaced by the fallback.
void CheckLimit(float& value, float fallback, const char* field)
{
    if (std::isfinite(value) && value >= 0.0f) return;
    Corvel::CustomDebug::LogWarningFormat("ZuSoundsSettings: {0} must be a number of at least 0 (got {1}); using {2}",
                                          field, value, fallback);
    value = fallback;
}

} // namespace

void ZuSoundsSettings::OnAfterDeserialize()
{
    CheckLimit(maxBufferSize, DefaultMaxBufferSize, "maxBufferSize");
    CheckLimit(clipsSizeToUnload, DefaultClipsSizeToUnload, "clipsSizeToUnload");
    CheckLimit(delayToUnloadClip, DefaultDelayToUnloadClip, "delayToUnloadClip");
}

void BufferItem::UpdateLastLoadTime() { LastLoadTime = Engine::Time::RealtimeSinceStartup(); }

// ---------------------------------------------------------------- buffer

void StreamingAudioBuffer::Awake()
{
    // UrlFor builds on this prefix, so Awake has to run before a load starts.
    streamingAssetsPath = Corvel::PathUtils::AppendWwwFilePrefix(Engine::Application::StreamingAssetsPath());
}

void StreamingAudioBuffer::OnDisable()
{
    // The load routines go with the component: nobody may be left waiting for them.
    std::vector<std::string> names = loadingClips;
    // Iterates over a copy because Finish erases each name from loadingClips.
    for (const std::string& name : names) Finish(name, nullptr);
}

std::string StreamingAudioBuffer::UrlFor(const std::string& clipPath) const
{
    std::string relative = clipPath;
    const auto at = clipPath.find(STREAMING_ASSETS_FOLDER);
    // Cuts just past the first occurrence of the folder name: "Assets/StreamingAssets/a.ogg"
    // leaves "/a.ogg". No separator is added here, so the slash comes from the path itself.
    if (at != std::string::npos) relative = clipPath.substr(at + std::char_traits<char>::length(STREAMING_ASSETS_FOLDER));
    return streamingAssetsPath + relative;
}

void StreamingAudioBuffer::LoadClip(const std::string& clipName, const std::string& clipPath, bool isStreaming,
                                    OnFinish onFinish)
{
    if (auto it = cachedClips.find(clipName); it != cachedClips.end()) {
        // A hit renews the time that eviction sorts by, moving the clip to the back of the queue
        // for unloading.
        it->second.UpdateLastLoadTime();
        // A copy: the answer may load or unload clips.
        std::shared_ptr<Engine::AudioClip> clip = it->second.Clip;
        if (onFinish) onFinish(std::move(clip));
        return;
    }
    // Read before the name is added below; a second request for a loading name only joins the
    // queue and starts no second download.
    const bool loading = std::find(loadingClips.begin(), loadingClips.end(), clipName) != loadingClips.end();
    if (onFinish) waitingRequests[clipName].push_back(std::move(onFinish));
    if (loading) return;
    loadingClips.push_back(clipName);
    // The name and callback are registered before the start, so Finish can find them however soon
    // the load ends. A routine that cannot start is answered with no clip.
    if (Engine::Routines::Start(this, LoadRoutine(clipName, clipPath, isStreaming)) == 0) Finish(clipName, nullptr);
}

// Strings are taken by value because the coroutine outlives the call that started it.
Engine::Routine StreamingAudioBuffer::LoadRoutine(std::string clipName, std::string clipPath, bool isStreaming)
{
    // The download goes when the routine does, however it ends.
    struct Release {
        std::shared_ptr<Engine::WebRequest> request;
        ~Release()
        {
            if (request) request->Dispose();
        }
    } held{Engine::WebRequest::Get(UrlFor(clipPath))};

    held.request->SendWebRequest();
    while (!held.request->IsDone()) co_await Engine::WaitForNextFrame{};

    std::shared_ptr<Engine::AudioClip> clip;
    std::size_t bytes = 0;
    if (held.request->Result() == Engine::WebRequestResult::Success && held.request->ResponseCode() == 200 &&
        held.request->downloadHandler) {
        const auto data = held.request->downloadHandler->Data();
        bytes = data.size();
        clip = Engine::AudioClip::FromOggVorbis(clipName, data, isStreaming);
    }
    if (!clip) {
        Finish(clipName, nullptr);
        co_return;
    }
    const float size = static_cast<float>(bytes) * MB_MULTIPLIER;
    BufferItem item;
    item.Clip = clip;
    item.MemorySize = size;
    item.UpdateLastLoadTime();
    // Stored before Finish, so a callback that asks for the same name again hits the cache.
    cachedClips[clipName] = std::move(item);
    Finish(clipName, clip);
    // Comes after the answers, so an object that began playing the clip in its callback can
    // already count as in use when eviction picks its victims.
    IncreaseBufferSize(size);
}

void StreamingAudioBuffer::InsertForTests(const std::string& clipName, std::shared_ptr<Engine::AudioClip> clip,
                                          float memorySize)
{
    BufferItem item;
    item.Clip = std::move(clip);
    item.MemorySize = memorySize;
    item.UpdateLastLoadTime();
    currentBufferSize += memorySize;
    cachedClips[clipName] = std::move(item);
}

void StreamingAudioBuffer::Finish(const std::string& clipName, const std::shared_ptr<Engine::AudioClip>& clip)
{
    loadingClips.erase(std::remove(loadingClips.begin(), loadingClips.end(), clipName), loadingClips.end());
    auto it = waitingRequests.find(clipName);
    if (it == waitingRequests.end()) return;
    // The queue is moved out and erased before any callback runs: a callback may request the same
    // name again, which then fills a new queue instead of changing the one being walked.
    std::vector<OnFinish> requests = std::move(it->second);
    waitingRequests.erase(it);
    for (OnFinish& answer : requests) answer(clip);
}

void StreamingAudioBuffer::IncreaseBufferSize(float newAudioClipSize)
{
    currentBufferSize += newAudioClipSize;
    // The comparison is strict, so a total equal to the limit evicts nothing.
    if (currentBufferSize > ZuSoundsSettings::Instance()->MaxBufferSize() && !isBufferUnloadingAssets)
        SetIsBufferUnloadingAssets(true);
}

void StreamingAudioBuffer::UnloadAssets()
{
    if (!isBufferUnloadingAssets) SetIsBufferUnloadingAssets(true);
}

void StreamingAudioBuffer::SetIsBufferUnloadingAssets(bool value)
{
    if (value == isBufferUnloadingAssets) return;
    isBufferUnloadingAssets = value;
    // Runs the whole pass within this call; the pass itself sets the flag back to false.
    if (value) UnloadAssetsFromBuffer();
}

void StreamingAudioBuffer::UnloadAssetsFromBuffer()
{
    const std::vector<std::string>& inUse = SoundsManager::GetUsedAudioClipNames();
    const std::shared_ptr<ZuSoundsSettings> settings = ZuSoundsSettings::Instance();

    // Pointers into the map avoid copying entries and stay valid because nothing is erased until
    // the names have been chosen.
    std::vector<std::pair<const std::string*, const BufferItem*>> candidates;
    candidates.reserve(cachedClips.size());
    for (const auto& [name, item] : cachedClips) candidates.emplace_back(&name, &item);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.second->LastLoadTime < b.second->LastLoadTime; });

    std::vector<std::string> toUnload;
    float sum = 0.0f;
    for (const auto& [name, item] : candidates) {
        if (std::find(inUse.begin(), inUse.end(), *name) != inUse.end()) continue;
        toUnload.push_back(*name);
        sum += item->MemorySize;
        // Stops once the sum exceeds the target, so the clip that crosses it goes too. With a
        // target of 5 and four clips of 2 each, the sums 2, 4, 6 pick three clips.
        if (sum > settings->ClipsSizeToUnload()) break;
    }
    // Works from copied names, since UnloadClip erases the map entries. With a delay of 0.5 the
    // clips go after 0, 0.5 and 1 seconds.
    for (std::size_t k = 0; k < toUnload.size(); ++k)
        UnloadClip(toUnload[k], static_cast<float>(k) * settings->DelayToUnloadClip());
    isBufferUnloadingAssets = false;
}

void StreamingAudioBuffer::UnloadClip(const std::string& audioClipNameToUnload, float time)
{
    auto it = cachedClips.find(audioClipNameToUnload);
    if (it == cachedClips.end()) return;
    currentBufferSize -= it->second.MemorySize;
    // Takes the clip out before the entry is erased, so the routine below can keep it alive until
    // its data is unloaded.
    std::shared_ptr<Engine::AudioClip> clip = std::move(it->second.Clip);
    cachedClips.erase(it);
    if (!clip) return;
    // Without a routine to wait in, the data is unloaded at once instead of being left loaded.
    if (Engine::Routines::Start(this, DestroyClipLater(clip, time)) == 0) clip->UnloadAudioData();
}

Engine::Routine StreamingAudioBuffer::DestroyClipLater(std::shared_ptr<Engine::AudioClip> clip, float time)
{
    co_await Engine::WaitForSeconds{time};
    clip->UnloadAudioData();
}

} // namespace Modules::Audio::Legacy

BRIM_ASSET(Modules::Audio::Legacy::ZuSoundsSettings, "Modules.Sound.Legacy")
BRIM_COMPONENT(Modules::Audio::Legacy::StreamingAudioBuffer, "Modules.Sound.Legacy")
