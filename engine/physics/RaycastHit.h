// What a physics query reports about one collider it found.
#pragma once

#include "engine/math/Vector3.h"

namespace Engine {

class Collider;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders. UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// One hit of a ray, line or shape cast. The pointers are valid for the frame of the
// query; code that keeps a hit across frames keeps Handles to them instead.
struct RaycastHit {
    // World point of impact; the zero vector for a shape cast that started overlapping.
    Vector3 point;
    // Surface normal at the point; opposite the cast direction for a start overlap.
    Vector3 normal;
    // Distance along the cast; 0 for a start overlap.
    float distance = 0.0f;
    Collider* collider = nullptr;
    // The body the collider belongs to, or null for a static collider.
    Rigidbody* rigidbody = nullptr;
    // The body's transform when there is a body, else the collider's.
    Transform* transform = nullptr;
};

} // namespace Engine
