/*
 * Finds and loads the clip a sound configuration links to. LoadAddressable blocks and throws on
 * failure, LoadAddressableAsync reports the same failures through its task, and both check the
 * link with LinkProblem first. They share audioClip_, which is filled on success only, so a failed
 * load can be tried again and a finished one serves later calls of either kind.
 */
#include "modules/audio/SoundConfig.h"

#include "engine/content/Serialization.h"

#include <exception>
#include <stdexcept>

namespace Modules::Audio {

bool SoundConfig::HasClipSource() const
{
    if (Clip()) return true;
    // A link is a clip to load even before it is loaded.
    return isAddressableAsset && !const_cast<Corvel::AssetLink&>(addressableClip).FullPath().empty();
}

std::string SoundConfig::LinkProblem()
{
    // An empty path has two causes: no GUID was set, or the asset table does not know the GUID.
    // The text tells them apart.
    if (addressableClip.FullPath().empty())
        return addressableClip.assetGUID.empty() ? "the clip link is empty"
                                                 : "the asset " + addressableClip.assetGUID + " is not in the asset table";
    if (!addressableClip.IsResource()) return "'" + addressableClip.FullPath() + "' is not a resource";
    return {};
}

std::shared_ptr<Engine::AudioClip> SoundConfig::LoadAddressable()
{
    if (audioClip_) return audioClip_;
    if (std::string problem = LinkProblem(); !problem.empty()) throw std::runtime_error(problem);
    auto loaded = std::dynamic_pointer_cast<Engine::AudioClip>(addressableClip.GetAsset<Engine::AudioClip>());
    if (!loaded) throw std::runtime_error("'" + addressableClip.ResourcePath() + "' gave no audio clip");
    audioClip_ = loaded;
    return audioClip_;
}

// Needs a configuration owned by a shared_ptr when a load has to be started, because it takes a
// weak reference to itself.
Engine::Task<std::shared_ptr<Engine::AudioClip>> SoundConfig::LoadAddressableAsync()
{
    using ClipTask = Engine::Task<std::shared_ptr<Engine::AudioClip>>;
    if (audioClip_) return ClipTask::FromResult(audioClip_);
    // A link that names no resource would never call back: it fails here instead.
    if (std::string problem = LinkProblem(); !problem.empty())
        return ClipTask::FromException(std::make_exception_ptr(std::runtime_error(problem)));
    Engine::TaskCompletionSource<std::shared_ptr<Engine::AudioClip>> completion;
    // The configuration may go while the load runs; the load then only completes the task.
    std::weak_ptr<SoundConfig> self = std::static_pointer_cast<SoundConfig>(shared_from_this());
    // Copied, because the callback may run after the configuration is gone and still needs it for
    // the error text.
    const std::string path = addressableClip.ResourcePath();
    addressableClip.GetAssetAsync([completion, self, path](Engine::Object* asset) mutable {
        auto* loaded = dynamic_cast<Engine::AudioClip*>(asset);
        // Null and an asset of another type both end here, so the task completes either way.
        if (!loaded) {
            completion.TrySetException(std::make_exception_ptr(std::runtime_error("'" + path + "' gave no audio clip")));
            return;
        }
        auto clip = std::static_pointer_cast<Engine::AudioClip>(loaded->shared_from_this());
        if (auto config = self.lock()) config->audioClip_ = clip;
        completion.TrySetResult(clip);
    });
    return completion.Task();
}

} // namespace Modules::Audio

// "Modules.Sound" is the prefix content uses in $type; it differs from the C++ namespace
// Modules::Audio.
BRIM_INTERFACE(Modules::Audio::ISoundConfig, "Modules.Sound")
BRIM_ASSET(Modules::Audio::SoundConfig, "Modules.Sound", .Implements<Modules::Audio::ISoundConfig>())
