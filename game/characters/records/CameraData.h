// Tuning of the in-level camera: follow smoothing, distance by squad size, the six shake
// kinds and named presets. Loaded by the data hub from "Data/Game/Data_Camera".
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "framework/common/Collections.h"

#include <string>

namespace Brimrock::Data::Game {

class CameraData : public Engine::ScriptableObject {
public:
    struct ShakeSettings {
        bool enabled = true;
        bool zoomOnly = false;    // true: along the viewing axis instead of sideways
        float shakeValue = 0.12f; // amplitude, world units
        int shakeMoves = 5;
        float shakeTime = 0.4f;   // seconds
        BRIM_FIELDS(enabled, zoomOnly, shakeValue, shakeMoves, shakeTime)
    };

    struct CameraPreset {
        float distance = 0.0f;
        float angle = 0.0f; // degrees about the rig's local x axis
        float fov = 0.0f;   // degrees
        BRIM_FIELDS(distance, angle, fov)
    };

    float maxFollowSpeed = 0.1f;
    float smoothTime = 0.3f;
    bool enableDynamicDistance = true;
    bool useHeroesCount = true;
    float minDistance = 75.0f;
    float maxDistance = 200.0f;
    float zoomDuration = 1.0f;
    float radiusToDistanceRatio = 25.0f;
    float countToDistanceRatio = 5.0f;
    ShakeSettings openDoorShakeSettings;
    ShakeSettings heroCriticalShakeSettings;
    ShakeSettings heroShootShakeSettings;
    ShakeSettings characterFellShakeSettings;
    ShakeSettings enemyOverkillShakeSettings;
    ShakeSettings stoneGroundHitShakeSettings;
    Corvel::SerializableDictionary<std::string, CameraPreset> presets;
    std::string defaultPreset; // must be a key of presets

    BRIM_FIELDS(maxFollowSpeed, smoothTime, enableDynamicDistance, useHeroesCount, minDistance, maxDistance,
                zoomDuration, radiusToDistanceRatio, countToDistanceRatio, openDoorShakeSettings,
                heroCriticalShakeSettings, heroShootShakeSettings, characterFellShakeSettings,
                enemyOverkillShakeSettings, stoneGroundHitShakeSettings, presets, defaultPreset)
};

} // namespace Brimrock::Data::Game
