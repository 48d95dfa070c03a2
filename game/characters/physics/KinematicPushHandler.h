// The sliding half of a character's knock-back: a hit moves the body a number of tiles
// along the push curve over the push time, as kinematic moves. Enemies whose record asks
// for it gather the hits of a short window into one longer slide (up to a time and a
// distance), or lengthen a running slide with further hits; an enemy's skin tips while it
// slides and straightens within about a second afterwards. Heroes never tip.
//
// Main thread; stepped by the character's push handler on the physics step.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/records/PushParameters.h"

#include <cstddef>

namespace Brimrock::Data {
class CharacterInfo;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character {

class ICharacterManager;

class KinematicPushHandler {
public:
    // `info` is the character's record (enemy records carry the gathering settings);
    // `rotateTarget` the skin that tips, may be none.
    KinematicPushHandler(Engine::Rigidbody* body, ICharacterManager* character, const Data::CharacterInfo* info,
                         Engine::Transform* rotateTarget, Services::Events::IEventsService* events);

    void HitPush(const Engine::Vector3& force, const PushParametersPtr& parameters);
    void CustomFixedUpdate();
    // Ends the gathering of hits and starts the slide at once.
    void ReleasePush();
    void NeverBeKinematic();

    bool IsPushing = false;
    bool IsAccumulating() const { return isAccumulating; }
    // The slide's length in seconds as it stands.
    float SlideTime() const;
    const Engine::Vector3& EndPushPoint() const { return endPushPoint; }

    // The probe that stops a slide at walls and rocks: a sphere this big, this high above
    // the character's feet, metres.
    static constexpr float WallCheckRadius = 0.3f;
    static constexpr float WallCheckHeight = 0.5f;
    // A wall this much farther than the probe's radius counts as touched at a slide's start.
    static constexpr float WallContactSlop = 0.02f;
    // Walls and rocks are blocks of the room's grid, one collider a cell of a metre: a probe
    // narrower than a cell touches at most the four cells around a corner.
    static constexpr std::size_t WallsTouchedAtOnce = 4;
    static_assert(2.0f * (WallCheckRadius + WallContactSlop) < 1.0f, "the probe spans at most two cells each way");

private:
    bool IsDead() const;
    // Takes from `stepBy` the part into a wall or rock the probe already touches, and shortens
    // the rest to end at the first one on the way; true when it changed the step.
    static bool ClampToWalls(const Engine::Vector3& from, Engine::Vector3& stepBy);
    void StartSlide(const Engine::Vector3& offset);

    Engine::Handle<Engine::Rigidbody> body;
    ICharacterManager* character = nullptr;
    PushParametersPtr parameters;
    bool isKinematic = false;
    Engine::Vector3 startPosition;
    Engine::Vector3 endPushPoint;
    float currentMovementTimer = 0.0f;
    float distanceMultiplier = 1.0f;
    bool isHero = false;
    bool isOverkillEnabled = false;
    float multiplierForce = 1.0f;
    bool isDelayedPushEnebled = false;
    bool isRepeatedPushEnabled = false;
    float accumulationDelay = 0.2f;
    float currentAccumulationDelay = 0.2f;
    float currentAccumulatedSqrPushDistance = 0.0f;
    float currentAccumulatedPushTime = 0.0f;
    float maxPushDistance = 5.0f;
    float maxPushTime = 2.0f;
    Engine::AnimationCurve rotationSpeedAnimationCurve;
    bool isAccumulating = false;
    Engine::Handle<Engine::Transform> rotateTarget;
    Engine::Quaternion initRotation = Engine::Quaternion::identity;
    float rotationValue = 1.0f;
    float interpolateValue = 0.0f;
    float deltaTime_ = 0.02f;
    Services::Events::IEventsService* events_ = nullptr;
};

} // namespace Brimrock::Character
