// A sound object played through the native sound bridge (ZuSoundManager) under an id of its
// own ("<clip GUID>__<n>"): the bridge gets the play, each change of position or parameters
// once per frame, pauses and the stop. The bridge's stopped report ends the object.
#pragma once

#include "engine/math/Vector3.h"
#include "modules/audio/SoundObject.h"

#include <cstdint>
#include <map>
#include <string>

namespace Modules::Audio::Legacy {

class NativeSoundObject : public SoundObject {
public:
    std::string uniqueID;
    Engine::Vector3 lastPosition;

    void StopSound() override;
    void LateUpdate() override;

    const std::string& UniqueID() const { return uniqueID; }
    static std::int32_t GlobalCounter() { return globalCounter; }
    // The registered object of an id (none when the id is not playing).
    static NativeSoundObject* PlayingSound(const std::string& uid);
    static std::size_t PlayingSoundsCount() { return playingSounds.size(); }
    // The bridge's stopped report: a registered object stops playing and calls its callback.
    static void ZuCallback(const std::string& uid);
    // Back to the start of the process (tests only).
    static void ResetForTests();

protected:
    void ApplyPause() override;
    void OnPlay() override;

private:
    // The object's position, its z replaced when overridden.
    Engine::Vector3 BridgePosition();
    static void EnsureSubscribed();

    static std::int32_t globalCounter;
    static std::map<std::string, Engine::Handle<NativeSoundObject>> playingSounds;
    static bool subscribed;
    static std::uint64_t stoppedToken;
};

} // namespace Modules::Audio::Legacy
