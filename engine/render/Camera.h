// Cameras: the projection from the world to the screen and back.
//
// Left-handed and Y up like the rest of the engine: a camera looks along its transform's
// +Z (forward). Screen points are in pixels with the origin at the bottom-left of the
// screen; viewport points are 0..1 across the camera's rect. In both, z is the distance
// in front of the camera along its forward, in world units. The camera space of
// WorldToCameraMatrix looks down -Z (the usual clip-space convention), so its z is the
// negated distance. The camera's scale does not take part.
//
// Nothing is drawn: the camera answers projection questions and carries the settings
// a renderer would read (clear colour, culling mask, depth order).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace Engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
public:
    // Vertical field of view in degrees (perspective).
    float fieldOfView = 60.0f;
    bool orthographic = false;
    // Half the vertical size of the view in world units (orthographic).
    float orthographicSize = 5.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    // Cameras draw in increasing depth order.
    float depth = 0.0f;
    // The part of the screen the camera covers, normalised (0..1).
    Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.192156866f, 0.301960796f, 0.474509805f, 0.0f};
    // Layers drawn, one bit per layer (all by default).
    int cullingMask = -1;

    BRIM_FIELDS(fieldOfView, orthographic, orthographicSize, nearClipPlane, farClipPlane, depth, rect, clearFlags,
                backgroundColor, cullingMask)

    // The first enabled camera (on an active object) tagged "MainCamera", else nullptr.
    static Camera* Main();
    // Every enabled camera on an active object, in the order they were enabled.
    static std::vector<Camera*> AllCameras();
    static int AllCamerasCount();

    // The camera's rect on the screen in pixels.
    Rect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    // Width over height of the pixel rect, unless set with SetAspect.
    float Aspect() const;
    void SetAspect(float aspect);
    void ResetAspect();

    Vector3 WorldToScreenPoint(const Vector3& position) const;
    Vector3 WorldToViewportPoint(const Vector3& position) const;
    // z of the argument is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& position) const;
    Vector3 ViewportToWorldPoint(const Vector3& position) const;
    Vector3 ScreenToViewportPoint(const Vector3& position) const;
    Vector3 ViewportToScreenPoint(const Vector3& position) const;
    // Rays start on the near plane; z of the argument is ignored.
    Ray ScreenPointToRay(const Vector3& position) const;
    Ray ViewportPointToRay(const Vector3& position) const;

    Matrix4x4 ProjectionMatrix() const;
    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 CameraToWorldMatrix() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float aspectOverride_ = 0.0f;
};

} // namespace Engine
