/*
 * Answers the physics queries' geometric questions about one sphere, box or capsule given in world
 * space: nearest point, containment, bounds, volume, inertia, ray hits, sweeps and overlaps. Most
 * answers are closed formulas; a ray or swept ball against a box is worked out in the box's own
 * frame, where its faces lie on the axes. Capsule against box, box against box or capsule, and the
 * capsule sweep go to Bullet, through temporary shapes built for that call. No state is kept
 * between calls. Ray and sweep directions must have unit length, since the ray formulas leave out
 * the division by it and distances are read as lengths along it.
 */
#include "engine/physics/internal/Geometry.h"

#include "engine/physics/internal/BulletMath.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Engine::PhysicsInternal {

namespace {

// Stands for "no hit yet" while candidates are compared with min, and for "no answer" from GJK,
// which then fails every `<= kTouch` test.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kPi = 3.14159265358979f;
// Touching within this counts as overlapping.
constexpr float kTouch = 1e-5f;

// Entry distance of a ray into a sphere; the origin is taken to be outside (0 when it is not).
bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& c, float r, float& t)
{
    // Solves t^2 + 2bt + cc = 0, the unit direction making the leading factor 1. From (0,0,-5)
    // along +z to a unit ball at the origin: b = -5, cc = 24, disc = 1, so t = 5 - 1 = 4.
    const Vector3 m = o - c;
    const float b = Vector3::Dot(m, d);
    const float cc = Vector3::Dot(m, m) - r * r;
    // Outside the ball and heading away from it: both roots would be negative, and the clamp below
    // would turn that into a false hit at 0.
    if (cc > 0.0f && b > 0.0f) return false;
    const float disc = b * b - cc;
    if (disc < 0.0f) return false;
    // The smaller root is the entry. From inside the ball it is negative or zero, hence the clamp.
    t = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

// Entry into the round side of a capsule's cylinder (caps excluded).
bool RayCylinderSide(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, float r, float& t)
{
    // The quadratic is multiplied through by the squared axis length l2, which avoids normalising
    // the axis. For an axis from (0,0,0) to (0,2,0), r = 0.5, and a ray from (-3,1,0) along +x: l2
    // = 4, qa = 4, qb = -12, qc = 35, h = 4, so root = (12 - 2) / 4 = 2.5.
    const Vector3 ab = b - a;
    const float l2 = Vector3::Dot(ab, ab);
    // An axis of no length has no side; the two balls in RayCapsule cover that shape.
    if (l2 < 1e-12f) return false;
    const Vector3 ao = o - a;
    const float abd = Vector3::Dot(ab, d);
    const float abao = Vector3::Dot(ab, ao);
    const float qa = l2 - abd * abd;
    if (qa < 1e-10f * l2) return false; // parallel to the axis: the caps are met first
    const float qb = l2 * Vector3::Dot(ao, d) - abao * abd;
    const float qc = l2 * Vector3::Dot(ao, ao) - abao * abao - r * r * l2;
    const float h = qb * qb - qa * qc;
    if (h < 0.0f) return false;
    const float root = (-qb - std::sqrt(h)) / qa;
    // Negative when the cylinder lies behind, or when the origin is already within its endless
    // extension. In the second case an origin outside the capsule is beyond an end and can enter
    // only through a ball.
    if (root < 0.0f) return false;
    // Position of the hit along the axis, scaled by its length, so the ends are 0 and l2 rather
    // than 0 and 1.
    const float y = abao + root * abd;
    if (y < 0.0f || y > l2) return false;
    t = root;
    return true;
}

// Entry into a capsule (the union of its side and two balls).
bool RayCapsule(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, float r, float& t)
{
    // The first entry into a union is the earliest entry into one of its parts. This needs an
    // origin outside the capsule: from inside the cylinder the side's entry is behind and is
    // dropped. `s` is read only after a helper returned true, as the helpers leave it unset
    // otherwise.
    float best = kInf, s;
    if (RayCylinderSide(o, d, a, b, r, s)) best = std::min(best, s);
    if (RaySphere(o, d, a, r, s)) best = std::min(best, s);
    if (RaySphere(o, d, b, r, s)) best = std::min(best, s);
    if (best == kInf) return false;
    t = best;
    return true;
}

// Slab test against a box centred at the origin of its own frame; fills the entry
// distance and the entered face (axis and sign). The origin is taken to be outside.
bool RayLocalBox(const Vector3& o, const Vector3& d, const Vector3& e, float& t, int& axis, float& sign)
{
    // [tmin, tmax] is the stretch of the ray inside the slabs handled so far. With e = (1,1,1), a
    // ray from (-3,0,0) along +x gets t1 = 2 and t2 = 4 on x, so it enters at 2 through the face
    // with axis 0 and sign -1.
    float tmin = -kInf, tmax = kInf;
    axis = 0;
    sign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this slab, where the division would give infinities or NaN: the ray is
        // either within the slab for its whole length or misses the box.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -e[i] || o[i] > e[i]) return false;
            continue;
        }
        const float inv = 1.0f / d[i];
        float t1 = (-e[i] - o[i]) * inv;
        float t2 = (e[i] - o[i]) * inv;
        // Moving in the positive direction enters through the negative face; the swap below marks
        // the opposite case.
        float faceSign = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            faceSign = 1.0f;
        }
        // The slab entered last decides the face. The strict comparison leaves a tie, a ray
        // meeting an edge exactly, with the lower axis.
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = faceSign;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // The box lies wholly behind the origin.
    if (tmax < 0.0f) return false;
    t = std::max(0.0f, tmin);
    return true;
}

// The inverse of a unit rotation.
Quaternion Conjugate(const Quaternion& q) { return Quaternion(-q.x, -q.y, -q.z, q.w); }

// Bullet stand-ins for GJK and the capsule sweep; margins are zero so the shapes are exact.
struct ConvexShape {
    // Owned here while Bullet's detectors hold plain pointers to it, so a ConvexShape must outlive
    // the detector built on it.
    std::unique_ptr<btConvexShape> shape;
    btTransform transform;
};

// Bullet's capsule height is the distance between the cap centres, without the caps, hence twice
// halfHeight. A direction other than 0 or 2 gives a y capsule, matching ColliderGeometry::Axis.
ConvexShape MakeShape(const ColliderGeometry& g)
{
    ConvexShape out;
    out.transform = ToBt(g.center, g.rotation);
    switch (g.type) {
    case ColliderShapeType::Sphere:
        out.shape = std::make_unique<btSphereShape>(g.radius);
        break;
    case ColliderShapeType::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(g.halfExtents));
        box->setMargin(0.0f);
        out.shape = std::move(box);
        break;
    }
    case ColliderShapeType::Capsule:
        if (g.direction == 0) out.shape = std::make_unique<btCapsuleShapeX>(g.radius, 2.0f * g.halfHeight);
        else if (g.direction == 2) out.shape = std::make_unique<btCapsuleShapeZ>(g.radius, 2.0f * g.halfHeight);
        else out.shape = std::make_unique<btCapsuleShape>(g.radius, 2.0f * g.halfHeight);
        break;
    }
    return out;
}

// Builds the capsule along local y and turns y onto the segment. From (0,0,0) to (0,0,4) gives
// centre (0,0,2), halfHeight 2 and a rotation from y to z. Below a length of 1e-6 there is no
// usable axis to divide out, and the identity serves because the shape is practically a ball.
ColliderGeometry CapsuleBetween(const Vector3& a, const Vector3& b, float radius)
{
    ColliderGeometry g;
    g.type = ColliderShapeType::Capsule;
    g.center = (a + b) * 0.5f;
    g.radius = radius;
    const Vector3 axis = b - a;
    const float length = axis.Magnitude();
    g.halfHeight = length * 0.5f;
    g.direction = 1;
    g.rotation = length > 1e-6f ? Quaternion::FromToRotation(Vector3::up, axis / length) : Quaternion::identity;
    return g;
}

ColliderGeometry BoxAt(const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation)
{
    ColliderGeometry g;
    g.type = ColliderShapeType::Box;
    g.center = center;
    g.rotation = rotation;
    // A negative half extent would turn the clamp ranges in ClosestPoint upside down and make
    // Contains fail for every point, so the sign is dropped.
    g.halfExtents = Vector3(std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z));
    return g;
}

// Signed distance between two convex shapes (negative when they overlap).
float GjkDistance(const ColliderGeometry& a, const ColliderGeometry& b)
{
    // GJK measures the gap between separated shapes; once they overlap, the EPA solver supplies
    // the penetration depth, reported as a negative distance. Both shapes must stay alive until
    // getClosestPoints returns.
    ConvexShape sa = MakeShape(a), sb = MakeShape(b);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(sa.shape.get(), sb.shape.get(), &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = sa.transform;
    input.m_transformB = sb.transform;
    btPointCollector output;
    gjk.getClosestPoints(input, output, nullptr);
    return output.m_hasResult ? output.m_distance : kInf;
}

} // namespace

// Projects p onto the line and clamps to the ends. For a = (0,0,0), b = (4,0,0), p = (5,1,0): t =
// 20 / 16 = 1.25, clamped to 1, which gives b. A segment of no length gives a and avoids the
// division by zero.
Vector3 ClosestPointOnSegment(const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 ab = b - a;
    const float l2 = Vector3::Dot(ab, ab);
    if (l2 < 1e-12f) return a;
    const float t = std::clamp(Vector3::Dot(p - a, ab) / l2, 0.0f, 1.0f);
    return a + ab * t;
}

// Finds parameters s and t in [0, 1] of the nearest points on the two segments and measures
// between them. Segments that shrink to a point are handled first, because the general case
// divides by both squared lengths.
float SqrDistanceSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2)
{
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = Vector3::Dot(d1, d1), e = Vector3::Dot(d2, d2), f = Vector3::Dot(d2, r);
    constexpr float eps = 1e-12f;
    float s = 0.0f, t = 0.0f;
    if (a <= eps && e <= eps) {
        s = t = 0.0f;
    } else if (a <= eps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = Vector3::Dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = Vector3::Dot(d1, d2);
            const float denom = a * e - b * b;
            // Parallel segments have no single nearest pair, so s starts at 0 and the steps below
            // fit t, and s again if t gets clamped.
            s = denom > eps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            // The best t for the chosen s. When it falls off an end, t is pinned there and s must
            // be solved afresh, since the old s belonged to a point outside the second segment.
            t = (b * s + f) / e;
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).SqrMagnitude();
}

// Treats the shape as solid: a point inside or on the surface comes back unchanged, so its
// distance is exactly 0, which OverlapsSphere builds on.
Vector3 ClosestPoint(const ColliderGeometry& g, const Vector3& p)
{
    switch (g.type) {
    case ColliderShapeType::Sphere: {
        const Vector3 v = p - g.center;
        const float d2 = v.SqrMagnitude();
        // This return also keeps the division below from meeting a point at the very centre, where
        // d2 is 0.
        if (d2 <= g.radius * g.radius) return p;
        return g.center + v * (g.radius / std::sqrt(d2));
    }
    case ColliderShapeType::Box: {
        const Vector3 local = Conjugate(g.rotation) * (p - g.center);
        const Vector3 clamped(std::clamp(local.x, -g.halfExtents.x, g.halfExtents.x),
                              std::clamp(local.y, -g.halfExtents.y, g.halfExtents.y),
                              std::clamp(local.z, -g.halfExtents.z, g.halfExtents.z));
        // Returning p itself, not the point rotated there and back, keeps rounding out of the
        // result for inside points.
        if (clamped.x == local.x && clamped.y == local.y && clamped.z == local.z) return p;
        return g.center + g.rotation * clamped;
    }
    case ColliderShapeType::Capsule: {
        const Vector3 q = ClosestPointOnSegment(g.PointA(), g.PointB(), p);
        const Vector3 v = p - q;
        const float d2 = v.SqrMagnitude();
        if (d2 <= g.radius * g.radius) return p;
        return q + v * (g.radius / std::sqrt(d2));
    }
    }
    return p;
}

// The surface counts as inside. RaycastShape uses this to turn away rays that start in the shape.
bool Contains(const ColliderGeometry& g, const Vector3& p)
{
    switch (g.type) {
    case ColliderShapeType::Sphere:
        return (p - g.center).SqrMagnitude() <= g.radius * g.radius;
    case ColliderShapeType::Box: {
        const Vector3 local = Conjugate(g.rotation) * (p - g.center);
        return std::fabs(local.x) <= g.halfExtents.x && std::fabs(local.y) <= g.halfExtents.y &&
               std::fabs(local.z) <= g.halfExtents.z;
    }
    case ColliderShapeType::Capsule:
        return (p - ClosestPointOnSegment(g.PointA(), g.PointB(), p)).SqrMagnitude() <= g.radius * g.radius;
    }
    return false;
}

Bounds WorldBounds(const ColliderGeometry& g)
{
    switch (g.type) {
    case ColliderShapeType::Sphere:
        return Bounds(g.center, Vector3(2, 2, 2) * g.radius);
    case ColliderShapeType::Box: {
        // The world half size on an axis is the sum of what each turned box axis reaches along it.
        // Half extents (1, 2, 3) turned 90 degrees about z give (2, 1, 3). Bounds takes full
        // sizes, hence the doubling.
        const Vector3 c0 = g.rotation * Vector3::right, c1 = g.rotation * Vector3::up, c2 = g.rotation * Vector3::forward;
        auto abs = [](const Vector3& v) { return Vector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); };
        const Vector3 extents = abs(c0) * g.halfExtents.x + abs(c1) * g.halfExtents.y + abs(c2) * g.halfExtents.z;
        return Bounds(g.center, extents * 2.0f);
    }
    case ColliderShapeType::Capsule: {
        Bounds b;
        const Vector3 r(g.radius, g.radius, g.radius);
        b.SetMinMax(Vector3::Min(g.PointA(), g.PointB()) - r, Vector3::Max(g.PointA(), g.PointB()) + r);
        return b;
    }
    }
    return Bounds();
}

float Volume(const ColliderGeometry& g)
{
    // A capsule's two caps make one whole ball, so its volume is this plus the cylinder's. For
    // radius 0.5 and halfHeight 0.5: 0.524 + 0.785 = 1.309.
    const float ball = 4.0f / 3.0f * kPi * g.radius * g.radius * g.radius;
    switch (g.type) {
    case ColliderShapeType::Sphere: return ball;
    case ColliderShapeType::Box: return 8.0f * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
    case ColliderShapeType::Capsule: return ball + kPi * g.radius * g.radius * 2.0f * g.halfHeight;
    }
    return 0.0f;
}

// Moments about the shape's own centre and along its own axes, for a uniform solid; g.center and
// g.rotation play no part. A box of full size (1, 2, 3) and mass 12 has k = 1 and gives (13, 10,
// 5).
Vector3 LocalInertia(const ColliderGeometry& g, float mass)
{
    switch (g.type) {
    case ColliderShapeType::Sphere: {
        const float i = 0.4f * mass * g.radius * g.radius;
        return {i, i, i};
    }
    case ColliderShapeType::Box: {
        const Vector3 s = g.halfExtents * 2.0f;
        const float k = mass / 12.0f;
        return {k * (s.y * s.y + s.z * s.z), k * (s.x * s.x + s.z * s.z), k * (s.x * s.x + s.y * s.y)};
    }
    case ColliderShapeType::Capsule: {
        const float r = g.radius, h = 2.0f * g.halfHeight;
        const float vc = kPi * r * r * h, vs = 4.0f / 3.0f * kPi * r * r * r;
        // A capsule without volume would make the mass split below 0 / 0.
        if (vc + vs <= 0.0f) return {0, 0, 0};
        // The mass is split between cylinder and caps by volume, so both have the same density.
        const float mc = mass * vc / (vc + vs), ms = mass - mc;
        const float along = mc * r * r * 0.5f + ms * 0.4f * r * r;
        // The terms in h on the caps' share move the half balls out to the cylinder's ends: a half
        // ball's centre of mass lies 3r/8 beyond its flat side, which gives h*h/4 + 3hr/8 on top
        // of a ball's 0.4r*r.
        const float across = mc * (h * h / 12.0f + r * r / 4.0f) + ms * (0.4f * r * r + h * h / 4.0f + 3.0f * h * r / 8.0f);
        Vector3 out(across, across, across);
        out[std::clamp(g.direction, 0, 2)] = along;
        return out;
    }
    }
    return {0, 0, 0};
}

bool RaycastShape(const ColliderGeometry& g, const Vector3& origin, const Vector3& direction, float maxDistance,
                  float& distance, Vector3& normal)
{
    // A ray has to enter from outside to hit. The check also meets the condition the ray helpers
    // set on their origin. On every false return `distance` and `normal` keep their old values.
    if (Contains(g, origin)) return false;
    float t = 0.0f;
    switch (g.type) {
    case ColliderShapeType::Sphere:
        if (!RaySphere(origin, direction, g.center, g.radius, t) || t > maxDistance) return false;
        normal = (origin + direction * t - g.center).Normalized();
        break;
    case ColliderShapeType::Box: {
        const Quaternion inv = Conjugate(g.rotation);
        int axis;
        float sign;
        // Turning the ray into the box's frame keeps lengths, so t is the world distance too.
        if (!RayLocalBox(inv * (origin - g.center), inv * direction, g.halfExtents, t, axis, sign) || t > maxDistance)
            return false;
        // Only the entered axis is written, which counts on a default Vector3 being zero.
        Vector3 n;
        n[axis] = sign;
        normal = g.rotation * n;
        break;
    }
    case ColliderShapeType::Capsule: {
        const Vector3 a = g.PointA(), b = g.PointB();
        if (!RayCapsule(origin, direction, a, b, g.radius, t) || t > maxDistance) return false;
        const Vector3 p = origin + direction * t;
        // The direction from the nearest axis point to the hit is the normal on the side and on
        // the caps alike.
        normal = (p - ClosestPointOnSegment(a, b, p)).Normalized();
        break;
    }
    }
    distance = t;
    return true;
}

// Sweeping a ball against a shape equals casting its centre as a ray against the shape grown by
// the ball's radius. A ball of 0.5 from 5 away towards a ball of radius 1 meets a grown radius of
// 1.5, so it travels 3.5.
bool SphereSweepShape(const ColliderGeometry& g, const Vector3& origin, float radius, const Vector3& direction,
                      float maxDistance, float& distance)
{
    float t = 0.0f;
    switch (g.type) {
    case ColliderShapeType::Sphere:
        if (!RaySphere(origin, direction, g.center, g.radius + radius, t)) return false;
        break;
    case ColliderShapeType::Capsule:
        if (!RayCapsule(origin, direction, g.PointA(), g.PointB(), g.radius + radius, t)) return false;
        break;
    case ColliderShapeType::Box: {
        // The swept sphere's centre enters the box grown by the radius with rounded edges.
        // Enter the box grown square first; where that entry point lies outside the
        // original box on a second axis the true surface there is an edge's capsule, and
        // on all three axes one of the three edges meeting at that corner.
        const Quaternion inv = Conjugate(g.rotation);
        const Vector3 o = inv * (origin - g.center), d = inv * direction;
        const Vector3 e = g.halfExtents;
        int axis;
        float sign, s;
        // The square box encloses the rounded one, so its entry is never later than the true one
        // and a distance already past maxDistance can end the test.
        if (!RayLocalBox(o, d, e + Vector3(radius, radius, radius), s, axis, sign) || s > maxDistance) return false;
        const Vector3 p = o + d * s;
        int outside = 0;
        Vector3 corner;
        for (int i = 0; i < 3; ++i) {
            // The original box's corner on the entry point's side, from which the candidate edges
            // run.
            corner[i] = p[i] < 0.0f ? -e[i] : e[i];
            if (std::fabs(p[i]) > e[i]) ++outside;
        }
        // Beyond the original box on the entered axis alone, the point lies on a flat face, where
        // square and rounded box coincide. With a radius of 0 the count can also be 0.
        if (outside <= 1) {
            t = s;
            break;
        }
        float best = kInf;
        for (int i = 0; i < 3; ++i) {
            // The edge along axis i through the corner, used when the point is outside
            // the box on both other axes.
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            if (std::fabs(p[j]) <= e[j] || std::fabs(p[k]) <= e[k]) continue;
            Vector3 a = corner, b = corner;
            a[i] = -e[i];
            b[i] = e[i];
            if (RayCapsule(o, d, a, b, radius, s)) best = std::min(best, s);
        }
        // The path cut through the square corner but cleared the rounding. With half extents 1 and
        // radius 0.5, the grown corner (1.5, 1.5) is 0.71 from the edge at (1, 1), more than the
        // ball reaches.
        if (best == kInf) return false;
        t = best;
        break;
    }
    }
    if (t > maxDistance) return false;
    distance = t;
    return true;
}

bool OverlapsSphere(const ColliderGeometry& g, const Vector3& center, float radius)
{
    // ClosestPoint returns the centre itself when it is inside, so the distance is 0 and the test
    // passes. The added tolerance lets shapes that just touch survive rounding.
    const float r = radius + kTouch;
    return (ClosestPoint(g, center) - center).SqrMagnitude() <= r * r;
}

// For round shapes the overlap comes down to the distance between their axes, or axis and centre,
// against the sum of the radii. A box has no such form and goes through GJK.
bool OverlapsCapsule(const ColliderGeometry& g, const Vector3& a, const Vector3& b, float radius)
{
    switch (g.type) {
    case ColliderShapeType::Sphere: {
        const float r = g.radius + radius + kTouch;
        return (ClosestPointOnSegment(a, b, g.center) - g.center).SqrMagnitude() <= r * r;
    }
    case ColliderShapeType::Capsule: {
        const float r = g.radius + radius + kTouch;
        return SqrDistanceSegmentSegment(a, b, g.PointA(), g.PointB()) <= r * r;
    }
    case ColliderShapeType::Box:
        return GjkDistance(CapsuleBetween(a, b, radius), g) <= kTouch;
    }
    return false;
}

bool OverlapsBox(const ColliderGeometry& g, const Vector3& center, const Vector3& halfExtents, const Quaternion& rotation)
{
    const ColliderGeometry box = BoxAt(center, halfExtents, rotation);
    // With a sphere as the target the roles are swapped: the query box becomes the shape and the
    // sphere the query, which the closed formula answers without GJK.
    if (g.type == ColliderShapeType::Sphere) return OverlapsSphere(box, g.center, g.radius);
    return GjkDistance(box, g) <= kTouch;
}

// Bullet moves the capsule from its pose to one maxDistance further on and reports the fraction
// travelled at first contact. maxDistance must be finite, as it sets the end pose and scales the
// fraction back to a length: a fraction of 0.25 over 8 is 2. The outputs are written only on a
// hit.
bool CapsuleSweepShape(const ColliderGeometry& g, const Vector3& a, const Vector3& b, float radius,
                       const Vector3& direction, float maxDistance, float& distance, Vector3& point, Vector3& normal)
{
    const ColliderGeometry capsule = CapsuleBetween(a, b, radius);
    ConvexShape cast = MakeShape(capsule), target = MakeShape(g);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btContinuousConvexCollision sweep(cast.shape.get(), target.shape.get(), &simplex, &epa);
    btConvexCast::CastResult result;
    result.m_fraction = 1.0f;
    btTransform to = cast.transform;
    to.setOrigin(cast.transform.getOrigin() + ToBt(direction * maxDistance));
    // The target's start and end poses are the same, so only the capsule moves.
    if (!sweep.calcTimeOfImpact(cast.transform, to, target.transform, target.transform, result)) return false;
    if (result.m_fraction < 0.0f || result.m_fraction > 1.0f) return false;
    distance = result.m_fraction * maxDistance;
    point = FromBt(result.m_hitPoint);
    normal = FromBt(result.m_normal).Normalized();
    // Makes the normal face against the motion, whichever way the solver reported it.
    if (Vector3::Dot(normal, direction) > 0.0f) normal = -normal;
    // A usable normal has squared length 1, so 0.5 separates it from one that collapsed to zero;
    // the reversed direction then stands in.
    if (normal.SqrMagnitude() < 0.5f) normal = -direction;
    return true;
}

} // namespace Engine::PhysicsInternal

namespace Engine {

// The capsule's long axis in world space. A direction outside 0 to 2 counts as y, as in MakeShape.
Vector3 ColliderGeometry::Axis() const
{
    const int axis = direction < 0 || direction > 2 ? 1 : direction;
    return rotation * (axis == 0 ? Vector3::right : (axis == 2 ? Vector3::forward : Vector3::up));
}

} // namespace Engine
