// The in-level camera rig: it glides after the squad's centre at its own starting height
// (a critically damped follow limited by maxFollowSpeed), is tilted by the preset's angle
// and holds the camera, its first camera child, pulled back along its local z by the
// viewing distance. The distance follows the squad's size (living heroes or squad radius,
// within minDistance .. maxDistance): at once when a squad spawns, tweened over
// zoomDuration when a hero dies or the squad is revived. Short shakes move the rig
// sideways or the camera along its axis: on critical hits, heroes' attacks, toppled
// bodies, successful overkills, grenade impacts, and half a second (real time) after a
// room is cleared. The developer's camera values (tilt, distance, field of view, rotation,
// offsets) override the preset; an offset moves the rig at once.
//
// A shake of n moves tweens n - 1 times to random offsets of shakeValue and once back to
// rest, each shakeTime / n seconds of scaled time. A shake started during another runs
// beside it on the one move counter.
//
// A defaultPreset that names no preset logs an error once and applies none; the rig then
// keeps the camera as its template placed it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "game/characters/records/CameraData.h"

#include <memory>

namespace Engine {
class Camera;
class Transform;
} // namespace Engine
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character {
class IHeroesGroupService;
}

namespace Brimrock::Data::Game {

class InGameCameraController final : public Engine::MonoBehaviour {
public:
    // Seconds of real time between a room's clearing and its open-door shake.
    static constexpr float OpenDoorShakeDelay = 0.5f;

    void SetPreset(const CameraData::CameraPreset& preset);
    void SetParameters(float distance, float angle, float fov);
    void Follow(bool skipLerp);
    void SetDistanceFromRadius(bool immediate);
    // Starts a shake with these settings (nothing when they are disabled).
    void Shake(const CameraData::ShakeSettings& settings);
    // A shake with the settings in force.
    void Shake();

    Engine::Camera* GetCamera() const;
    float LocalCameraZ() const { return localCameraZ_; }
    const Engine::Vector3& ShakeOffset() const { return shakeOffset_; }
    float ZoomShakeOffset() const { return zoomShakeOffset_; }
    const Engine::Vector3& Offset() const { return offset_; }
    int CurrentShakeMove() const { return currentShakeMove_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShakeMove();
    void OpenDoorShake();
    Engine::Vector3 FollowStep(const Engine::Vector3& current, const Engine::Vector3& goal, float deltaTime);

    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroupService_;
    std::shared_ptr<CameraData> cameraData_;
    CameraData::ShakeSettings shakeSettings_;
    int currentShakeMove_ = 0;
    Engine::Handle<Engine::Camera> camera_;
    Engine::Handle<Engine::Transform> cameraTransform_;
    Engine::Vector3 shakeOffset_;
    float zoomShakeOffset_ = 0.0f;
    float localCameraZ_ = 0.0f;
    Engine::Vector3 velocity_;
    Engine::TweenPtr distanceZoom_;
    Engine::Vector3 offset_;
    Engine::Vector3 initialPosition_;
    bool listening_ = false;
};

} // namespace Brimrock::Data::Game
