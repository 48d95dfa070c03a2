/*
 * Puts the static settings back to their defaults and drops the sky material. The values repeat
 * the initialisers in the header, so a changed default must be changed in both places.
 */
#include "engine/render/RenderSettings.h"

namespace Engine {

void RenderSettings::Reset()
{
    skybox.reset();
    ambientMode = AmbientMode::Skybox;
    ambientLight = {0.212f, 0.227f, 0.259f, 1.0f};
    ambientSkyColor = {0.212f, 0.227f, 0.259f, 1.0f};
    ambientEquatorColor = {0.114f, 0.125f, 0.133f, 1.0f};
    ambientGroundColor = {0.047f, 0.043f, 0.035f, 1.0f};
    ambientIntensity = 1.0f;
    fog = false;
    fogMode = FogMode::ExponentialSquared;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogDensity = 0.01f;
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
}

} // namespace Engine
