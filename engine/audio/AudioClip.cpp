/*
 * Builds clips that hold only counts, a rate and a load state, from plain numbers, Ogg Vorbis
 * bytes or JSON. Both Ogg routes go through ReadOggFacts, which opens the stream just long enough
 * to read its facts. ReadJson fills an existing clip and finishes by setting the load state from
 * the preload flag. LoadAudioData and UnloadAudioData then switch that state without reading or
 * freeing sound data.
 */
#include "engine/audio/AudioClip.h"

#include "engine/content/Serialization.h"
#include "engine/io/AppPaths.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/log/Debug.h"

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb_vorbis.h>

#include <cmath>
#include <limits>

namespace Engine {

BRIM_ASSET(AudioClip, "Engine")
BRIM_ASSET(AudioMixerGroup, "Engine")

namespace {

struct OggFacts {
    int samples = 0;
    int channels = 0;
    int frequency = 0;
};

// Writes to out only on success, so callers must check the result before using the facts.
bool ReadOggFacts(std::span<const std::uint8_t> bytes, OggFacts& out)
{
    // The decoder takes the size as an int, so larger buffers are refused before the cast below
    // could wrap.
    if (bytes.size() < 4 || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
    if (!v) return false;
    const stb_vorbis_info info = stb_vorbis_get_info(v);
    // Counted per channel, so a stereo file is not counted twice. This has to run before the
    // close; info is a plain copy and stays valid after it.
    const unsigned int length = stb_vorbis_stream_length_in_samples(v);
    stb_vorbis_close(v);
    if (info.channels <= 0 || info.sample_rate == 0) return false;
    out.channels = info.channels;
    out.frequency = static_cast<int>(info.sample_rate);
    // The decoder's count is unsigned. Without the cap, 3000000000 would turn negative in an int;
    // here it becomes 2147483647.
    out.samples = static_cast<int>(std::min<unsigned int>(length, static_cast<unsigned int>(std::numeric_limits<int>::max())));
    return true;
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency, bool stream)
{
    if (lengthSamples < 0 || channels < 1 || frequency < 1) {
        Debug::LogError("AudioClip.Create: '" + name + "' needs at least 0 samples, 1 channel and 1 Hz (got " +
                        std::to_string(lengthSamples) + ", " + std::to_string(channels) + ", " +
                        std::to_string(frequency) + ")");
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->SetName(std::move(name));
    clip->samples_ = lengthSamples;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    // The load state keeps its default of Loaded, so a created clip is ready to play at once,
    // streaming or not.
    clip->loadType_ = stream ? AudioClipLoadType::Streaming : AudioClipLoadType::DecompressOnLoad;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromOggVorbis(std::string name, std::span<const std::uint8_t> bytes, bool stream)
{
    OggFacts facts;
    if (!ReadOggFacts(bytes, facts)) return nullptr;
    return Create(std::move(name), facts.samples, facts.channels, facts.frequency, stream);
}

bool AudioClip::LoadAudioData()
{
    // Failed is sticky: neither loading nor unloading leaves it, only another ReadJson can.
    if (loadState_ == AudioDataLoadState::Failed) return false;
    loadState_ = AudioDataLoadState::Loaded;
    return true;
}

bool AudioClip::UnloadAudioData()
{
    if (loadState_ == AudioDataLoadState::Failed) return false;
    loadState_ = AudioDataLoadState::Unloaded;
    return true;
}

void AudioClip::ReadJson(const Json::Value& value, Json::ReadContext& ctx)
{
    if (!value.is_object()) {
        ctx.Error("an audio clip should be an object");
        return;
    }
    // A member missing from the JSON leaves its field as it was, so defaults survive.
    auto read = [&](const char* member, auto& field) {
        if (auto it = value.find(member); it != value.end()) Json::Read(*it, field, ctx);
    };
    read("loadType", loadType_);
    read("preloadAudioData", preload_);
    // A file decides the sizes alone: length, samples, channels and frequency beside it are not
    // read.
    if (auto it = value.find("file"); it != value.end()) {
        OggFacts facts;
        const std::string relative = it->is_string() ? it->get<std::string>() : std::string();
        auto bytes = File::TryReadAllBytes(Path::Combine(AppPaths::ContentPath(), relative));
        if (!bytes || !ReadOggFacts(*bytes, facts)) {
            ctx.Error("the sound file '" + relative + "' is missing or is not Ogg Vorbis");
            loadState_ = AudioDataLoadState::Failed;
            // Returns early so that the last line of this method cannot replace Failed with Loaded
            // or Unloaded.
            return;
        }
        samples_ = facts.samples;
        channels_ = facts.channels;
        frequency_ = facts.frequency;
    } else {
        // Taken before the frequency is read, so a clip keeps its seconds when only the rate
        // changes: 44100 samples at 44100 Hz are 1 s, and a new rate of 22050 then gives 22050
        // samples.
        float length = Length();
        read("channels", channels_);
        read("frequency", frequency_);
        read("length", length);
        read("samples", samples_);
        // Reported and then raised to 1, so the sample count below and Length() work with a
        // positive rate.
        if (channels_ < 1 || frequency_ < 1) {
            ctx.Error("an audio clip needs at least 1 channel and a frequency of at least 1 Hz");
            channels_ = std::max(channels_, 1);
            frequency_ = std::max(frequency_, 1);
        }
        // An explicit sample count wins over a length. Otherwise seconds are rounded to whole
        // samples: 1.25 s at 44100 Hz gives 55125. A negative length is reported and counts as 0.
        if (!value.contains("samples")) {
            if (length < 0.0f) ctx.Error("an audio clip's length cannot be negative");
            samples_ = static_cast<int>(std::lround(std::max(0.0f, length) * static_cast<float>(frequency_)));
        }
    }
    loadState_ = preload_ ? AudioDataLoadState::Loaded : AudioDataLoadState::Unloaded;
}

void AudioClip::WriteJson(Json::Value& value, Json::WriteContext&) const
{
    value = Json::Value::object();
    value["length"] = Length();
    // Written beside the length because ReadJson prefers it, so the count comes back exactly,
    // without rounding through seconds.
    value["samples"] = samples_;
    value["channels"] = channels_;
    value["frequency"] = frequency_;
    value["loadType"] = static_cast<int>(loadType_);
    value["preloadAudioData"] = preload_;
}

std::shared_ptr<AudioMixerGroup> AudioMixerGroup::Create(std::string name)
{
    auto group = std::make_shared<AudioMixerGroup>();
    group->SetName(std::move(name));
    return group;
}

} // namespace Engine
