// Contact data handed to OnCollisionEnter/Stay/Exit.
//
// Each side of a touching pair gets its own Collision describing the other side. The
// pointers are valid during the callback only; keep Handles to hold on to them.
#pragma once

#include "engine/math/Vector3.h"

#include <vector>

namespace Engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    // World point between the two surfaces.
    Vector3 point;
    // Unit normal pointing from the other collider toward this one (the way this one is pushed).
    Vector3 normal;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    // Distance between the surfaces at the point; negative while they overlap.
    float separation = 0.0f;
};

struct Collision {
    // The other collider.
    Collider* collider = nullptr;
    // The other side's body object when it has a body, else the other collider's object.
    GameObject* gameObject = nullptr;
    // The other collider's body, or null for a static collider.
    Rigidbody* rigidbody = nullptr;
    // The transform of gameObject.
    Transform* transform = nullptr;
    // The other side's velocity minus this side's, taken before the step.
    Vector3 relativeVelocity;
    // Sum of the impulses the solver applied at the contacts, along this side's normals.
    Vector3 impulse;
    // This step's contact points; empty for an exit.
    std::vector<ContactPoint> contacts;

    int ContactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<std::size_t>(index)); }
};

} // namespace Engine
