/*
 * Plays sounds through the static ZuSoundManager bridge and ties the bridge's reports back to
 * objects. OnPlay makes a fresh id, hands the play to the bridge and enters the object in the
 * playingSounds map; LateUpdate sends changes under that id, and StopSound takes the entry out.
 * The stopped report arrives with only an id, so the map is what leads it to its object. Counter,
 * map and subscription are static, shared by all objects.
 */
#include "modules/audio/NativeSoundObject.h"

#include "engine/content/Serialization.h"
#include "framework/common/CustomDebug.h"
#include "modules/audio/SoundTable.h"
#include "modules/audio/ZuSoundManager.h"

namespace Modules::Audio::Legacy {

std::int32_t NativeSoundObject::globalCounter = 0;
std::map<std::string, Engine::Handle<NativeSoundObject>> NativeSoundObject::playingSounds;
bool NativeSoundObject::subscribed = false;
std::uint64_t NativeSoundObject::stoppedToken = 0;

// The bridge would play logarithmic roll-off between the object's distances.
constexpr Engine::AudioRolloffMode kRolloff = Engine::AudioRolloffMode::Logarithmic;

void NativeSoundObject::EnsureSubscribed()
{
    if (subscribed) return;
    // Removed first, so that the handler is held once.
    if (stoppedToken != 0) ZuSoundManager::OnStoppedSound.Remove(stoppedToken);
    // The handler captures nothing and finds its object by id, so one subscription serves all
    // objects and outlives them.
    stoppedToken = ZuSoundManager::OnStoppedSound.Add([](const std::string& uid) { ZuCallback(uid); });
    subscribed = true;
}

Engine::Vector3 NativeSoundObject::BridgePosition()
{
    Engine::Vector3 position = CachedTransform() ? CachedTransform()->Position() : Engine::Vector3{};
    if (overrideZAxis) position.z = zAxisPosition;
    return position;
}

void NativeSoundObject::OnPlay()
{
    EnsureSubscribed();
    ++globalCounter;
    std::string guid;
    std::string path;
    if (subItem) {
        guid = subItem->clipref.assetGUID;
        path = subItem->clipref.StreamingAssetPath();
    }
    // The counter is shared and rises on each play, so replaying a clip gives a new id: GUID ab12
    // on the third play of the process gives ab12__3.
    uniqueID = guid + "__" + std::to_string(globalCounter);
    ZuSoundManager::PlaySound(uniqueID, path, TotalVolume(), pitch, loop, BridgePosition(), minDistance, maxDistance,
                              kRolloff);
    if (auto it = playingSounds.find(uniqueID); it != playingSounds.end() && it->second.Get()) {
        Corvel::CustomDebug::LogError("register Native Sound Object twice : " + ToString());
        return;
    }
    playingSounds[uniqueID] = this;
}

void NativeSoundObject::ApplyPause() { ZuSoundManager::PauseSound(uniqueID, isPaused); }

void NativeSoundObject::StopSound()
{
    SoundObject::StopSound();
    ZuSoundManager::StopSound(uniqueID);
    // Another object's entry under the same id is left alone. Once the entry is gone, a later
    // stopped report for the id is ignored.
    if (auto it = playingSounds.find(uniqueID); it != playingSounds.end() && it->second.Get() == this)
        playingSounds.erase(it);
}

void NativeSoundObject::LateUpdate()
{
    const Engine::Vector3 position = CachedTransform() ? CachedTransform()->Position() : Engine::Vector3{};
    // Compares the transform's own position, so a move along z counts as a change even when
    // overrideZAxis sends a fixed z.
    if (position != lastPosition) {
        lastPosition = position;
        isDirty = true;
    }
    if (isDirty)
        ZuSoundManager::UpdateSound(uniqueID, TotalVolume(), pitch, loop, BridgePosition(), minDistance, maxDistance,
                                    kRolloff);
    SoundObject::LateUpdate();
}

NativeSoundObject* NativeSoundObject::PlayingSound(const std::string& uid)
{
    auto it = playingSounds.find(uid);
    return it == playingSounds.end() ? nullptr : it->second.Get();
}

void NativeSoundObject::ZuCallback(const std::string& uid)
{
    NativeSoundObject* object = PlayingSound(uid);
    if (!object) return;
    // Cleared before the callback, which therefore sees the object as stopped. The map entry stays
    // until StopSound.
    object->isPlaying = false;
    if (object->onStopCallback) object->onStopCallback();
}

void NativeSoundObject::ResetForTests()
{
    // The token is needed to remove the handler, so this comes before it is cleared.
    if (stoppedToken != 0) ZuSoundManager::OnStoppedSound.Remove(stoppedToken);
    stoppedToken = 0;
    subscribed = false;
    globalCounter = 0;
    playingSounds.clear();
}

} // namespace Modules::Audio::Legacy

BRIM_COMPONENT(Modules::Audio::Legacy::NativeSoundObject, "Modules.Sound.Legacy",
               .Base<Modules::Audio::Legacy::SoundObject>())
