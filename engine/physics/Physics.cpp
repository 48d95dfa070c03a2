#include "engine/physics/Physics.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/physics/internal/Geometry.h"
#include "engine/physics/internal/Layers.h"
#include "engine/physics/internal/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

using namespace PhysicsInternal;

// ResetPhysics repeats these three starting values, so a changed default must be changed there
// too, or a runtime started again in the same process begins with other settings than the first
// one.
Vector3 Physics::gravity{0.0f, -9.81f, 0.0f};
bool Physics::queriesHitTriggers = true;
bool Physics::autoSyncTransforms = false;

namespace {

// Casts reach at most this far (an endless ray is cut here so the broadphase stays finite).
constexpr float kMaxCastDistance = 1.0e5f;

void ResetPhysics()
{
    World::Reset();
    // Stays off until the Initialized handler below turns it on again.
    World::SetAccepting(false);
    Layers::Reset();
    Physics::gravity = Vector3(0.0f, -9.81f, 0.0f);
    Physics::queriesHitTriggers = true;
    Physics::autoSyncTransforms = false;
}

// The physics system joins the frame loop once per process.
const bool g_registered = [] {
    // The lambda runs during static initialization, and the bool exists only to make it run. The
    // step asks for the world each time instead of keeping a pointer, because there may be none
    // and a reset may come in between.
    Runtime::AddSystem(FramePhase::FixedUpdate, 0, "Physics", [] {
        if (World* w = World::Get()) w->Step(Time::FixedDeltaTime());
    });
    Runtime::ShuttingDown().Connect([] { ResetPhysics(); });
    Runtime::Initialized().Connect([] { World::SetAccepting(true); });
    return true;
}();

// Adapts a lambda to the virtual visitor interface, with the lambda's type deduced at the point of
// use. The lambdas here capture locals by reference, so a visitor must not outlive its query.
// Visit returns nothing, so a query cannot end the walk through it; it can only make the remaining
// visits cheap.
template <class F>
struct Visitor final : ColliderVisitor {
    explicit Visitor(F f) : fn(std::move(f)) {}
    void Visit(ColliderProxy& p) override { fn(p); }
    F fn;
};

// The world ready for a query, or null when there is nothing to find.
World* QueryWorld()
{
    World* w = World::Get();
    if (!w) return nullptr;
    // The sync has to come before the world is handed out, or the broadphase would be walked with
    // the old poses.
    if (Physics::autoSyncTransforms) w->SyncAll();
    return w;
}

// Decides whether a collider takes part in a query at all, and runs before the costlier shape
// tests. With the mask ~(1 << 2), layer 2 gives 0 and is dropped, while layer 0 gives 1 and goes
// on. A trigger passes only on Collide, or on UseGlobal while queriesHitTriggers is true.
bool Selected(const ColliderProxy& p, int layerMask, QueryTriggerInteraction q)
{
    // The layer must lie in 0..31, as a shift beyond the width of int is undefined.
    if ((layerMask & (1 << p.layer)) == 0) return false;
    if (p.trigger) {
        const bool triggers = q == QueryTriggerInteraction::Collide ||
                              (q == QueryTriggerInteraction::UseGlobal && Physics::queriesHitTriggers);
        if (!triggers) return false;
    }
    return true;
}

// Fills a hit with plain pointers to the collider and body, so a stored hit does not keep them
// alive. For a collider on a child object of a body, the transform reported is the body's, not the
// child's; only a collider without a body reports its own.
RaycastHit MakeHit(const ColliderProxy& p, const Vector3& point, const Vector3& normal, float distance)
{
    RaycastHit hit;
    hit.point = point;
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = p.owner;
    hit.rigidbody = p.body ? p.body->owner : nullptr;
    hit.transform = hit.rigidbody ? hit.rigidbody->GetTransform() : p.owner->GetTransform();
    return hit;
}

void SortByDistance(std::vector<RaycastHit>& hits)
{
    const auto nearer = [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; };
    // The library's stable sort takes a buffer from the heap on every call. Runs of a
    // handful are sorted in place and merged through a buffer kept between casts, as large
    // as the largest list of hits: it grows only when a caller's list did. The same order
    // either way.
    constexpr std::size_t Run = 32;
    const std::size_t count = hits.size();
    for (std::size_t start = 0; start < count; start += Run) {
        const std::size_t end = std::min(start + Run, count);
        for (std::size_t i = start + 1; i < end; ++i) {
            if (!nearer(hits[i], hits[i - 1])) continue;
            RaycastHit moving = hits[i];
            std::size_t j = i;
            for (; j > start && nearer(moving, hits[j - 1]); --j) hits[j] = hits[j - 1];
            hits[j] = moving;
        }
    }
    if (count <= Run) return;
    static thread_local std::vector<RaycastHit> buffer;
    if (buffer.size() < hits.capacity()) buffer.resize(hits.capacity());
    RaycastHit* from = hits.data();
    RaycastHit* to = buffer.data();
    for (std::size_t width = Run; width < count; width *= 2) {
        for (std::size_t low = 0; low < count; low += 2 * width) {
            const std::size_t middle = std::min(low + width, count);
            const std::size_t high = std::min(low + 2 * width, count);
            std::merge(from + low, from + middle, from + middle, from + high, to + low, nearer);
        }
        std::swap(from, to);
    }
    if (from != hits.data()) std::copy(from, from + count, hits.data());
}

// The hits of one cast: the nearest into `nearest`, or every one into `all`.
class CastHits {
public:
    CastHits(float reach, RaycastHit* nearest, std::vector<RaycastHit>* all)
        : reach_(reach), best_(reach), nearest_(nearest), all_(all)
    {
    }

    // How far a shape still has to be tested: collecting every hit needs the whole reach,
    // the nearest one only what is closer than the best so far.
    float Limit() const { return all_ ? reach_ : best_; }

    void Add(const RaycastHit& hit)
    {
        // The found_ test lets in a first hit that lies exactly at the reach. With reach 10, a hit
        // at 10 fails 10 < 10 but is taken because nothing was found yet; a later hit at 4
        // replaces it, and another at 4 does not, so the first visited wins a tie.
        if (all_) {
            all_->push_back(hit);
        } else if (!found_ || hit.distance < best_) {
            best_ = hit.distance;
            // The pointer is null when the caller wants only yes or no; best_ still shrinks. The
            // target is written only on a hit, so after a miss the caller's hitInfo holds what it
            // held before.
            if (nearest_) *nearest_ = hit;
        }
        found_ = true;
    }

    // A shape cast that starts inside a collider: the single cast skips it, the "All"
    // form reports it at distance 0 with no point.
    void AddStartOverlap(const ColliderProxy& p, const Vector3& direction)
    {
        // Leaving before found_ is set means that a single cast which only overlaps colliders at
        // its start returns false.
        if (!all_) return;
        all_->push_back(MakeHit(p, Vector3::zero, -direction, 0.0f));
        found_ = true;
    }

    bool Finish()
    {
        // Sorting waits until the walk is over, since visits need not come in order of distance.
        // Start overlaps, at distance 0, move to the front here.
        if (all_) SortByDistance(*all_);
        return found_;
    }

private:
    float reach_;
    float best_;
    RaycastHit* nearest_;
    std::vector<RaycastHit>* all_;
    bool found_ = false;
};

// A cast direction made unit, or false when it cannot be.
bool Direction(const Vector3& direction, Vector3& unit)
{
    // A sum of squares at most the largest number has finite terms only; past it, a finite
    // direction's can have overflowed, so the terms are looked at themselves.
    const float squares = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    if (!(squares <= std::numeric_limits<float>::max()) && !IsFinite(direction)) return false;
    const float length = std::sqrt(squares);
    if (length < 1e-12f) return false;
    unit = direction / length;
    return true;
}

// Inlined: a cast's checks cost more through a call than they do themselves.
[[gnu::always_inline]] inline bool CastArguments(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 float radius, Vector3& unit, float& distance)
{
    if (!IsFinite(origin) || !Direction(direction, unit)) return false;
    if (!(maxDistance >= 0.0f) || !(radius >= 0.0f) || !std::isfinite(radius)) return false;
    distance = std::min(maxDistance, kMaxCastDistance);
    return true;
}

// What a cast does with a collider its walk met, out of line: most casts meet none, and a
// walk that calls no more than this keeps what it needs in registers.
[[gnu::noinline]] void RayLeaf(const ColliderProxy& p, const Vector3& origin, Vector3 d, CastHits& hits)
{
    float t;
    Vector3 n;
    if (!RaycastShape(p.world, origin, d, hits.Limit(), t, n)) return;
    const RaycastHit hit = MakeHit(p, origin + d * t, n, t);
    hits.Add(hit);
}

[[gnu::noinline]] void SphereLeaf(const ColliderProxy& p, const Vector3& origin, float radius, Vector3 d,
                                  CastHits& hits)
{
    if (OverlapsSphere(p.world, origin, radius)) {
        hits.AddStartOverlap(p, d);
        return;
    }
    float t;
    if (!SphereSweepShape(p.world, origin, radius, d, hits.Limit(), t)) return;
    const Vector3 centre = origin + d * t;
    const Vector3 point = ClosestPoint(p.world, centre);
    Vector3 normal = centre - point;
    normal = normal.SqrMagnitude() > 1e-12f ? normal.Normalized() : -d;
    const RaycastHit hit = MakeHit(p, point, normal, t);
    hits.Add(hit);
}

[[gnu::noinline]] void CapsuleLeaf(const ColliderProxy& p, const Vector3& p1, const Vector3& p2, float radius,
                                   Vector3 d, CastHits& hits)
{
    if (OverlapsCapsule(p.world, p1, p2, radius)) {
        hits.AddStartOverlap(p, d);
        return;
    }
    float t;
    Vector3 point, normal;
    if (!CapsuleSweepShape(p.world, p1, p2, radius, d, hits.Limit(), t, point, normal)) return;
    const RaycastHit hit = MakeHit(p, point, normal, t);
    hits.Add(hit);
}

// Rays: the nearest hit into `nearest`, or every hit into `all`.
bool RayQuery(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
              QueryTriggerInteraction q, RaycastHit* nearest, std::vector<RaycastHit>* all)
{
    Vector3 d;
    float reach;
    if (!CastArguments(origin, direction, maxDistance, 0.0f, d, reach)) return false;
    World* w = QueryWorld();
    if (!w) return false;
    CastHits hits(reach, nearest, all);
    auto visit = [&](ColliderProxy& p) {
        if (Selected(p, layerMask, q)) RayLeaf(p, origin, d, hits);
    };
    w->ForEachAlongRay(origin, origin + d * reach, Vector3::zero, visit);
    return hits.Finish();
}

bool SphereQuery(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, int layerMask,
                 QueryTriggerInteraction q, RaycastHit* nearest, std::vector<RaycastHit>* all)
{
    Vector3 d;
    float reach;
    if (!CastArguments(origin, direction, maxDistance, radius, d, reach)) return false;
    World* w = QueryWorld();
    if (!w) return false;
    CastHits hits(reach, nearest, all);
    auto visit = [&](ColliderProxy& p) {
        if (Selected(p, layerMask, q)) SphereLeaf(p, origin, radius, d, hits);
    };
    w->ForEachAlongRay(origin, origin + d * reach, Vector3(radius, radius, radius), visit);
    return hits.Finish();
}

bool CapsuleQuery(const Vector3& p1, const Vector3& p2, float radius, const Vector3& direction, float maxDistance,
                  int layerMask, QueryTriggerInteraction q, RaycastHit* nearest, std::vector<RaycastHit>* all)
{
    Vector3 d;
    float reach;
    if (!IsFinite(p2) || !CastArguments(p1, direction, maxDistance, radius, d, reach)) return false;
    World* w = QueryWorld();
    if (!w) return false;
    const Vector3 centre = (p1 + p2) * 0.5f;
    const Vector3 half = p2 - centre;
    const Vector3 extent(std::fabs(half.x) + radius, std::fabs(half.y) + radius, std::fabs(half.z) + radius);
    CastHits hits(reach, nearest, all);
    auto visit = [&](ColliderProxy& p) {
        if (Selected(p, layerMask, q)) CapsuleLeaf(p, p1, p2, radius, d, hits);
    };
    w->ForEachAlongRay(centre, centre + d * reach, extent, visit);
    return hits.Finish();
}

template <class Test>
void Overlap(std::vector<Collider*>& out, const Bounds& box, int layerMask, QueryTriggerInteraction q, Test&& test,
             bool firstOnly)
{
    out.clear();
    World* w = QueryWorld();
    if (!w) return;
    Visitor visit([&](ColliderProxy& p) {
        if ((firstOnly && !out.empty()) || !Selected(p, layerMask, q)) return;
        if (test(p.world)) out.push_back(p.owner);
    });
    w->ForEachInBox(box.Min(), box.Max(), visit);
}

template <class Test>
std::vector<Collider*> Overlap(const Bounds& box, int layerMask, QueryTriggerInteraction q, Test&& test, bool firstOnly)
{
    std::vector<Collider*> out;
    Overlap(out, box, layerMask, q, std::forward<Test>(test), firstOnly);
    return out;
}

Bounds CapsuleBox(const Vector3& a, const Vector3& b, float radius)
{
    Bounds box;
    const Vector3 r(radius, radius, radius);
    box.SetMinMax(Vector3::Min(a, b) - r, Vector3::Max(a, b) + r);
    return box;
}

// Describes the query box as a collider geometry so that WorldBounds can compute its axis-aligned
// box. The rotation is expected to be unit length; both callers normalize it first.
Bounds OrientedBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation)
{
    ColliderGeometry g;
    g.type = ColliderShapeType::Box;
    g.center = center;
    g.rotation = rotation;
    g.halfExtents = Vector3(std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z));
    return WorldBounds(g);
}

bool ValidSphere(const Vector3& c, float r) { return IsFinite(c) && std::isfinite(r) && r >= 0.0f; }

// Logs an error under the caller's name when the layer is out of range. The bound comes from
// Layers::Count but the message spells out 31, so the two have to change together.
bool ValidLayer(int layer, const char* what)
{
    if (layer >= 0 && layer < Layers::Count) return true;
    Debug::LogError(std::string(what) + ": layer numbers must be between 0 and 31, got " + std::to_string(layer));
    return false;
}

} // namespace

// ---------------------------------------------------------------- rays

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q)
{
    // With neither output given, CastHits works in single mode and only the return value carries
    // the answer.
    return RayQuery(origin, direction, maxDistance, layerMask, q, nullptr, nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                      int layerMask, QueryTriggerInteraction q)
{
    return RayQuery(origin, direction, maxDistance, layerMask, q, &hitInfo, nullptr);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return RayQuery(ray.Origin(), ray.Direction(), maxDistance, layerMask, q, nullptr, nullptr);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return RayQuery(ray.Origin(), ray.Direction(), maxDistance, layerMask, q, &hitInfo, nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            int layerMask, QueryTriggerInteraction q)
{
    std::vector<RaycastHit> hits;
    RaycastAll(hits, origin, direction, maxDistance, layerMask, q);
    return hits;
}

int Physics::RaycastAll(std::vector<RaycastHit>& results, const Vector3& origin, const Vector3& direction,
                        float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    results.clear();
    RayQuery(origin, direction, maxDistance, layerMask, q, nullptr, &results);
    return static_cast<int>(results.size());
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return RaycastAll(ray.Origin(), ray.Direction(), maxDistance, layerMask, q);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask, QueryTriggerInteraction q)
{
    RaycastHit ignored;
    return Linecast(start, end, ignored, layerMask, q);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hitInfo, int layerMask,
                       QueryTriggerInteraction q)
{
    if (!IsFinite(end)) return false;
    // One vector supplies both direction and distance. From (0, 0, 0) to (3, 0, 4) the reach is 5
    // along (0.6, 0, 0.8). Equal ends give a zero direction, which is refused, so the result is
    // false.
    const Vector3 delta = end - start;
    return RayQuery(start, delta, delta.Magnitude(), layerMask, q, &hitInfo, nullptr);
}

// ---------------------------------------------------------------- shape casts

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hitInfo,
                         float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return SphereQuery(origin, radius, direction, maxDistance, layerMask, q, &hitInfo, nullptr);
}

bool Physics::SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return SphereQuery(ray.Origin(), radius, ray.Direction(), maxDistance, layerMask, q, nullptr, nullptr);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance, int layerMask,
                         QueryTriggerInteraction q)
{
    return SphereQuery(ray.Origin(), radius, ray.Direction(), maxDistance, layerMask, q, &hitInfo, nullptr);
}

std::vector<RaycastHit> Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                                               float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    std::vector<RaycastHit> hits;
    SphereCastAll(hits, origin, radius, direction, maxDistance, layerMask, q);
    return hits;
}

int Physics::SphereCastAll(std::vector<RaycastHit>& results, const Vector3& origin, float radius,
                           const Vector3& direction, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    results.clear();
    SphereQuery(origin, radius, direction, maxDistance, layerMask, q, nullptr, &results);
    return static_cast<int>(results.size());
}

std::vector<RaycastHit> Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                               QueryTriggerInteraction q)
{
    return SphereCastAll(ray.Origin(), radius, ray.Direction(), maxDistance, layerMask, q);
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return CapsuleQuery(point1, point2, radius, direction, maxDistance, layerMask, q, nullptr, nullptr);
}

bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hitInfo, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return CapsuleQuery(point1, point2, radius, direction, maxDistance, layerMask, q, &hitInfo, nullptr);
}

std::vector<RaycastHit> Physics::CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                                const Vector3& direction, float maxDistance, int layerMask,
                                                QueryTriggerInteraction q)
{
    std::vector<RaycastHit> hits;
    CapsuleCastAll(hits, point1, point2, radius, direction, maxDistance, layerMask, q);
    return hits;
}

int Physics::CapsuleCastAll(std::vector<RaycastHit>& results, const Vector3& point1, const Vector3& point2,
                            float radius, const Vector3& direction, float maxDistance, int layerMask,
                            QueryTriggerInteraction q)
{
    results.clear();
    CapsuleQuery(point1, point2, radius, direction, maxDistance, layerMask, q, nullptr, &results);
    return static_cast<int>(results.size());
}

// ---------------------------------------------------------------- overlaps

std::vector<Collider*> Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                              QueryTriggerInteraction q)
{
    std::vector<Collider*> found;
    OverlapSphere(found, position, radius, layerMask, q);
    return found;
}

std::vector<Collider*> Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                           const Quaternion& orientation, int layerMask, QueryTriggerInteraction q)
{
    std::vector<Collider*> found;
    OverlapBox(found, center, halfExtents, orientation, layerMask, q);
    return found;
}

std::vector<Collider*> Physics::OverlapCapsule(const Vector3& point0, const Vector3& point1, float radius,
                                               int layerMask, QueryTriggerInteraction q)
{
    std::vector<Collider*> found;
    OverlapCapsule(found, point0, point1, radius, layerMask, q);
    return found;
}

int Physics::OverlapSphere(std::vector<Collider*>& results, const Vector3& position, float radius, int layerMask,
                           QueryTriggerInteraction q)
{
    results.clear();
    if (!ValidSphere(position, radius)) return 0;
    const Bounds box(position, Vector3(2, 2, 2) * radius);
    Overlap(results, box, layerMask, q, [&](const ColliderGeometry& g) { return OverlapsSphere(g, position, radius); },
            false);
    return static_cast<int>(results.size());
}

int Physics::OverlapBox(std::vector<Collider*>& results, const Vector3& center, const Vector3& halfExtents,
                        const Quaternion& orientation, int layerMask, QueryTriggerInteraction q)
{
    results.clear();
    if (!IsFinite(center) || !IsFinite(halfExtents) || !IsFinite(orientation)) return 0;
    const Quaternion rotation = orientation.Normalized();
    Overlap(results, OrientedBox(center, halfExtents, rotation), layerMask, q,
            [&](const ColliderGeometry& g) { return OverlapsBox(g, center, halfExtents, rotation); }, false);
    return static_cast<int>(results.size());
}

int Physics::OverlapCapsule(std::vector<Collider*>& results, const Vector3& point0, const Vector3& point1, float radius,
                            int layerMask, QueryTriggerInteraction q)
{
    results.clear();
    if (!IsFinite(point1) || !ValidSphere(point0, radius)) return 0;
    Overlap(results, CapsuleBox(point0, point1, radius), layerMask, q,
            [&](const ColliderGeometry& g) { return OverlapsCapsule(g, point0, point1, radius); }, false);
    return static_cast<int>(results.size());
}

bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction q)
{
    if (!ValidSphere(position, radius)) return false;
    const Bounds box(position, Vector3(2, 2, 2) * radius);
    return !Overlap(box, layerMask, q, [&](const ColliderGeometry& g) { return OverlapsSphere(g, position, radius); }, true)
                .empty();
}

bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, int layerMask,
                       QueryTriggerInteraction q)
{
    if (!IsFinite(center) || !IsFinite(halfExtents) || !IsFinite(orientation)) return false;
    const Quaternion rotation = orientation.Normalized();
    return !Overlap(OrientedBox(center, halfExtents, rotation), layerMask, q,
                    [&](const ColliderGeometry& g) { return OverlapsBox(g, center, halfExtents, rotation); }, true)
                .empty();
}

bool Physics::CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask,
                           QueryTriggerInteraction q)
{
    if (!IsFinite(end) || !ValidSphere(start, radius)) return false;
    return !Overlap(CapsuleBox(start, end, radius), layerMask, q,
                    [&](const ColliderGeometry& g) { return OverlapsCapsule(g, start, end, radius); }, true)
                .empty();
}

// Moves a copy of the collider's geometry to the given pose, leaving the collider where it is. It
// needs no world and applies no layer or trigger filter. A null collider returns the point
// unchanged.
Vector3 Physics::ClosestPoint(const Vector3& point, const Collider* collider, const Vector3& position,
                              const Quaternion& rotation)
{
    if (!collider) return point;
    ColliderGeometry g = collider->WorldGeometry();
    const Transform* t = collider->GetTransform();
    const Quaternion inv = Quaternion::Inverse(t->Rotation());
    // Taking the transform's pose out leaves the collider's own offset, which is then put on the
    // new pose. With the transform at (10, 0, 0) unrotated and the shape's centre at (11, 0, 0),
    // the offset is (1, 0, 0); placed at (0, 5, 0) without rotation, the centre becomes (1, 5, 0).
    const Vector3 localCentre = inv * (g.center - t->Position());
    const Quaternion localRotation = inv * g.rotation;
    const Quaternion placed = rotation.Normalized();
    g.center = position + placed * localCentre;
    g.rotation = placed * localRotation;
    // The qualification is needed, since inside this class the bare name finds the member function
    // instead.
    return PhysicsInternal::ClosestPoint(g, point);
}

// ---------------------------------------------------------------- layers and stepping

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    if (!ValidLayer(layer1, "IgnoreLayerCollision") || !ValidLayer(layer2, "IgnoreLayerCollision")) return;
    // Asking for the state already in force ends here and spares the refresh of all pairs. The
    // setting itself lives in Layers, so it can be changed while no world exists.
    if (Layers::Collide(layer1, layer2) == !ignore) return;
    Layers::SetIgnore(layer1, layer2, ignore);
    if (World* w = World::Get()) w->RefreshAllPairs();
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2)
{
    // A layer out of range gives false, the same answer as for two layers that do collide; only
    // the logged error tells them apart.
    if (!ValidLayer(layer1, "GetIgnoreLayerCollision") || !ValidLayer(layer2, "GetIgnoreLayerCollision")) return false;
    return !Layers::Collide(layer1, layer2);
}

void Physics::SyncTransforms()
{
    if (World* w = World::Get()) w->SyncAll();
}

void Physics::Simulate(float step)
{
    World* w = World::Get();
    if (!w) return;
    // A callback runs in the middle of a step, and stepping again from there would re-enter the
    // world while it is still working. This is checked before the step length, so even a zero step
    // logs the error.
    if (w->InCallback()) {
        Debug::LogError("Physics::Simulate cannot be called from a physics callback");
        return;
    }
    // Zero, negative, NaN and infinite steps are dropped silently. Any other length goes to the
    // world as one single step, without being split.
    if (!(step > 0.0f) || !std::isfinite(step)) return;
    w->Step(step);
}

} // namespace Engine
