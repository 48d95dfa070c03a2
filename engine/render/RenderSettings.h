// Scene-wide render settings: the sky, ambient light and fog, kept as data. They go back to
// their defaults when the runtime shuts down.
#pragma once

#include "engine/math/Color.h"
#include "engine/render/Material.h"

#include <memory>

namespace Engine {

enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3, Custom = 4 };
enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
public:
    // The sky material (colour properties such as "_Color1".."_Color3" live on it).
    static inline std::shared_ptr<Material> skybox;
    static inline AmbientMode ambientMode = AmbientMode::Skybox;
    static inline Color ambientLight{0.212f, 0.227f, 0.259f, 1.0f};
    static inline Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1.0f};
    static inline Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1.0f};
    static inline Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1.0f};
    static inline float ambientIntensity = 1.0f;
    static inline bool fog = false;
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0.0f;
    static inline float fogEndDistance = 300.0f;

    // Everything back to the defaults above.
    static void Reset();
};

} // namespace Engine
