// The two entrances of the ICharacterAppearHandler contract.
//
// FallDownAppearHandler, which the managers give every hero and enemy: the character is
// put on the nearest point of the navigation mesh, lifted appearFallHeight above it and
// dropped onto it over appearFallDuration (eased by appearFallCurve, in real time, so a
// paused or slowed game does not slow it), while the Spawn effect plays at the landing
// point. During the fall the root's rigid body is kinematic and its navigation agent off;
// the landing gives both back and calls the completion. A character with no mesh within
// reach falls where it stands.
//
// SimpleAppearHandler, which nothing installs: the skin (the root's first child) is hidden
// for simpleAppearDelay seconds of real time, then shown with the Spawn effect at the root
// and the CharacterMark effect on the skin.
//
// Either kind makes its entrance once: later requests, and their completions, are ignored.
// Effects that the character's list lacks play nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "game/characters/ICharacterAppearHandler.h"

#include <memory>

namespace Engine {
class Transform;
}
namespace Brimrock::Data {
class GameTimingsData;
}

namespace Brimrock::Character {

class FallDownAppearHandler final : public Engine::MonoBehaviour, public ICharacterAppearHandler {
public:
    void Initialize(ICharacterManager* manager, std::shared_ptr<Data::CharacterVfxsInfo> vfxInfo) override;
    void TryPerformAction(Completed onComplete) override;

    const Engine::Vector3& FallTargetPosition() const { return fallTargetPosition_; }
    bool WasCharacterShown() const { return wasCharacterShown_; }

private:
    void Land(const Completed& onComplete);

    std::shared_ptr<Data::CharacterVfxsInfo> info_;
    Engine::Vector3 fallTargetPosition_;
    std::shared_ptr<Data::GameTimingsData> data_;
    ICharacterManager* manager_ = nullptr;
    bool wasCharacterShown_ = false;
};

class SimpleAppearHandler final : public Engine::MonoBehaviour, public ICharacterAppearHandler {
public:
    void Initialize(ICharacterManager* manager, std::shared_ptr<Data::CharacterVfxsInfo> vfxInfo) override;
    void TryPerformAction(Completed onComplete) override;

    bool WasCharacterShown() const { return wasCharacterShown_; }

private:
    void Show(const Completed& onComplete);

    Engine::Transform* targetTransform_ = nullptr;
    Engine::Transform* mainEffectRoot_ = nullptr;
    std::shared_ptr<Data::CharacterVfxsInfo> info_;
    std::shared_ptr<Data::GameTimingsData> data_;
    bool wasCharacterShown_ = false;
    ICharacterManager* manager_ = nullptr;
};

} // namespace Brimrock::Character
