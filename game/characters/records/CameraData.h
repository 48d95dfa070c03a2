// Tuning of the in-level camera: follow smoothing, distance by squad size, the six shake
// kinds and named presets. Loaded by the data hub from "Data/Game/Data_Camera".
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Json.h"
#include "engine/core/Reflect.h"
#include "framework/common/Collections.h"
#include "game/services/data/ContentLimits.h"

#include <algorithm>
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
        // A view with no width, or from no distance or below the floor, sees no room: no
        // enemy shows and the room waits for good. The fallbacks are the kit's view.
        void CheckContent(Engine::Json::ReadContext& ctx)
        {
            Engine::Json::KeepWithin(ctx, "distance", distance, 1.0f, Engine::Json::MaxContentExtent, 100.0f);
            Engine::Json::KeepWithin(ctx, "angle", angle, 1.0f, 90.0f, 55.0f);
            Engine::Json::KeepWithin(ctx, "fov", fov, 1.0f, 179.0f, 30.0f);
        }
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

    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        const CameraData defaults;
        Engine::Json::KeepWithin(ctx, "minDistance", minDistance, 1.0f, Engine::Json::MaxContentExtent, defaults.minDistance);
        Engine::Json::KeepWithin(ctx, "maxDistance", maxDistance, minDistance, Engine::Json::MaxContentExtent,
                                 std::max(minDistance, defaults.maxDistance));
        if (!presets.ContainsKey(defaultPreset)) {
            ctx.Warning("defaultPreset \"" + defaultPreset + "\" is not one of the presets; the standard view is used");
            presets.Add(defaultPreset, CameraPreset{100.0f, 55.0f, 30.0f});
        }
    }

    BRIM_FIELDS(maxFollowSpeed, smoothTime, enableDynamicDistance, useHeroesCount, minDistance, maxDistance,
                zoomDuration, radiusToDistanceRatio, countToDistanceRatio, openDoorShakeSettings,
                heroCriticalShakeSettings, heroShootShakeSettings, characterFellShakeSettings,
                enemyOverkillShakeSettings, stoneGroundHitShakeSettings, presets, defaultPreset)
};

} // namespace Brimrock::Data::Game
