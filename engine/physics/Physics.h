// Physics: the world's settings, its step, and the ray, shape and overlap queries.
//
// One physics world serves the whole process (every loaded scene, objects kept across
// scene loads included). It is stepped in the frame loop's fixed steps, after the
// components' FixedUpdate: moved transforms are taken into the world, the world is
// advanced by Time::FixedDeltaTime, dynamic bodies write their poses back to their
// transforms, and then the trigger and collision callbacks go out. Everything is reset
// when the runtime shuts down.
//
// Callbacks. OnTriggerEnter/Stay/Exit(other) and OnCollisionEnter/Stay/Exit(collision)
// go to the MonoBehaviours of the collider's object and, when the collider belongs to a
// body on another object, to those of the body's object, on both sides of a pair. They
// reach disabled behaviours too, so a behaviour can switch itself on in response. Per
// step: trigger pairs first, then collision pairs; within each, pairs in the order they
// first touched. A trigger pair gets Enter and Stay on the step it begins and Stay on
// every later step while it lasts; a collision pair gets Enter on its first step and Stay
// from the next step on. Exit comes on the first step the pair no longer touches, or at
// once when a collider of the pair is disabled or destroyed (or its object deactivated).
// The pointers handed over are valid during the callback only.
//
// Who meets whom. A trigger pair needs a body (dynamic or kinematic) on at least one side;
// a collision pair needs a dynamic body on at least one side (kinematic and static
// colliders pass through each other silently). Colliders of one body never meet each
// other. The layer collision matrix can switch pairs of layers off.
//
// Queries. Layer masks select colliders by their object's layer; triggers are reported
// per the QueryTriggerInteraction (UseGlobal reads queriesHitTriggers). A ray or cast that
// starts inside a collider does not hit that collider. Raycast, SphereCast and CapsuleCast
// report the nearest hit, and the shape casts leave out colliders they overlap at the
// start. RaycastAll, SphereCastAll and CapsuleCastAll report every hit, sorted by distance
// (nearest first; colliders found at the same distance in the order the world holds
// them); SphereCastAll and CapsuleCastAll include the colliders overlapping at the start
// with distance 0, point zero and the normal opposite the direction. Overlaps come back in
// the order the world holds them. A zero direction, a negative distance or radius, or a
// position that is not finite finds nothing.
//
// What queries see. Transforms moved by hand reach the world at the next step or at
// SyncTransforms(); colliders and bodies added, enabled or changed through their setters,
// and bodies placed through Rigidbody, are taken in at once. With autoSyncTransforms on,
// every query first takes all moved transforms in, at the price of a pass over every
// collider per query.
#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"

#include <vector>

namespace Engine {

class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;

    // Metres per second squared; default (0, -9.81, 0).
    static Vector3 gravity;
    // Whether queries with UseGlobal report triggers; default true.
    static bool queriesHitTriggers;
    // Take moved transforms into the world before each query; default false.
    static bool autoSyncTransforms;

    // --- rays and lines ---
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers,
                                              QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // A ray from start to end.
    static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hitInfo,
                         int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // --- shape casts ---
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hitInfo,
                           float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, float maxDistance = Mathf::Infinity,
                           int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance = Mathf::Infinity,
                           int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                                 float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                                                 QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance = Mathf::Infinity,
                                                 int layerMask = DefaultRaycastLayers,
                                                 QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // A capsule whose caps are centred on point1 and point2.
    static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                            float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                            RaycastHit& hitInfo, float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<RaycastHit> CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                                  const Vector3& direction, float maxDistance = Mathf::Infinity,
                                                  int layerMask = DefaultRaycastLayers,
                                                  QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // --- overlaps (default: every layer, unlike the casts) ---
    static std::vector<Collider*> OverlapSphere(const Vector3& position, float radius, int layerMask = AllLayers,
                                                QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // A box of halfExtents around center, turned by orientation.
    static std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& orientation = Quaternion::identity, int layerMask = AllLayers,
                                             QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius,
                                                 int layerMask = AllLayers,
                                                 QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);

    // --- the same queries into the caller's list ---
    // Each empties `results`, fills it as the form above returns its list and gives the
    // count. A list the caller keeps keeps its capacity, so a query made every frame
    // allocates nothing once the list has grown.
    static int RaycastAll(std::vector<RaycastHit>& results, const Vector3& origin, const Vector3& direction,
                          float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int SphereCastAll(std::vector<RaycastHit>& results, const Vector3& origin, float radius,
                             const Vector3& direction, float maxDistance = Mathf::Infinity,
                             int layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int CapsuleCastAll(std::vector<RaycastHit>& results, const Vector3& point1, const Vector3& point2,
                              float radius, const Vector3& direction, float maxDistance = Mathf::Infinity,
                              int layerMask = DefaultRaycastLayers,
                              QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int OverlapSphere(std::vector<Collider*>& results, const Vector3& position, float radius,
                             int layerMask = AllLayers,
                             QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int OverlapBox(std::vector<Collider*>& results, const Vector3& center, const Vector3& halfExtents,
                          const Quaternion& orientation = Quaternion::identity, int layerMask = AllLayers,
                          QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static int OverlapCapsule(std::vector<Collider*>& results, const Vector3& point0, const Vector3& point1,
                              float radius, int layerMask = AllLayers,
                              QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(const Vector3& position, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool CheckBox(const Vector3& center, const Vector3& halfExtents,
                         const Quaternion& orientation = Quaternion::identity, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    static bool CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction queryTriggerInteraction = QueryTriggerInteraction::UseGlobal);
    // The point of `collider`, placed at position and rotation instead of where it is,
    // nearest to point; point itself when inside.
    static Vector3 ClosestPoint(const Vector3& point, const Collider* collider, const Vector3& position,
                                const Quaternion& rotation);

    // --- layers ---
    // Switches collisions and triggers between two layers off (or back on). Layers outside
    // 0..31 are reported and ignored.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // --- stepping ---
    // Takes transforms moved since the last step into the world.
    static void SyncTransforms();
    // One step of `step` seconds with its callbacks, as the frame loop's fixed step does
    // (for tests and tools). Refused inside a physics callback.
    static void Simulate(float step);
};

} // namespace Engine
