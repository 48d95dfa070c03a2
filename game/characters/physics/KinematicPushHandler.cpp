/*
 * Turns hits into a timed slide of the rigid body, stepped along a curve and cut short at walls.
 * HitPush only records a start point, an end point and a time; the moving happens in
 * CustomFixedUpdate, which adds a fixed delta per call and so has to run once per physics step. A
 * hit either starts the slide at once or opens a gathering window, which ReleasePush closes when
 * its time or a cap is reached. When the slide ends, the remembered kinematic state is put back
 * and a wake event goes out.
 */
#include "game/characters/physics/KinematicPushHandler.h"

#include "engine/core/BufferLender.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "game/services/physics/LayerManager.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/services/core/ITimeService.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Character {

KinematicPushHandler::KinematicPushHandler(Engine::Rigidbody* rigidbody, ICharacterManager* owner,
                                           const Data::CharacterInfo* info, Engine::Transform* skin,
                                           Services::Events::IEventsService* events)
    : body(rigidbody), character(owner), events_(events)
{
    isKinematic = rigidbody && rigidbody->IsKinematic();
    isHero = owner && owner->IsHero();
    if (info) distanceMultiplier = info->PushDistanceMultiplier();
    // The cast gives null for a null record or one that is not an enemy's; the defaults then
    // stand, so such a character neither gathers hits nor lengthens a running slide.
    if (const auto* enemy = dynamic_cast<const Data::EnemyInfo*>(info)) {
        isOverkillEnabled = enemy->enableOverkill;
        multiplierForce = enemy->pushMultiplier;
        isDelayedPushEnebled = enemy->useDelayedPush;
        isRepeatedPushEnabled = enemy->useRepeatedPush;
        accumulationDelay = enemy->accumulationDelay;
        maxPushDistance = enemy->maxPushDistance;
        maxPushTime = enemy->maxPushTime;
        rotationSpeedAnimationCurve = enemy->rotationSpeedAnimationCurve;
    }
    // Not gathering until the first hit.
    currentAccumulationDelay = accumulationDelay;
    rotateTarget = skin;
    if (skin) initRotation = skin->LocalRotation();
    auto time = Services::ServicesHub::Instance().TimeService();
    deltaTime_ = time ? time->FixedDeltaTime() : Engine::Time::FixedDeltaTime();
}

bool KinematicPushHandler::ClampToWalls(const Engine::Vector3& from, Engine::Vector3& stepBy)
{
    Engine::Vector3 flat(stepBy.x, 0.0f, stepBy.z);
    // Without horizontal movement there is no direction to probe, and the division by the length
    // further down would be by zero.
    if (flat.SqrMagnitude() <= 0.0f) return false;
    static const int walls =
        Engine::LayerMask::GetMask(Services::LayerManager::HighObstacle, Services::LayerManager::LowObstacle);
    const Engine::Vector3 centre = from + Engine::Vector3::up * WallCheckHeight;
    bool clamped = false;
    // A cast never sees what its sphere touches at the start, and navigation leaves a
    // character beside a wall exactly the probe's radius from it: a slide from there would
    // go on into the wall. The part of the step into a wall already touched goes first.
    // Every pushed character asks every physics step: the list is lent, not made.
    static Engine::BufferLender<std::vector<Engine::Collider*>> wallLists;
    auto touched = wallLists.Borrow();
    touched->reserve(WallsTouchedAtOnce);
    Engine::Physics::OverlapSphere(*touched, centre, WallCheckRadius + WallContactSlop, walls,
                                   Engine::QueryTriggerInteraction::Ignore);
    // Each touched wall trims what the previous ones left. For a step of (0.1, 0, 0.1) and a wall
    // towards +x, the x part goes and (0, 0, 0.1) slides on along the wall; a second wall towards
    // +z, as in a corner, takes the rest.
    for (Engine::Collider* wall : *touched) {
        Engine::Vector3 into = wall->ClosestPoint(centre) - centre;
        // A centre inside the wall: away from the wall's middle is out.
        if (Engine::Vector3(into.x, 0.0f, into.z).SqrMagnitude() <= 0.0f) into = wall->GetBounds().center - centre;
        into.y = 0.0f;
        if (into.SqrMagnitude() <= 0.0f) continue;
        const Engine::Vector3 normal = into.Normalized();
        const float toward = Engine::Vector3::Dot(flat, normal);
        // Moving along the wall or away from it is allowed, so a character that touches a wall can
        // still be pushed off it.
        if (toward <= 0.0f) continue;
        flat = flat - normal * toward;
        clamped = true;
    }
    const float length = flat.Magnitude();
    if (length <= 0.0f) {
        stepBy = Engine::Vector3(0.0f, stepBy.y, 0.0f);
        return true;
    }
    // The hit distance is how far the sphere travels before contact. A step of 0.12 that meets a
    // wall after 0.03 is scaled by 0.25 and ends there.
    Engine::RaycastHit hit;
    if (Engine::Physics::SphereCast(centre, WallCheckRadius, flat / length, hit, length, walls,
                                    Engine::QueryTriggerInteraction::Ignore)) {
        flat = flat * (std::max(0.0f, hit.distance) / length);
        clamped = true;
    }
    stepBy = Engine::Vector3(flat.x, stepBy.y, flat.z);
    return clamped;
}

bool KinematicPushHandler::IsDead() const
{
    IStatsHandler* stats = character ? character->StatsHandler() : nullptr;
    return stats && stats->IsDead();
}

float KinematicPushHandler::SlideTime() const
{
    // Without a hit this is zero in both modes. CustomFixedUpdate relies on that: it reads the
    // parameters only while the timer is below this time, so it never reaches them while they are
    // null.
    if (isDelayedPushEnebled) return currentAccumulatedPushTime;
    return parameters ? parameters->pushTime : 0.0f;
}

// Starts from where the body is now, so a hit that restarts a running slide drops whatever
// distance was left of the old one.
void KinematicPushHandler::StartSlide(const Engine::Vector3& offset)
{
    Engine::Rigidbody* rb = body.Get();
    startPosition = rb ? rb->Position() : Engine::Vector3::zero;
    endPushPoint = startPosition + offset;
    currentMovementTimer = 0.0f;
    IsPushing = true;
}

void KinematicPushHandler::HitPush(const Engine::Vector3& hitForce, const PushParametersPtr& pushParameters)
{
    if (!pushParameters) return;
    parameters = pushParameters;
    const bool dead = IsDead();
    Engine::Vector3 force = hitForce;
    if (dead) force = force * multiplierForce;
    // A dead body slides only if its record enables overkill, and then with the force scaled by
    // the record's multiplier. Zero tiles means no slide, so no window is opened and no wake event
    // follows.
    if ((dead && !isOverkillEnabled) || Engine::Mathf::Approximately(pushParameters->pushTiles, 0.0f)) return;
    const Engine::Vector3 offset = force * (pushParameters->pushTiles * distanceMultiplier);

    if (isDelayedPushEnebled) {
        if (IsPushing) {
            // Only the distance grows. The timer and the summed time stay as they are, so the
            // added offset is covered over the part of the curve still to come.
            if (isRepeatedPushEnabled) endPushPoint = endPushPoint + offset;
            return;
        }
        if (isAccumulating && currentAccumulationDelay < accumulationDelay) {
            endPushPoint = endPushPoint + offset;
            currentAccumulatedPushTime += pushParameters->pushTime;
            currentAccumulatedSqrPushDistance = (endPushPoint - startPosition).SqrMagnitude();
            // Reaching a cap releases the slide early but trims nothing. With a limit of 2 s, hits
            // of 0.8 s each add up to 0.8, 1.6 and 2.4, and the third starts a slide of 2.4 s.
            // Distances are compared squared, which spares a square root.
            if (currentAccumulatedPushTime >= maxPushTime ||
                currentAccumulatedSqrPushDistance >= maxPushDistance * maxPushDistance)
                ReleasePush();
            return;
        }
        // The first hit of a window fixes the start point; later hits only move the end point. The
        // caps are not checked here, so a single hit always waits for the window to run out or for
        // an outside release.
        Engine::Rigidbody* rb = body.Get();
        startPosition = rb ? rb->Position() : Engine::Vector3::zero;
        endPushPoint = startPosition + offset;
        currentAccumulationDelay = 0.0f;
        isAccumulating = true;
        currentAccumulatedPushTime = pushParameters->pushTime;
        return;
    }
    if (!IsPushing || !isRepeatedPushEnabled) {
        StartSlide(offset);
        return;
    }
    endPushPoint = endPushPoint + offset;
}

void KinematicPushHandler::ReleasePush()
{
    isAccumulating = false;
    currentMovementTimer = 0.0f;
    // A full delay marks the window as closed, matching the state set in the constructor.
    currentAccumulationDelay = accumulationDelay;
    IsPushing = true;
}

void KinematicPushHandler::CustomFixedUpdate()
{
    const float dt = deltaTime_;
    if (!IsPushing) {
        if (isAccumulating) {
            currentAccumulationDelay += dt;
            // This branch returns without moving the body, so a slide released here takes its
            // first step on the next physics step.
            if (currentAccumulationDelay >= accumulationDelay) ReleasePush();
        }
        // Straight already, as nearly every character is nearly always: nothing to look up.
        if (isHero || Engine::Mathf::Approximately(interpolateValue, 1.0f)) return;
        Engine::Transform* skin = rotateTarget.Get();
        // A dead body's pose is its death's (a fake death tips it over): nothing to straighten.
        if (skin && !IsDead()) {
            // Blends from the present rotation, not from a saved one, with a weight that grows by
            // the delta. At 0.02 s per step the weight reaches 1 after fifty steps and the lookup
            // above stops.
            skin->SetLocalRotation(Engine::Quaternion::Lerp(skin->LocalRotation(), initRotation, interpolateValue));
            interpolateValue = std::min(1.0f, interpolateValue + dt);
        }
        return;
    }
    const float duration = SlideTime();
    Engine::Rigidbody* rb = body.Get();
    if (currentMovementTimer < duration && rb) {
        const Engine::AnimationCurve& curve = parameters->pushForceCurve;
        // The step is the difference between two curve values, one before and one after the timer
        // advances. On a straight curve from 0 to 1, a 0.1 s slide at 0.02 s per step covers a
        // fifth of the way each time. The step is added to the body's present position, so other
        // movement of the body is not undone.
        const float a = curve.Evaluate(currentMovementTimer / duration);
        currentMovementTimer += dt;
        const float t = currentMovementTimer / duration;
        const float b = curve.Evaluate(t);
        const Engine::Vector3 way = endPushPoint - startPosition;
        Engine::Vector3 stepBy = way.Normalized() * (way.Magnitude() * (b - a));
        // A kinematic move goes through anything: the slide stops at a wall instead of
        // carrying the character through it, out of everyone's reach.
        if (ClampToWalls(rb->Position(), stepBy)) currentMovementTimer = duration;
        rb->MovePosition(rb->Position() + stepBy);
        Engine::Transform* skin = rotateTarget.Get();
        if (!isHero && skin) {
            const float turn = rotationSpeedAnimationCurve.Length() > 0 ? rotationSpeedAnimationCurve.Evaluate(t) : 0.0f;
            rotationValue += turn;
            if (rotationValue <= 0.0f) skin->Rotate(Engine::Vector3::right, dt * parameters->pushRotationMagnitude * turn);
        }
        // Every sliding step resets the straightening, so it begins from weight 0 once the slide
        // is over.
        interpolateValue = 0.0f;
    }
    if (currentMovementTimer < duration && rb) return;
    IsPushing = false;
    rotationValue = 0.0f;
    if (rb) rb->SetIsKinematic(isKinematic);
    // The cast goes across from the manager interface to the engine object and gives null if the
    // manager is not one. The event comes last, when IsPushing is already false and the body's
    // state is restored.
    if (events_) events_->CharacterEvents().WakeCharacterAfterPush(dynamic_cast<Engine::Object*>(character));
}

void KinematicPushHandler::NeverBeKinematic()
{
    // Both the body and the remembered state must change; otherwise the end of the next slide
    // would make the body kinematic again.
    if (Engine::Rigidbody* rb = body.Get()) rb->SetIsKinematic(false);
    isKinematic = false;
}

} // namespace Brimrock::Character
