// Sound clips as data: name, length, channels and sample rate. No samples are decoded or
// played; a clip says how long it would sound, which is what sources and sound managers use.
//
// Content form: {"$type": "AudioClip", "length": 1.25, "channels": 2, "frequency": 44100,
// "loadType": 0, "preloadAudioData": true} or, to take the facts from an Ogg Vorbis file
// below the content folder, {"$type": "AudioClip", "file": "Sounds/hit.ogg"}.
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Json.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Engine {

enum class AudioDataLoadState { Unloaded = 0, Loading = 1, Loaded = 2, Failed = 3 };
enum class AudioClipLoadType { DecompressOnLoad = 0, CompressedInMemory = 1, Streaming = 2 };

class AudioClip : public ScriptableObject {
public:
    AudioClip() = default;

    // A clip of lengthSamples sample frames per channel. Sizes below their minimum (0 samples,
    // 1 channel, 1 Hz) are refused with an error and give nullptr.
    static std::shared_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency,
                                             bool stream = false);
    // A clip with the length, channels and rate of an Ogg Vorbis file in memory (a
    // download, a streaming asset). nullptr when the bytes are not Ogg Vorbis.
    static std::shared_ptr<AudioClip> FromOggVorbis(std::string name, std::span<const std::uint8_t> bytes,
                                                    bool stream = false);

    // Seconds.
    float Length() const { return frequency_ > 0 ? static_cast<float>(samples_) / static_cast<float>(frequency_) : 0.0f; }
    int Samples() const { return samples_; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }

    AudioClipLoadType LoadType() const { return loadType_; }
    bool PreloadAudioData() const { return preload_; }
    AudioDataLoadState LoadState() const { return loadState_; }
    // Loading is immediate here: Unloaded becomes Loaded. False for a failed clip.
    bool LoadAudioData();
    bool UnloadAudioData();
    bool IsReadyToPlay() const { return loadState_ == AudioDataLoadState::Loaded; }

    void ReadJson(const Json::Value& value, Json::ReadContext& ctx);
    void WriteJson(Json::Value& value, Json::WriteContext& ctx) const;

private:
    int samples_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    AudioClipLoadType loadType_ = AudioClipLoadType::DecompressOnLoad;
    bool preload_ = true;
    AudioDataLoadState loadState_ = AudioDataLoadState::Loaded;
};

// Where a source's sound goes in the mix; an opaque, named asset here.
class AudioMixerGroup : public ScriptableObject {
public:
    static std::shared_ptr<AudioMixerGroup> Create(std::string name);
};

} // namespace Engine
