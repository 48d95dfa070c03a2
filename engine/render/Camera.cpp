/*
 * Converts points between world, viewport and screen pixels, builds rays, and keeps the
 * process-wide list of enabled cameras that Main and AllCameras read. World to screen runs through
 * WorldToCameraMatrix, ProjectionMatrix and then PixelRect, while the way back rebuilds the view
 * point from its distance instead of inverting the projection. Both directions share Aspect,
 * orthographicSize and fieldOfView, so a change to one path must be matched in the other or round
 * trips stop agreeing.
 */
#include "engine/render/Camera.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"

#include <algorithm>
#include <cmath>

namespace Engine {

BRIM_COMPONENT(Camera, "Engine")

namespace {

// Enabled cameras on active objects, in the order they were enabled.
std::vector<Camera*>& EnabledCameras()
{
    // Allocated once and never deleted, so a camera disabled during static destruction still finds
    // a live list.
    static std::vector<Camera*>* cameras = new std::vector<Camera*>();
    return *cameras;
}

} // namespace

void Camera::OnEnable()
{
    auto& cameras = EnabledCameras();
    // A second enable keeps the camera's existing place, so the list has no duplicates and
    // AllCamerasCount stays right.
    if (std::find(cameras.begin(), cameras.end(), this) == cameras.end()) cameras.push_back(this);
}

void Camera::OnDisable() { std::erase(EnabledCameras(), this); }

Camera* Camera::Main()
{
    for (Camera* camera : EnabledCameras())
        if (camera->GetGameObject()->CompareTag("MainCamera")) return camera;
    return nullptr;
}

// Returns a copy, so a caller can enable or disable cameras while looping over it.
std::vector<Camera*> Camera::AllCameras() { return EnabledCameras(); }
int Camera::AllCamerasCount() { return static_cast<int>(EnabledCameras().size()); }

Rect Camera::PixelRect() const
{
    const float w = static_cast<float>(Screen::Width());
    const float h = static_cast<float>(Screen::Height());
    // Edges are clamped, not the size: x 0.75 with width 0.5 ends at 1, which on an 800 pixel wide
    // screen gives x 600 and width 200.
    const float x0 = Mathf::Clamp01(rect.x), x1 = Mathf::Clamp01(rect.XMax());
    const float y0 = Mathf::Clamp01(rect.y), y1 = Mathf::Clamp01(rect.YMax());
    return Rect::MinMaxRect(x0 * w, y0 * h, std::max(x0, x1) * w, std::max(y0, y1) * h);
}

int Camera::PixelWidth() const { return static_cast<int>(std::lround(PixelRect().width)); }
int Camera::PixelHeight() const { return static_cast<int>(std::lround(PixelRect().height)); }

float Camera::Aspect() const
{
    // Zero means no override, which is why SetAspect stores 0 for zero or negative input.
    if (aspectOverride_ > 0.0f) return aspectOverride_;
    const Rect r = PixelRect();
    return r.height > 0.0f ? r.width / r.height : 1.0f;
}

void Camera::SetAspect(float aspect) { aspectOverride_ = aspect > 0.0f ? aspect : 0.0f; }
void Camera::ResetAspect() { aspectOverride_ = 0.0f; }

Matrix4x4 Camera::ProjectionMatrix() const
{
    const float aspect = Aspect();
    if (orthographic) {
        // Size 5 with aspect 2 spans -5..5 vertically and -10..10 horizontally.
        const float h = orthographicSize, w = orthographicSize * aspect;
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::CameraToWorldMatrix() const
{
    const Transform* t = GetTransform();
    // The flip applies to the point first, turning view z -10 into 10 units along forward before
    // the rotation and position.
    return Matrix4x4::TRS(t->Position(), t->Rotation(), Vector3::one) * Matrix4x4::Scale({1.0f, 1.0f, -1.0f});
}

Matrix4x4 Camera::WorldToCameraMatrix() const
{
    const Transform* t = GetTransform();
    // The flip is its own inverse, so reversing the order makes this the exact inverse of
    // CameraToWorldMatrix.
    return Matrix4x4::Scale({1.0f, 1.0f, -1.0f}) * Matrix4x4::TRS(t->Position(), t->Rotation(), Vector3::one).Inverse();
}

Vector3 Camera::WorldToViewportPoint(const Vector3& position) const
{
    const Vector3 view = WorldToCameraMatrix().MultiplyPoint3x4(position);
    const Vector4 clip = ProjectionMatrix() * Vector4(view.x, view.y, view.z, 1.0f);
    // Avoids dividing by zero for a point level with a perspective camera; x and y then come out
    // huge.
    const float w = clip.w != 0.0f ? clip.w : 1e-20f;
    // Maps -1..1 to 0..1. The z is negative for points behind the camera.
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& position) const
{
    const float nx = position.x * 2.0f - 1.0f;
    const float ny = position.y * 2.0f - 1.0f;
    const float distance = position.z;
    float halfHeight;
    if (orthographic) halfHeight = orthographicSize;
    else halfHeight = distance * std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    const Vector3 view{nx * halfHeight * Aspect(), ny * halfHeight, -distance};
    return CameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& position) const
{
    const Rect r = PixelRect();
    return {r.x + position.x * r.width, r.y + position.y * r.height, position.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& position) const
{
    const Rect r = PixelRect();
    // An empty pixel rect gives 0 on that axis instead of a division by zero.
    return {r.width != 0.0f ? (position.x - r.x) / r.width : 0.0f,
            r.height != 0.0f ? (position.y - r.y) / r.height : 0.0f, position.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& position) const
{
    return ViewportToScreenPoint(WorldToViewportPoint(position));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& position) const
{
    return ViewportToWorldPoint(ScreenToViewportPoint(position));
}

Ray Camera::ViewportPointToRay(const Vector3& position) const
{
    const Vector3 onNear = ViewportToWorldPoint({position.x, position.y, nearClipPlane});
    if (orthographic) return Ray(onNear, GetTransform()->Forward());
    // Perspective rays fan out from the camera position, so their direction needs a nonzero
    // nearClipPlane; orthographic rays are all parallel to forward.
    return Ray(onNear, onNear - GetTransform()->Position());
}

Ray Camera::ScreenPointToRay(const Vector3& position) const
{
    return ViewportPointToRay(ScreenToViewportPoint(position));
}

} // namespace Engine
