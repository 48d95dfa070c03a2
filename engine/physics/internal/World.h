// The one physics world of the process: Bullet objects for the colliders and bodies of
// the scene, kept in step with their transforms, and the trigger and contact pairs that
// drive the callbacks.
//
// Bullet layout. A body is a btRigidBody whose shape is a compound holding one child per
// solid collider of the body (child index = position in BodyProxy::solids), placed in the
// body's centre-of-mass frame. Each trigger collider of a body is its own kinematic
// collision object that follows the body, so it never takes part in the contact
// response. A collider without a body is its own static collision object. Every Bullet
// object and shape points back to its proxy through its user pointer. Which pairs are
// considered is decided by our broadphase filter (bodies, triggers, layers) and, inside a
// compound, by the child-pair callbacks (layers).
#pragma once

#include "engine/core/BufferLender.h"
#include "engine/core/Handle.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PairTable.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <vector>


namespace Engine::PhysicsInternal {

using ShapeKey = std::array<float, 8>;

// What the world needs from the components' private parts.
struct Access {
    static ColliderProxy*& Proxy(Collider& c) { return c.proxy_; }
    static ColliderProxy* Proxy(const Collider& c) { return c.proxy_; }
    static BodyProxy*& Proxy(Rigidbody& r) { return r.proxy_; }
    static BodyProxy* Proxy(const Rigidbody& r) { return r.proxy_; }
    static ShapeKey Key(const Collider& c) { return c.GetShapeKey(); }
    static Vector3& StoredVelocity(Rigidbody& r) { return r.velocity_; }
    static Vector3& StoredAngularVelocity(Rigidbody& r) { return r.angularVelocity_; }
};

enum class ProxyKind : std::uint8_t { Collider, Body };

struct ProxyBase {
    explicit ProxyBase(ProxyKind k) : kind(k) {}
    ProxyKind kind;
};

struct BodyProxy;

struct ColliderProxy : ProxyBase {
    ColliderProxy() : ProxyBase(ProxyKind::Collider) {}
    ~ColliderProxy();

    Collider* owner = nullptr;
    GameObject* gameObject = nullptr; // the owner's, kept for the per-step scan
    Handle<Collider> handle;
    // Never reused; pairs are keyed by it.
    std::uint32_t id = 0;
    BodyProxy* body = nullptr;
    bool trigger = false;
    int layer = 0;

    std::unique_ptr<btCollisionShape> shape;
    // Static colliders and the triggers of a body.
    std::unique_ptr<btCollisionObject> object;
    // Solid collider of a body: its child in the body's compound.
    int childIndex = -1;

    // The transform matrix and shape numbers last taken in, and the transform's pose
    // number then (see Transform::PoseSerial): while it holds, the pose is unchanged.
    Matrix4x4 syncedMatrix = Matrix4x4::zero;
    ShapeKey shapeKey{};
    std::uint64_t poseSerial = 0;
    // In the world's list of colliders to sync at the next step.
    bool noticed = false;
    // Where the queries find the collider.
    ColliderGeometry world;
    // Colliders of a body: the shape's place in the body's pose frame.
    Vector3 relPosition;
    Quaternion relRotation = Quaternion::identity;
    std::size_t slot = 0;
};

struct BodyProxy : ProxyBase {
    BodyProxy() : ProxyBase(ProxyKind::Body) {}
    ~BodyProxy();

    Rigidbody* owner = nullptr;
    GameObject* gameObject = nullptr;
    Handle<Rigidbody> handle;

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderProxy*> solids;
    std::vector<ColliderProxy*> triggers;

    Matrix4x4 syncedMatrix = Matrix4x4::zero;
    std::uint64_t poseSerial = 0; // the transform's pose number when syncedMatrix was taken
    // The body's transform pose (no scale); the frame of the colliders' relative places.
    Vector3 posePosition;
    Quaternion poseRotation = Quaternion::identity;
    // Centre of mass in the pose frame, and the diagonal inertia about it.
    Vector3 com;
    Vector3 inertia{1, 1, 1};

    // Settings as last applied to Bullet.
    bool kinematic = false;
    float mass = 1.0f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    bool detectCollisions = true;
    float sleepThreshold = -1.0f;

    // Queued for the next step: velocity changes per second of the step (forces and
    // accelerations) and at once (impulses and velocity changes).
    Vector3 linearRate, linearDelta;
    Vector3 angularRate, angularDelta;
    bool hasMovePosition = false;
    bool hasMoveRotation = false;
    Vector3 movePosition;
    Quaternion moveRotation = Quaternion::identity;

    Vector3 stepVelocity; // velocity the step started with
    std::size_t slot = 0;
    // Never reused and never 0; the broadphase filter tells bodies apart by it.
    std::uint32_t id = 0;
    // In Bullet's world only while it has solid colliders: a body of triggers alone
    // meets nothing through its own shape, so the world moves it without Bullet.
    bool inWorld = false;
};

struct ColliderVisitor {
    virtual ~ColliderVisitor() = default;
    virtual void Visit(ColliderProxy& collider) = 0;
};

class World {
public:
    // The world, or null when nothing made one since the last reset. Read in place: every
    // query and every moved collider's transform asks for it.
    static World* Get() { return current_; }
    static World& Ensure();
    // Drops the world without callbacks (runtime shutdown).
    static void Reset();
    // Off from shutdown until the next initialisation, so objects torn down with the
    // scenes do not build a new world.
    static void SetAccepting(bool accepting);
    static bool Accepting();

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- membership (from the components' lifecycle hooks) ---
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);       // shape setters
    void ColliderParentChanged(Collider& collider); // re-finds its body
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodySettingsChanged(Rigidbody& body);
    // The body's transform was set through the body: take it in now.
    void BodyMoved(Rigidbody& body);

    // The transform of a collider's object moved or its layer changed (its change notice):
    // the collider is synced at the next step. Colliders nobody moves are never looked at.
    void Noticed(Transform& transform);

    // --- stepping ---
    void SyncAll();
    void Step(float dt);
    bool InCallback() const { return delivering_ > 0; }

    // --- queries ---
    // Colliders whose broadphase box meets the segment from->to grown by `extent` on each
    // side, in the broadphase's order. The form taking any callable is for the casts: a cast
    // meets few nodes, so a call and a visitor object per cast cost as much as its walk.
    template <class Visit>
        requires std::invocable<Visit&, ColliderProxy&>
    void ForEachAlongRay(const Vector3& from, const Vector3& to, const Vector3& extent, Visit&& visit);
    void ForEachAlongRay(const Vector3& from, const Vector3& to, const Vector3& extent, ColliderVisitor& visitor);
    // Colliders whose broadphase box meets the box.
    void ForEachInBox(const Vector3& min, const Vector3& max, ColliderVisitor& visitor);

    // --- layers ---
    bool LayersCollide(int a, int b) const;
    // The layer matrix changed: every pair is considered afresh.
    void RefreshAllPairs();

    // Pair rules, shared by the broadphase filter and the contact scan.
    static bool NeedsPair(const ProxyBase& a, const ProxyBase& b, const World& world);

    btDiscreteDynamicsWorld& Dynamics() { return *dynamics_; }
    std::size_t ColliderCount() const { return colliders_.size(); }
    std::size_t BodyCount() const { return bodies_.size(); }

private:
    // Owns the world; current_ is its pointer, kept where Get reads it without a call.
    struct Owner;
    static Owner& Instance();
    static inline World* current_ = nullptr;

    struct Side {
        Handle<Collider> collider;
        Handle<Rigidbody> body;
        // The collider's object and the body's, taken with the handles: a delivery asks
        // whether they hear a message without reading the components, and may use them
        // only while the handle of their component resolves.
        GameObject* object = nullptr;
        GameObject* bodyObject = nullptr;
        Vector3 velocity;
    };
    enum class EventType : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };
    struct Event {
        EventType type;
        std::uint64_t key = 0;
        std::uint32_t serial = 0; // 0 for exits (the pair is gone already)
        std::uint32_t slot = 0;   // the pair's place in pairs_ (see DeliverOne)
        Side a, b;
        // This step's contacts, oriented to a: a range of its batch's contacts.
        std::uint32_t firstContact = 0;
        std::uint32_t contactCount = 0;
        Vector3 impulse; // oriented to a
    };
    // The events of one step or one removal, with the contacts they refer to.
    struct EventBatch {
        std::vector<Event> events;
        std::vector<ContactPoint> contacts;
        void clear()
        {
            events.clear();
            contacts.clear();
        }
    };
    struct Pair {
        ColliderProxy* a = nullptr; // lower id
        ColliderProxy* b = nullptr;
        std::uint64_t key = 0;
        std::uint32_t serial = 0;
        std::uint32_t seenStep = 0;
        bool trigger = false;
        bool alive = true;
        bool fresh = true;
        std::vector<ContactPoint> contacts;
        Vector3 impulse;
    };
    class Filter;
    class Dispatcher;
    class Simulation;

    void Attach(ColliderProxy& p, BodyProxy* body);
    void Detach(ColliderProxy& p);
    void DestroyCollider(ColliderProxy& p, bool sendExits);
    BodyProxy* FindBody(const Collider& c) const;
    void SyncBody(BodyProxy& b);
    void SyncCollider(ColliderProxy& p, bool force);
    void ApplySettings(BodyProxy& b);
    void SetKinematic(BodyProxy& b, bool kinematic);
    void ApplyFactors(BodyProxy& b);
    void RecomputeMass(BodyProxy& b);
    void BodyShapeChanged(BodyProxy& b);
    void PlaceBody(BodyProxy& b, bool teleport);
    void PlaceFollowers(BodyProxy& b);
    // The object's broadphase box from its pose and shape as they stand.
    void Rebox(btCollisionObject& object);
    void Relative(const BodyProxy& b, const ColliderGeometry& g, Vector3& position, Quaternion& rotation) const;
    ColliderGeometry Compose(const BodyProxy& b, const ColliderProxy& p) const;
    void CleanPairs(btCollisionObject& object);
    void Readd(btCollisionObject& object);
    void RefreshPairs(BodyProxy& b);
    void UpdateMembership(BodyProxy& b);
    void MoveBodiesOutsideBullet(float dt);
    // Into Bullet's world with the pair-rule facts the broadphase filter reads.
    void AddToBullet(btCollisionObject& object);
    void ListOnObject(ColliderProxy& p);
    void UnlistFromObject(ColliderProxy& p);

    void ApplyBeforeStep(float dt);
    void WriteBack();
    // Asks for the memory of the bodies a few places after `i` in bodies_ (see World.cpp).
    void FetchBodiesAhead(std::size_t i) const;
    void ScanContacts(EventBatch& batch);
    ColliderProxy* Resolve(const btCollisionObject* object, int index) const;
    // The slot of the live pair of a and b, made when there is none.
    std::uint32_t FindOrAddPair(ColliderProxy& a, ColliderProxy& b, bool trigger);
    // The same, first trying the pair a contact point of the manifold named last step.
    std::uint32_t PairOfPoint(const btManifoldPoint& point, ColliderProxy& a, ColliderProxy& b, bool trigger);
    void DropEndedPairs();
    Side MakeSide(const ColliderProxy& p) const;
    void CollectExits(const ColliderProxy& p, std::vector<Event>& events);
    void Deliver(const EventBatch& batch);
    void DeliverOne(const EventBatch& batch, const Event& e);
    void DeliverSide(const EventBatch& batch, const Event& e, bool sideA);

    std::unique_ptr<btCollisionConfiguration> configuration_;
    std::unique_ptr<Dispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    // Traversal stack kept across queries (Bullet's own ray test allocates one per call).
    btAlignedObjectArray<const btDbvtNode*> queryStack_;
    std::unique_ptr<btConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    Simulation* simulation_ = nullptr; // dynamics_, for the box updates
    std::unique_ptr<Filter> filter_;

    std::vector<std::unique_ptr<ColliderProxy>> colliders_;
    std::vector<ColliderProxy*> noticed_;
    std::vector<ColliderProxy*> syncing_;
    std::vector<std::unique_ptr<BodyProxy>> bodies_;
    // Proxies of colliders and bodies that left, fresh again in their blocks, for the next
    // ones to join: objects switched off and on during a fight (a pooled object, a dead
    // character's colliders) cost no heap call. Every proxy made is live or spare, so the
    // spare lists are given room for as many as the live lists have.
    std::vector<std::unique_ptr<ColliderProxy>> spareColliders_;
    std::vector<std::unique_ptr<BodyProxy>> spareBodies_;
    std::uint32_t nextColliderId_ = 0;
    std::uint32_t nextBodyId_ = 0;

    // The colliders in the world per object, so that a moved transform finds what to sync
    // without looking through its object's components (a crowd's bodies move every step):
    // the object's one collider, or null while it has several, which are then found in
    // component order as before.
    struct ObjectColliders {
        ColliderProxy* single = nullptr;
        std::uint32_t count = 0;
    };
    std::vector<ObjectColliders> objects_;
    std::vector<std::uint32_t> freeObjects_;
    PairTable objectIndex_; // object address -> its place in objects_

    // Pairs stay in their slot for as long as they live, so that neither a step nor a
    // delivery has to search for them; order_ holds the live pairs' slots in the order the
    // pairs began, which is the order their messages are sent in. A slot is free again
    // (with its contact list) once its ended pair has left order_.
    std::vector<Pair> pairs_;
    std::vector<std::uint32_t> order_;
    std::vector<std::uint32_t> freeSlots_;
    // Live pairs by key.
    PairTable pairIndex_;
    std::uint32_t nextPairSerial_ = 0;
    std::uint32_t step_ = 0;
    bool pairsDirty_ = false;

    // Reused, so that a step allocates nothing once they have grown; a delivery that
    // removes colliders or steps again borrows others.
    BufferLender<EventBatch> batches_;
    BufferLender<std::vector<ContactPoint>> collisionContacts_;
    BufferLender<std::vector<Handle<MonoBehaviour>>> receivers_;
    // A body's colliders, as it joins and as it leaves (a leaving collider's exits may
    // reach code that adds or removes bodies).
    BufferLender<std::vector<Collider*>> colliderLists_;
    BufferLender<std::vector<ColliderProxy*>> memberLists_;
    BufferLender<std::vector<Handle<Collider>>> leavingLists_;

    int delivering_ = 0;
    bool stepping_ = false;
    bool warnedBadPose_ = false;
};

// The library's ray walk over a broadphase tree, done here with the same arithmetic in the
// same order, so that every node passes or fails as it does there and the leaves come in
// the same order: it also works out a node's bounds on the third axis only when the first
// two let the ray through, and touches its stack only for a tree whose root the ray meets.
// Most casts are short and meet few nodes, so what a node costs and what a cast costs
// before its first node are what the casts cost.
template <class Visit>
    requires std::invocable<Visit&, ColliderProxy&>
[[gnu::always_inline]] inline void World::ForEachAlongRay(const Vector3& from, const Vector3& to, const Vector3& extent,
                                                         Visit&& visit)
{
    const btVector3 f(from.x, from.y, from.z), t(to.x, to.y, to.z);
    btVector3 dir = t - f;
    const btScalar length = dir.length();
    dir = length > 0 ? dir / length : btVector3(1, 0, 0);
    // The three reciprocals in one division, a zero's being the library's large number: the
    // same quotients as one at a time, without a branch per axis.
    typedef float Lanes __attribute__((vector_size(16)));
    const Lanes lanes = {dir.x(), dir.y(), dir.z(), btScalar(1)};
    const Lanes reciprocals = btScalar(1) / lanes;
    const Lanes large = {BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
    const Lanes inverse = lanes == btScalar(0) ? large : reciprocals;
    const unsigned int signs[3] = {inverse[0] < 0.0f, inverse[1] < 0.0f, inverse[2] < 0.0f};
    // A node's bounds on each side are its box less the other side of the query's box.
    const btVector3 low(-extent.x, -extent.y, -extent.z), high(extent.x, extent.y, extent.z);
    const btScalar fx = f.x(), fy = f.y(), fz = f.z();
    const btScalar ix = inverse[0], iy = inverse[1], iz = inverse[2];
    auto bound = [&](const btDbvtNode* node, unsigned int side, int axis) {
        return side ? node->volume.Maxs()[axis] - low[axis] : node->volume.Mins()[axis] - high[axis];
    };
    auto meets = [&](const btDbvtNode* node) {
        btScalar tmin = (bound(node, signs[0], 0) - fx) * ix;
        btScalar tmax = (bound(node, 1 - signs[0], 0) - fx) * ix;
        // The entry only grows and the exit only shrinks from here on (a NaN stays), so a
        // node whose entry lies past the ray's end or whose exit lies behind its start
        // fails the last test already: it is turned away before the other axes.
        if (!(tmin < length) || !(tmax > btScalar(0))) return false;
        const btScalar tymin = (bound(node, signs[1], 1) - fy) * iy;
        const btScalar tymax = (bound(node, 1 - signs[1], 1) - fy) * iy;
        if ((tmin > tymax) || (tymin > tmax)) return false;
        if (tymin > tmin) tmin = tymin;
        if (tymax < tmax) tmax = tymax;
        if (!(tmin < length) || !(tmax > btScalar(0))) return false;
        const btScalar tzmin = (bound(node, signs[2], 2) - fz) * iz;
        const btScalar tzmax = (bound(node, 1 - signs[2], 2) - fz) * iz;
        if ((tmin > tzmax) || (tzmin > tmax)) return false;
        if (tzmin > tmin) tmin = tzmin;
        if (tzmax < tmax) tmax = tzmax;
        return (tmin < length) && (tmax > btScalar(0));
    };
    // A leaf is a collider's own object or a body's, whose solid colliders it holds.
    auto expand = [&](const btDbvtNode* leaf) {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* base = object ? static_cast<const ProxyBase*>(object->getUserPointer()) : nullptr;
        if (!base) return;
        if (base->kind == ProxyKind::Collider) {
            visit(*const_cast<ColliderProxy*>(static_cast<const ColliderProxy*>(base)));
            return;
        }
        for (ColliderProxy* p : static_cast<const BodyProxy*>(base)->solids) visit(*p);
    };
    constexpr int kInitialStack = 128;
    for (btDbvt& tree : broadphase_->m_sets) {
        // Most casts pass a tree by at its root.
        const btDbvtNode* root = tree.m_root;
        if (!root || !meets(root)) continue;
        if (root->isleaf()) {
            expand(root);
            continue;
        }
        if (queryStack_.size() < kInitialStack) queryStack_.resize(kInitialStack);
        int depth = 2;
        queryStack_[0] = root->childs[0];
        queryStack_[1] = root->childs[1];
        do {
            const btDbvtNode* node = queryStack_[--depth];
            if (!meets(node)) continue;
            if (node->isleaf()) {
                expand(node);
                continue;
            }
            if (depth + 2 > queryStack_.size()) queryStack_.resize(queryStack_.size() * 2);
            queryStack_[depth++] = node->childs[0];
            queryStack_[depth++] = node->childs[1];
        } while (depth);
    }
}

} // namespace Engine::PhysicsInternal
