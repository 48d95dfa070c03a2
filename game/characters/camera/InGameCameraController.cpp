/*
 * Gathers what the game asks of the camera into a few shared fields and applies them together once
 * per update. Event handlers and developer values write the pull-back distance, the offset and two
 * shake offsets, either directly or through tweens that run over several updates. Follow then
 * reads those fields, moves the rig and sets the camera's local z, so zooms and shakes can overlap
 * without one wiping out the other. Awake must take the services first, because Start subscribes
 * through them and then loads the camera data, finds the camera and applies the default preset, in
 * that order.
 */
#include "game/characters/camera/InGameCameraController.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/tween/Tweens.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/managers/HeroManager.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/data/DataHub.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include <cmath>

namespace Brimrock::Data::Game {

namespace {

// A null character gives false, since dynamic_cast of a null pointer is null.
bool IsHero(Character::ICharacterManager* character)
{
    return dynamic_cast<Character::HeroManager*>(character) != nullptr;
}

} // namespace

void InGameCameraController::Awake()
{
    auto& hub = Services::ServicesHub::Instance();
    eventsService_ = hub.EventsService();
    heroesGroupService_ = hub.HeroesGroupService();
    // Follow takes just the height from this; x and z come from the squad.
    initialPosition_ = GetTransform()->Position();
}

void InGameCameraController::Start()
{
    // 1
    if (eventsService_) {
        auto& characters = eventsService_->CharacterEvents();
        auto& level = eventsService_->LevelEvents();
        // These handlers are attached before cameraData_ is loaded further down, so each one that
        // reads it checks it first. Subscriptions passed to AddTo are tied to this component; the
        // two listeners added by id below are not, and OnDestroy removes them.
        Engine::AddTo(characters.CharacterDamaged()->Subscribe([this](const Services::Events::CharacterDamagedInfoPtr& hit) {
            if (hit && hit->IsCritical() && cameraData_) Shake(cameraData_->heroCriticalShakeSettings);
        }),
                      this);
        Engine::AddTo(characters.CharacterFell()->Subscribe([this](Character::ICharacterManager*) {
            if (cameraData_) Shake(cameraData_->characterFellShakeSettings);
        }),
                      this);
        Engine::AddTo(characters.CharacterOverkilled()->Subscribe([this](const std::shared_ptr<Level::OverkilledEventData>& data) {
            if (data && data->IsShakeEnabled() && data->IsSuccess() && cameraData_)
                Shake(cameraData_->enemyOverkillShakeSettings);
        }),
                      this);
        Engine::AddTo(level.OnProjectileGroundHit()->Subscribe([this](Engine::Unit) {
            if (cameraData_) Shake(cameraData_->stoneGroundHitShakeSettings);
        }),
                      this);
        Engine::AddTo(level.RoomFinished()->Subscribe([this](Level::LevelController*) { OpenDoorShake(); }), this);
        Engine::AddTo(characters.CharacterDied()->Subscribe([this](Character::ICharacterManager* died) {
            if (IsHero(died)) SetDistanceFromRadius(false);
        }),
                      this);
        Engine::AddTo(characters.CharacterHPRestore()->Subscribe([this](Character::ICharacterManager*) {
            SetDistanceFromRadius(false);
        }),
                      this);
        Engine::AddTo(Engine::Observable::EveryUpdate()->Subscribe([this](std::int64_t) { Follow(false); }), this);
        // The id is made from this object's address, so OnDestroy can build the same one again to
        // remove the listeners.
        const auto id = Services::Events::ListenerId::Of(this);
        characters.OnCharacterAttack().Add(id, [this](Character::ICharacterManager* attacker) {
            if (IsHero(attacker) && cameraData_) Shake(cameraData_->heroShootShakeSettings);
        });
        characters.OnGroupChanged().Add(id, [this] { SetDistanceFromRadius(true); });
        listening_ = true;
    }
    // 2
    cameraData_ = DataHub::Instance().CameraData();
    // The fallback record lets the rest of Start read cameraData_ without a check.
    if (!cameraData_) cameraData_ = std::make_shared<CameraData>();
    // The camera must be found before the preset is applied, because SetParameters writes the
    // field of view straight to it.
    if (Engine::Camera* camera = GetGameObject()->GetComponentInChildren<Engine::Camera>(true)) {
        camera_ = camera;
        cameraTransform_ = camera->GetTransform();
    }
    // 3
    CameraData::CameraPreset preset;
    const bool hasPreset = cameraData_->presets.TryGetValue(cameraData_->defaultPreset, preset);
    if (hasPreset)
        SetPreset(preset);
    else
        Corvel::CustomDebug::LogError("[InGameCameraController] The default camera preset '" + cameraData_->defaultPreset +
                                      "' is not among the presets: none is applied");
    // 4: each value is handed over at once and at every change; without a preset the
    // start values (made from the missing preset) are left out.
    auto ua = Services::ServicesHub::Instance().UaService();
    if (!ua) return;
    Ua::IUaCamera& values = ua->Camera();
    // Tilt, distance and field of view would come from the preset, so their first value is dropped
    // when there is none. Rotation and offsets are no part of a preset and are taken from the
    // first value on.
    const std::int64_t skip = hasPreset ? 0 : 1;
    Engine::AddTo(values.Angle()->Skip(skip)->Subscribe([this](float angle) {
        Engine::Vector3 euler = GetTransform()->LocalEulerAngles();
        euler.x = angle;
        GetTransform()->SetLocalEulerAngles(euler);
    }),
                  this);
    // The camera looks along its local z, so a distance of 12 is stored as -12. Follow brings it
    // to the camera at its next run.
    Engine::AddTo(values.Distance()->Skip(skip)->Subscribe([this](float distance) { localCameraZ_ = -distance; }), this);
    Engine::AddTo(values.Fov()->Skip(skip)->Subscribe([this](float fov) {
        if (Engine::Camera* camera = camera_.Get()) camera->fieldOfView = fov;
    }),
                  this);
    Engine::AddTo(values.Rotation()->Subscribe([this](float rotation) {
        Engine::Vector3 euler = GetTransform()->LocalEulerAngles();
        euler.y = rotation;
        GetTransform()->SetLocalEulerAngles(euler);
    }),
                  this);
    Engine::AddTo(values.OffsetX()->Subscribe([this](float x) {
        offset_.x = x;
        Follow(true);
    }),
                  this);
    Engine::AddTo(values.OffsetY()->Subscribe([this](float y) {
        offset_.y = y;
        Follow(true);
    }),
                  this);
    Engine::AddTo(values.OffsetZ()->Subscribe([this](float z) {
        offset_.z = z;
        Follow(true);
    }),
                  this);
}

void InGameCameraController::OnDestroy()
{
    // The tween's callbacks hold a bare pointer to this object, so it is stopped before the early
    // return, even if no listener was attached.
    if (distanceZoom_ && distanceZoom_->IsActive()) distanceZoom_->Kill();
    if (!listening_ || !eventsService_) return;
    listening_ = false;
    const auto id = Services::Events::ListenerId::Of(this);
    eventsService_->CharacterEvents().OnCharacterAttack().Remove(id);
    eventsService_->CharacterEvents().OnGroupChanged().Remove(id);
}

// Null until Start has found a camera child.
Engine::Camera* InGameCameraController::GetCamera() const { return camera_.Get(); }

void InGameCameraController::SetPreset(const CameraData::CameraPreset& preset)
{
    SetParameters(preset.distance, preset.angle, preset.fov);
}

// Tilt and field of view change at once, while the distance waits in localCameraZ_ for the next
// Follow. The rig's y and z angles are kept.
void InGameCameraController::SetParameters(float distance, float angle, float fov)
{
    localCameraZ_ = -distance;
    Engine::Vector3 euler = GetTransform()->LocalEulerAngles();
    euler.x = angle;
    GetTransform()->SetLocalEulerAngles(euler);
    if (Engine::Camera* camera = camera_.Get()) camera->fieldOfView = fov;
}

// One step of the critically damped follow, as the engine's smoothing takes it: the change
// is limited to maxFollowSpeed x smoothTime, and an overshoot stops on the goal.
Engine::Vector3 InGameCameraController::FollowStep(const Engine::Vector3& current, const Engine::Vector3& goal,
                                                   float deltaTime)
{
    // The lower bound keeps the division below finite when smoothTime is zero.
    const float smoothTime = std::max(0.0001f, cameraData_->smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // This approximates exp(-x) without calling it. With smoothTime 0.2 and a step of 0.02 s,
    // omega is 10, x is 0.2 and e is about 0.819.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Engine::Vector3 change = current - goal;
    const float maxChange = cameraData_->maxFollowSpeed * smoothTime;
    const float length = change.Magnitude();
    if (length > maxChange && length > 0.0f) change = change * (maxChange / length);
    const Engine::Vector3 held = current - change;
    const Engine::Vector3 k = (velocity_ + change * omega) * deltaTime;
    // velocity_ carries over to the next step, which makes the rig speed up gently. From rest at 0
    // with the goal at 1 and the numbers above, k is -0.2, the velocity becomes about 1.64 and p
    // about 0.017.
    velocity_ = (velocity_ - k * omega) * e;
    Engine::Vector3 p = held + (change + k) * e;
    // A positive product means p lies beyond the goal as seen from the start: from 0 to a goal at
    // 1, p = 1.1 gives 1 x 0.1. Clearing the velocity stops the rig from swinging on.
    if (Engine::Vector3::Dot(goal - current, p - goal) > 0.0f) {
        p = goal;
        velocity_ = Engine::Vector3::zero;
    }
    return p;
}

void InGameCameraController::Follow(bool skipLerp)
{
    if (!cameraData_) return;
    const Engine::Vector3 centre = heroesGroupService_ ? heroesGroupService_->AveragePosition() : Engine::Vector3::zero;
    // The squad's own height is ignored. A centre of (3, 1, 7), a starting height of 10 and an
    // offset of (0, 2, -5) give (3, 12, 2).
    const Engine::Vector3 target = Engine::Vector3(centre.x, initialPosition_.y, centre.z) + offset_;
    const Engine::Vector3 p = skipLerp ? target : FollowStep(GetTransform()->Position(), target, Engine::Time::DeltaTime());
    GetTransform()->SetPosition(p + shakeOffset_);
    if (Engine::Transform* cameraTransform = cameraTransform_.Get()) {
        Engine::Vector3 local = cameraTransform->LocalPosition();
        // Distance and zoom shake are added here: -12 with a shake of 0.3 puts the camera at
        // -11.7. Its local x and y stay as they were.
        local.z = localCameraZ_ + zoomShakeOffset_;
        cameraTransform->SetLocalPosition(local);
    }
}

void InGameCameraController::SetDistanceFromRadius(bool immediate)
{
    // With dynamic distance off, the distance from the preset or the developer value stands.
    if (!cameraData_ || !cameraData_->enableDynamicDistance) return;
    float measure = 0.0f;
    float ratio = 0.0f;
    if (cameraData_->useHeroesCount) {
        measure = heroesGroupService_ ? static_cast<float>(heroesGroupService_->Heroes().size()) : 0.0f;
        ratio = cameraData_->countToDistanceRatio;
    } else {
        measure = heroesGroupService_ ? heroesGroupService_->GroupRadius() : 0.0f;
        ratio = cameraData_->radiusToDistanceRatio;
    }
    // With minDistance 10, maxDistance 14 and a ratio of 1.5, two heroes give 13 and four give 16,
    // cut to 14. Without a group service the measure is 0 and the result is minDistance.
    const float distance = Engine::Mathf::Clamp(cameraData_->minDistance + ratio * measure, cameraData_->minDistance,
                                                cameraData_->maxDistance);
    if (immediate) {
        localCameraZ_ = -distance;
        return;
    }
    // Two zoom tweens would both write localCameraZ_, so the running one is stopped. The new one
    // starts from the value reached so far, which avoids a jump.
    if (distanceZoom_ && distanceZoom_->IsActive()) distanceZoom_->Kill();
    distanceZoom_ = Engine::Tweens::To([this] { return localCameraZ_; }, [this](float z) { localCameraZ_ = z; }, -distance,
                                       cameraData_->zoomDuration)
                        ->SetEase(Engine::Ease::InOutQuad)
                        ->SetLink(GetGameObject());
}

void InGameCameraController::Shake(const CameraData::ShakeSettings& settings)
{
    if (!settings.enabled) return;
    // Each move reads its settings from this copy. Disabled settings return above and leave a
    // running shake as it is.
    shakeSettings_ = settings;
    Shake();
}

void InGameCameraController::Shake()
{
    currentShakeMove_ = 0;
    ShakeMove();
}

// Makes one move and has its tween call this method again on completion. With shakeMoves 3 and
// shakeTime 0.3, the first two moves go to random offsets and the third to rest, 0.1 s each; the
// fourth call resets the counter.
void InGameCameraController::ShakeMove()
{
    const int k = currentShakeMove_;
    const int n = shakeSettings_.shakeMoves;
    // This also catches a shakeMoves of zero before the division below.
    if (k >= n) {
        currentShakeMove_ = 0;
        return;
    }
    const float duration = shakeSettings_.shakeTime / static_cast<float>(n);
    const bool last = k >= n - 1;
    Engine::TweenPtr move;
    if (shakeSettings_.zoomOnly) {
        // The random value from 0 to 1 is mapped to 1 down to -1, so 0.25 with a shakeValue of 0.5
        // gives 0.25.
        const float end = last ? 0.0f : shakeSettings_.shakeValue * (1.0f - 2.0f * Engine::Random::Value());
        move = Engine::Tweens::To([this] { return zoomShakeOffset_; }, [this](float v) { zoomShakeOffset_ = v; }, end,
                                  duration);
    } else {
        Engine::Vector3 end;
        if (!last) {
            // A random angle picks a point on a level circle of radius shakeValue, so each such
            // move has full strength and the height stays put.
            const float phi = 2.0f * Engine::Mathf::PI * Engine::Random::Value();
            end = {shakeSettings_.shakeValue * std::cos(phi), 0.0f, shakeSettings_.shakeValue * std::sin(phi)};
        }
        move = Engine::Tweens::To([this] { return shakeOffset_; }, [this](Engine::Vector3 v) { shakeOffset_ = v; }, end,
                                  duration);
    }
    move->SetLink(GetGameObject())->OnComplete([this] { ShakeMove(); });
    currentShakeMove_ += 1;
}

void InGameCameraController::OpenDoorShake()
{
    // The settings are checked and stored now; the delayed call uses the Shake without arguments,
    // which reads them from shakeSettings_.
    if (!cameraData_ || !cameraData_->openDoorShakeSettings.enabled) return;
    shakeSettings_ = cameraData_->openDoorShakeSettings;
    Engine::Tweens::DelayedCall(OpenDoorShakeDelay, [this] { Shake(); }, true)->SetLink(GetGameObject());
}

} // namespace Brimrock::Data::Game

BRIM_COMPONENT(Brimrock::Data::Game::InGameCameraController, "Brimrock.Data.Game")
