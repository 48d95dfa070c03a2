#include "engine/physics/internal/World.h"

#include "engine/core/GameObject.h"
#include "engine/core/StayListeners.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/physics/Physics.h"
#include "engine/physics/internal/BlockAllocator.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/Geometry.h"
#include "engine/physics/internal/Layers.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace Engine::PhysicsInternal {

namespace {

// Collision contacts count up to this far apart (the usual contact offset).
constexpr float kContactOffset = 0.01f;
// Trigger overlaps count from touching on.
constexpr float kTouch = 1e-5f;
// How far ahead the contact scan fetches manifolds.
constexpr int kManifoldsAhead = 8;
// The most points the library keeps in one manifold.
constexpr std::size_t kManifoldPoints = MANIFOLD_CACHE_SIZE;

// Kept outside the world, so the flag survives Reset and can be set while no world exists.
bool& AcceptingFlag()
{
    static bool accepting = true;
    return accepting;
}

// Compares bits, not values. A change from 0.0 to -0.0 counts as a move, which costs a needless
// sync at worst.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(&a, &b, sizeof(Matrix4x4)) == 0; }

// The limit is on the squared length, so points up to 1e-6 apart count as equal.
bool Near(const Vector3& a, const Vector3& b) { return (a - b).SqrMagnitude() <= 1e-12f; }
// q and -q are the same rotation but differ here; the caller then only does an update it could
// have skipped.
bool Near(const Quaternion& a, const Quaternion& b)
{
    return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.z - b.z) <= 1e-6f &&
           std::fabs(a.w - b.w) <= 1e-6f;
}

// Equals the inverse for unit quaternions only.
Quaternion Conjugate(const Quaternion& q) { return Quaternion(-q.x, -q.y, -q.z, q.w); }

// Centre and rotation are left out on purpose: a collider that merely moved keeps its Bullet
// shape.
bool SameDimensions(const ColliderGeometry& a, const ColliderGeometry& b)
{
    return a.type == b.type && a.radius == b.radius && a.halfHeight == b.halfHeight && a.direction == b.direction &&
           a.halfExtents.x == b.halfExtents.x && a.halfExtents.y == b.halfExtents.y && a.halfExtents.z == b.halfExtents.z;
}

std::unique_ptr<btCollisionShape> MakeSimShape(const ColliderGeometry& g)
{
    switch (g.type) {
    case ColliderShapeType::Sphere:
        return std::make_unique<btSphereShape>(g.radius);
    case ColliderShapeType::Box:
        return std::make_unique<btBoxShape>(ToBt(g.halfExtents));
    case ColliderShapeType::Capsule:
        // Bullet's capsule height is the distance between the cap centres. A halfHeight of 0.5
        // with radius 0.25 gives height 1 and a total length of 1.5.
        if (g.direction == 0) return std::make_unique<btCapsuleShapeX>(g.radius, 2.0f * g.halfHeight);
        if (g.direction == 2) return std::make_unique<btCapsuleShapeZ>(g.radius, 2.0f * g.halfHeight);
        return std::make_unique<btCapsuleShape>(g.radius, 2.0f * g.halfHeight);
    }
    return std::make_unique<btSphereShape>(g.radius);
}

Vector3 Mask(const Vector3& v, const btVector3& factor) { return Vector3(v.x * factor.x(), v.y * factor.y(), v.z * factor.z()); }

// The result is positive even for zero or negative input, because Bullet takes a mass of 0 to mean
// an immovable body. NaN and infinity become 1.
float Sanitize(float mass)
{
    if (!std::isfinite(mass)) return 1.0f;
    return std::clamp(mass, 1e-7f, 1e9f);
}

// The order of the arguments matters: (2, 5) and (5, 2) give different keys. FindOrAddPair puts
// the lower id first.
std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

// The user pointer is stored from a ColliderProxy or BodyProxy and read back as ProxyBase, so
// ProxyBase has to sit at the start of both.
const ProxyBase* ProxyOf(const btCollisionObject* object)
{
    return object ? static_cast<const ProxyBase*>(object->getUserPointer()) : nullptr;
}

// Inside a compound: child pairs on layers that do not collide are skipped.
bool ChildPairAllowed(const btCollisionShape* a, const btCollisionShape* b)
{
    // Bullet calls this through a global function pointer without a context argument, so the world
    // has to be looked up.
    World* world = World::Get();
    if (!world) return true;
    const auto* pa = static_cast<const ColliderProxy*>(a->getUserPointer());
    const auto* pb = static_cast<const ColliderProxy*>(b->getUserPointer());
    if (!pa || !pb) return true;
    return world->LayersCollide(pa->layer, pb->layer);
}

} // namespace

// ---------------------------------------------------------------- Bullet hooks

namespace {

// What the pair rules need of one side, kept in its broadphase proxy's filter group and
// mask (which nothing else reads while a filter callback decides): the filter runs for
// every overlap the broadphase finds, and reading the sides' collision objects and
// proxies instead costs it a cache miss each.
enum FilterBits : int {
    kLayerBits = 0x1f,
    kOurs = 1 << 5,
    kIsCollider = 1 << 6,
    kTrigger = 1 << 7,
    kHasBody = 1 << 8,
    kDetects = 1 << 9,
    kDynamic = 1 << 10,
};

struct FilterFacts {
    int group = 0;
    int mask = 0; // the body's id, 0 without one
};

FilterFacts FactsOf(const ProxyBase* base)
{
    FilterFacts f;
    if (!base) return f;
    const BodyProxy* body = nullptr;
    f.group = kOurs;
    if (base->kind == ProxyKind::Body) {
        body = static_cast<const BodyProxy*>(base);
    } else {
        const auto* collider = static_cast<const ColliderProxy*>(base);
        body = collider->body;
        f.group |= kIsCollider | (collider->layer & kLayerBits);
        if (collider->trigger) f.group |= kTrigger;
    }
    if (body) {
        f.group |= kHasBody;
        if (body->detectCollisions) f.group |= kDetects;
        if (!body->kinematic) f.group |= kDynamic;
        f.mask = static_cast<int>(body->id);
    }
    return f;
}

} // namespace

class World::Filter : public btOverlapFilterCallback {
public:
    explicit Filter(const World& world) : world_(world) {}
    // NeedsPair, from the facts in the proxies.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        const int a = p0->m_collisionFilterGroup, b = p1->m_collisionFilterGroup;
        if (!(a & kOurs) || !(b & kOurs)) return false;
        const bool bodyA = a & kHasBody, bodyB = b & kHasBody;
        if (bodyA && bodyB && p0->m_collisionFilterMask == p1->m_collisionFilterMask) return false;
        if ((bodyA && !(a & kDetects)) || (bodyB && !(b & kDetects))) return false;
        if ((a & kIsCollider) && (b & kIsCollider) && !world_.LayersCollide(a & kLayerBits, b & kLayerBits))
            return false;
        if ((a & kTrigger) || (b & kTrigger)) return bodyA || bodyB;
        return (a & kDynamic) || (b & kDynamic);
    }

private:
    const World& world_;
};

class World::Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    // Trigger pairs are tested even when both sides rest, so a sleeping body inside a
    // trigger stays inside.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override
    {
        // Attach gives triggers CF_NO_CONTACT_RESPONSE, and that flag is what this test reads.
        if (!a->hasContactResponse() || !b->hasContactResponse()) return true;
        return btCollisionDispatcher::needsCollision(a, b);
    }
};

// A kinematic or static object keeps the box it was given until its pose or shape changes,
// and those change only here, each time followed by a fresh box (Rebox): the step's own
// pass over the active objects leaves alone the ones boxed since the last broadphase pass,
// and spends nothing on finding again the box they have. Such a repeat would change nothing
// in the broadphase's trees: the box already lies in its leaf. A dynamic object's box in the
// step also covers its predicted pose, so it is always made anew.
class World::Simulation : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void Rebox(btCollisionObject& object)
    {
        updateSingleAabb(&object);
        object.setUserIndex3(object.isStaticOrKinematicObject() ? pass_ : kNoPass);
    }
    // Taken into or out of the world: its box comes from the library again.
    static void Forget(btCollisionObject& object) { object.setUserIndex3(kNoPass); }

    void updateAabbs() override
    {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* object = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !object->isActive()) continue;
            if (object->getUserIndex3() == pass_ && object->isStaticOrKinematicObject()) continue;
            updateSingleAabb(object);
        }
        // The broadphase pass follows at once.
        pass_ = pass_ == std::numeric_limits<int>::max() ? 0 : pass_ + 1;
    }

private:
    static constexpr int kNoPass = -1;
    int pass_ = 0;
};

ColliderProxy::~ColliderProxy() = default;
BodyProxy::~BodyProxy() = default;

// ---------------------------------------------------------------- instance

// Torn down at exit as the pointer alone was: the world is still found while it goes, and
// not after.
struct World::Owner {
    std::unique_ptr<World> world;
    ~Owner()
    {
        if (!world) return;
        std::default_delete<World>()(world.get());
        world.release();
        current_ = nullptr;
    }
};

World::Owner& World::Instance()
{
    static Owner owner;
    return owner;
}

namespace {
// Destroying the world does not uninstall this handler, so it has to cope with there being none.
void TransformChanged(Transform& transform)
{
    if (World* world = World::Get()) world->Noticed(transform);
}
} // namespace

World& World::Ensure()
{
    auto& w = Instance().world;
    if (!w) {
        w = std::make_unique<World>();
        current_ = w.get();
    }
    return *w;
}

void World::Reset()
{
    auto& w = Instance().world;
    if (!w) return;
    for (auto& p : w->colliders_)
        if (p->handle.IsAlive()) Access::Proxy(*p->owner) = nullptr;
    for (auto& b : w->bodies_)
        if (b->handle.IsAlive()) Access::Proxy(*b->owner) = nullptr;
    current_ = nullptr;
    w.reset();
}

void World::SetAccepting(bool accepting) { AcceptingFlag() = accepting; }
bool World::Accepting() { return AcceptingFlag(); }

World::World()
{
    // Normally done as the process starts; the call also keeps the allocator linked in.
    BlockAllocator::Install();
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<Dispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    auto simulation =
        std::make_unique<Simulation>(dispatcher_.get(), broadphase_.get(), solver_.get(), configuration_.get());
    simulation_ = simulation.get();
    dynamics_ = std::move(simulation);
    // Gravity and drag are applied by the world itself, before each step.
    dynamics_->setGravity(btVector3(0, 0, 0));
    dynamics_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<Filter>(*this);
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    gCompoundChildShapePairCallback = &ChildPairAllowed;
    gCompoundCompoundChildShapePairCallback = &ChildPairAllowed;
    Transform::SetChangeHandler(&TransformChanged);
}

World::~World()
{
    // Objects leave the Bullet world while both still exist; freeing a proxy first would leave the
    // world with a dangling pointer. dynamics_ is then reset ahead of the parts it points to.
    for (auto& p : colliders_)
        if (p->object) dynamics_->removeCollisionObject(p->object.get());
    for (auto& b : bodies_)
        if (b->inWorld) dynamics_->removeRigidBody(b->body.get());
    colliders_.clear();
    bodies_.clear();
    dynamics_.reset();
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
}

// ---------------------------------------------------------------- pair rules

bool World::LayersCollide(int a, int b) const { return Layers::Collide(a, b); }

// Two parts of one body do not pair, and neither does a body with detection off. A trigger pair
// needs a body on at least one side, kinematic or not; a solid pair needs a body that is not
// kinematic. So a kinematic body meets a static trigger but not a static wall.
bool World::NeedsPair(const ProxyBase& a, const ProxyBase& b, const World& world)
{
    // A body proxy stands for all its solids, so it has no single layer or trigger flag and those
    // tests are passed over. ScanContacts asks again with the actual colliders.
    auto describe = [](const ProxyBase& p, const BodyProxy*& body, const ColliderProxy*& collider) {
        if (p.kind == ProxyKind::Body) {
            body = static_cast<const BodyProxy*>(&p);
            collider = nullptr;
        } else {
            collider = static_cast<const ColliderProxy*>(&p);
            body = collider->body;
        }
    };
    const BodyProxy *ba, *bb;
    const ColliderProxy *ca, *cb;
    describe(a, ba, ca);
    describe(b, bb, cb);
    // The null test matters: two colliders without a body both have a null one, yet do not belong
    // together.
    if (ba && ba == bb) return false;
    if ((ba && !ba->detectCollisions) || (bb && !bb->detectCollisions)) return false;
    // Layers are known per collider; inside a compound the child callback checks them.
    if (ca && cb && !world.LayersCollide(ca->layer, cb->layer)) return false;
    const bool triggerA = ca && ca->trigger, triggerB = cb && cb->trigger;
    if (triggerA || triggerB) return ba || bb;
    const bool dynamicA = ba && !ba->kinematic, dynamicB = bb && !bb->kinematic;
    return dynamicA || dynamicB;
}

// Frees the cached collision algorithms and contacts of the object's pairs but keeps the pairs;
// Bullet builds new algorithms at the next step. Needed when a shape or the child layout changed.
// An object outside the broadphase has nothing to drop.
void World::CleanPairs(btCollisionObject& object)
{
    if (btBroadphaseProxy* handle = object.getBroadphaseHandle())
        dynamics_->getPairCache()->cleanProxyFromPairs(handle, dispatcher_.get());
}

void World::AddToBullet(btCollisionObject& object)
{
    const FilterFacts facts = FactsOf(ProxyOf(&object));
    Simulation::Forget(object);
    if (auto* body = btRigidBody::upcast(&object)) dynamics_->addRigidBody(body, facts.group, facts.mask);
    else dynamics_->addCollisionObject(&object, facts.group, facts.mask);
}

void World::Readd(btCollisionObject& object)
{
    if (auto* body = btRigidBody::upcast(&object)) dynamics_->removeRigidBody(body);
    else dynamics_->removeCollisionObject(&object);
    AddToBullet(object);
}

// The triggers of a body have objects of their own, so re-adding the body does not cover them.
void World::RefreshPairs(BodyProxy& b)
{
    if (b.inWorld) Readd(*b.body);
    for (ColliderProxy* t : b.triggers) Readd(*t->object);
}

// For a change that can affect any pair, such as one to the layer matrix. Solid colliders under a
// body have no object and are covered by their body.
void World::RefreshAllPairs()
{
    for (auto& b : bodies_)
        if (b->inWorld) Readd(*b->body);
    for (auto& p : colliders_)
        if (p->object) Readd(*p->object);
}

// ---------------------------------------------------------------- geometry helpers

void World::Relative(const BodyProxy& b, const ColliderGeometry& g, Vector3& position, Quaternion& rotation) const
{
    // The collider's pose is read as its transform stands now, so the body's must be too:
    // a body moved by hand since the last step would otherwise make a collider that kept
    // its place in it look moved, and the next step, with the body taken in, look moved
    // back, each time rebuilding the body's contacts for nothing.
    Vector3 bodyPosition = b.posePosition;
    Quaternion bodyRotation = b.poseRotation;
    const Transform* t = b.gameObject->GetTransform();
    if (t->PoseSerial() != b.poseSerial) {
        const Vector3 livePosition = t->Position();
        const Quaternion liveRotation = t->Rotation();
        if (IsFinite(livePosition) && IsFinite(liveRotation)) {
            bodyPosition = livePosition;
            bodyRotation = liveRotation;
        }
    }
    const Quaternion inv = Conjugate(bodyRotation);
    position = inv * (g.center - bodyPosition);
    rotation = (inv * g.rotation).Normalized();
}

// Sizes come from the last synced geometry and only centre and rotation are new, so following a
// body reads no transform.
ColliderGeometry World::Compose(const BodyProxy& b, const ColliderProxy& p) const
{
    ColliderGeometry g = p.world;
    g.center = b.posePosition + b.poseRotation * p.relPosition;
    g.rotation = b.poseRotation * p.relRotation;
    return g;
}

// A collider's geometry with sizes made safe for Bullet.
static ColliderGeometry SafeGeometry(const Collider& c, bool& finite)
{
    // Finiteness is judged on the values as they came; the caller must look at the flag before
    // using the result. Negative sizes are then made positive, and the axis is forced into 0..2.
    ColliderGeometry g = c.WorldGeometry();
    finite = IsFinite(g.center) && IsFinite(g.rotation) && IsFinite(g.halfExtents) && std::isfinite(g.radius) &&
             std::isfinite(g.halfHeight);
    g.radius = std::fabs(g.radius);
    g.halfHeight = std::fabs(g.halfHeight);
    g.halfExtents = Vector3(std::fabs(g.halfExtents.x), std::fabs(g.halfExtents.y), std::fabs(g.halfExtents.z));
    g.direction = std::clamp(g.direction, 0, 2);
    return g;
}

// ---------------------------------------------------------------- colliders

BodyProxy* World::FindBody(const Collider& c) const
{
    // Starts at the collider's own object, so the nearest body wins. A Rigidbody without a proxy
    // is passed over and the search goes on upward.
    for (Transform* t = c.GetTransform(); t; t = t->Parent()) {
        if (auto* rb = t->GetGameObject()->GetComponent<Rigidbody>())
            if (BodyProxy* b = Access::Proxy(*rb)) return b;
    }
    return nullptr;
}

namespace {
// A proxy of something that left, reset in place when it left, or a new one.
template <class Proxy>
std::unique_ptr<Proxy> TakeSpare(std::vector<std::unique_ptr<Proxy>>& spares)
{
    if (spares.empty()) return std::make_unique<Proxy>();
    std::unique_ptr<Proxy> spare = std::move(spares.back());
    spares.pop_back();
    return spare;
}
} // namespace

void World::AddCollider(Collider& collider)
{
    if (Access::Proxy(collider)) return;
    std::unique_ptr<ColliderProxy> owned = TakeSpare(spareColliders_);
    ColliderProxy& p = *owned;
    p.owner = &collider;
    p.gameObject = collider.GetGameObject();
    p.handle = Handle<Collider>(&collider);
    p.id = ++nextColliderId_;
    p.trigger = collider.IsTrigger();
    p.layer = Layers::Clamp(collider.GetGameObject()->Layer());
    p.slot = colliders_.size();
    colliders_.push_back(std::move(owned));
    if (spareColliders_.capacity() < colliders_.capacity()) spareColliders_.reserve(colliders_.capacity());
    Access::Proxy(collider) = &p;
    ListOnObject(p);
    // From here on its moves are noticed; Attach takes the pose in as it stands.
    p.gameObject->GetTransform()->Watch();
    Attach(p, FindBody(collider));
}

void World::Attach(ColliderProxy& p, BodyProxy* body)
{
    Collider& c = *p.owner;
    p.body = body;
    p.syncedMatrix = c.GetTransform()->LocalToWorldMatrix();
    p.shapeKey = Access::Key(c);
    bool finite;
    ColliderGeometry g = SafeGeometry(c, finite);
    if (!finite) {
        // Keep the shape out of harm's way until its transform and sizes are sane again.
        g.center = Vector3::zero;
        g.rotation = Quaternion::identity;
        g.halfExtents = Vector3::zero;
        g.radius = g.halfHeight = 0.0f;
        p.syncedMatrix = Matrix4x4::zero;
    }
    p.world = g;
    p.shape = MakeSimShape(g);
    p.shape->setUserPointer(&p);
    if (body) Relative(*body, g, p.relPosition, p.relRotation);
    if (body && !p.trigger) {
        p.childIndex = body->compound->getNumChildShapes();
        body->compound->addChildShape(ToBt(p.relPosition - body->com, p.relRotation), p.shape.get());
        body->solids.push_back(&p);
        BodyShapeChanged(*body);
        return;
    }
    p.object = std::make_unique<btCollisionObject>();
    p.object->setCollisionShape(p.shape.get());
    p.object->setUserPointer(&p);
    int flags = p.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (body) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        p.object->setActivationState(DISABLE_DEACTIVATION);
        body->triggers.push_back(&p);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        p.object->setActivationState(ISLAND_SLEEPING);
    }
    p.object->setCollisionFlags(flags);
    p.object->setWorldTransform(ToBt(g.center, g.rotation));
    AddToBullet(*p.object);
}

// Undoes Attach but leaves the proxy in colliders_, ready to be attached elsewhere or destroyed.
// The shape is freed last, once neither an object nor a compound points to it.
void World::Detach(ColliderProxy& p)
{
    if (p.object) {
        dynamics_->removeCollisionObject(p.object.get());
        p.object.reset();
        if (p.body) std::erase(p.body->triggers, &p);
    } else if (p.body && p.childIndex >= 0) {
        BodyProxy& b = *p.body;
        const int index = p.childIndex;
        // Bullet moves the last child into the freed place; the list follows suit.
        b.compound->removeChildShapeByIndex(index);
        // Taking index 0 out of {A, B, C} leaves {C, B}, and C's childIndex becomes 0. When the
        // last child itself is removed, it is only assigned to itself.
        b.solids[static_cast<std::size_t>(index)] = b.solids.back();
        b.solids[static_cast<std::size_t>(index)]->childIndex = index;
        b.solids.pop_back();
        BodyShapeChanged(b);
    }
    p.shape.reset();
    p.body = nullptr;
    p.childIndex = -1;
}

void World::RemoveCollider(Collider& collider)
{
    if (ColliderProxy* p = Access::Proxy(collider)) DestroyCollider(*p, true);
}

void World::DestroyCollider(ColliderProxy& p, bool sendExits)
{
    auto exits = batches_.Borrow();
    CollectExits(p, exits->events);
    if (!sendExits) exits->events.clear();
    Access::Proxy(*p.owner) = nullptr;
    UnlistFromObject(p);
    Detach(p);
    if (p.noticed) std::erase(noticed_, &p);
    const std::size_t slot = p.slot;
    std::unique_ptr<ColliderProxy> gone = std::move(colliders_[slot]);
    if (slot + 1 != colliders_.size()) {
        colliders_[slot] = std::move(colliders_.back());
        colliders_[slot]->slot = slot;
    }
    colliders_.pop_back();
    std::destroy_at(gone.get());
    std::construct_at(gone.get());
    spareColliders_.push_back(std::move(gone));
    Deliver(*exits);
}

void World::ColliderChanged(Collider& collider)
{
    if (ColliderProxy* p = Access::Proxy(collider)) SyncCollider(*p, true);
}

void World::ColliderParentChanged(Collider& collider)
{
    ColliderProxy* p = Access::Proxy(collider);
    if (!p) return;
    BodyProxy* body = FindBody(collider);
    // Both may be null: a static collider reparented among objects without bodies stays attached
    // as it is and is only synced.
    if (body != p->body) {
        Detach(*p);
        Attach(*p, body);
    } else {
        SyncCollider(*p, true);
    }
}

void World::SyncCollider(ColliderProxy& p, bool force)
{
    Collider& c = *p.owner;
    const Transform* transform = p.gameObject->GetTransform();
    const ShapeKey key = Access::Key(c);
    const int layer = Layers::Clamp(p.gameObject->Layer());
    if (layer != p.layer) {
        p.layer = layer;
        if (p.object) Readd(*p.object);
        else if (p.body) CleanPairs(*p.body->body);
    }
    // A collider that did not move and keeps its shape (every static one, most steps)
    // costs no matrix: its transform's pose number says it is where it was.
    const std::uint64_t serial = transform->PoseSerial();
    const bool reshaped = key != p.shapeKey;
    if (!force && !reshaped && serial == p.poseSerial) return;
    const Matrix4x4& m = transform->LocalToWorldMatrix();
    const bool moved = !SameMatrix(m, p.syncedMatrix);
    if (!moved && !reshaped && !force) {
        p.poseSerial = serial;
        return;
    }
    bool finite;
    ColliderGeometry g = SafeGeometry(c, finite);
    if (!finite) {
        if (!warnedBadPose_) {
            warnedBadPose_ = true;
            Debug::LogWarning("Physics: a collider's transform or size is not finite; it keeps its last place", &c);
        }
        return;
    }
    p.syncedMatrix = m;
    p.poseSerial = serial;
    p.shapeKey = key;
    const bool resized = !SameDimensions(g, p.world);
    if (p.body && !p.trigger) {
        BodyProxy& b = *p.body;
        Vector3 position;
        Quaternion rotation;
        Relative(b, g, position, rotation);
        const bool placed = !Near(position, p.relPosition) || !Near(rotation, p.relRotation);
        p.world = g;
        if (!placed && !resized) return;
        p.relPosition = position;
        p.relRotation = rotation;
        if (resized) {
            // Replace the child: out by index (the last child takes its place), back in at the end.
            const int index = p.childIndex;
            b.compound->removeChildShapeByIndex(index);
            b.solids[static_cast<std::size_t>(index)] = b.solids.back();
            b.solids[static_cast<std::size_t>(index)]->childIndex = index;
            b.solids.pop_back();
            p.shape = MakeSimShape(g);
            p.shape->setUserPointer(&p);
            p.childIndex = b.compound->getNumChildShapes();
            b.compound->addChildShape(ToBt(position - b.com, rotation), p.shape.get());
            b.solids.push_back(&p);
        }
        BodyShapeChanged(b);
        return;
    }
    p.world = g;
    if (resized) {
        p.shape = MakeSimShape(g);
        p.shape->setUserPointer(&p);
        p.object->setCollisionShape(p.shape.get());
        CleanPairs(*p.object);
    }
    if (p.body) Relative(*p.body, g, p.relPosition, p.relRotation);
    p.object->setWorldTransform(ToBt(g.center, g.rotation));
    Rebox(*p.object);
}

// ---------------------------------------------------------------- bodies

void World::AddBody(Rigidbody& rb)
{
    if (Access::Proxy(rb)) return;
    std::unique_ptr<BodyProxy> owned = TakeSpare(spareBodies_);
    BodyProxy& b = *owned;
    b.owner = &rb;
    b.gameObject = rb.GetGameObject();
    b.handle = Handle<Rigidbody>(&rb);
    b.id = ++nextBodyId_;
    if (b.id == 0) b.id = ++nextBodyId_;
    b.kinematic = rb.isKinematic;
    b.mass = Sanitize(rb.mass);
    b.constraints = rb.constraints;
    b.detectCollisions = rb.detectCollisions;
    Transform* t = rb.GetTransform();
    b.syncedMatrix = t->LocalToWorldMatrix();
    b.posePosition = t->Position();
    b.poseRotation = t->Rotation();
    if (!IsFinite(b.posePosition) || !IsFinite(b.poseRotation)) {
        b.posePosition = Vector3::zero;
        b.poseRotation = Quaternion::identity;
    }
    b.compound = std::make_unique<btCompoundShape>(true, 0);
    b.compound->setUserPointer(nullptr);
    btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0.0f : b.mass, nullptr, b.compound.get(),
                                                  btVector3(1, 1, 1));
    info.m_linearDamping = 0.0f;
    info.m_angularDamping = 0.0f;
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setFlags(0);
    b.slot = bodies_.size();
    bodies_.push_back(std::move(owned));
    if (spareBodies_.capacity() < bodies_.capacity()) spareBodies_.reserve(bodies_.capacity());
    Access::Proxy(rb) = &b;

    b.body->setCenterOfMassTransform(ToBt(b.posePosition, b.poseRotation));
    SetKinematic(b, b.kinematic);
    ApplyFactors(b);
    if (!b.kinematic) {
        b.body->setLinearVelocity(ToBt(Access::StoredVelocity(rb)));
        b.body->setAngularVelocity(ToBt(Access::StoredAngularVelocity(rb)));
    }
    RecomputeMass(b);

    // Colliders below that now have this body as their nearest one move over to it. Those
    // switched off count too: the body's lists get room for every collider its object
    // holds, so that one switched on or made a trigger later (a dead character's) finds it.
    auto below = colliderLists_.Borrow();
    rb.GetGameObject()->GetComponentsInChildren<Collider>(*below, true);
    b.solids.reserve(below->size());
    b.triggers.reserve(below->size());
    for (Collider* c : *below) {
        ColliderProxy* p = Access::Proxy(*c);
        if (!p || p->body == &b || FindBody(*c) != &b) continue;
        Detach(*p);
        Attach(*p, &b);
    }
}

void World::RemoveBody(Rigidbody& rb)
{
    BodyProxy* found = Access::Proxy(rb);
    if (!found) return;
    BodyProxy& b = *found;
    Access::StoredVelocity(rb) = Vector3::zero;
    Access::StoredAngularVelocity(rb) = Vector3::zero;
    Access::Proxy(rb) = nullptr;
    auto lentMembers = memberLists_.Borrow();
    std::vector<ColliderProxy*>& members = *lentMembers;
    members.assign(b.solids.begin(), b.solids.end());
    members.insert(members.end(), b.triggers.begin(), b.triggers.end());
    for (ColliderProxy* p : members) Detach(*p);
    if (b.inWorld) dynamics_->removeRigidBody(b.body.get());
    b.inWorld = false;
    const std::size_t slot = b.slot;
    std::unique_ptr<BodyProxy> keep = std::move(bodies_[slot]);
    if (slot + 1 != bodies_.size()) {
        bodies_[slot] = std::move(bodies_.back());
        bodies_[slot]->slot = slot;
    }
    bodies_.pop_back();
    // Colliders that stay go to the next body up, or become static; the others leave.
    auto lentLeaving = leavingLists_.Borrow();
    std::vector<Handle<Collider>>& leaving = *lentLeaving;
    for (ColliderProxy* p : members) {
        if (p->owner->IsActiveAndEnabled()) Attach(*p, FindBody(*p->owner));
        else leaving.emplace_back(p->owner);
    }
    for (auto& h : leaving)
        if (Collider* c = h.Get())
            if (ColliderProxy* p = Access::Proxy(*c)) DestroyCollider(*p, true);
    // Fresh for the next body, with the room its lists grew.
    std::vector<ColliderProxy*> solids = std::move(keep->solids);
    std::vector<ColliderProxy*> triggers = std::move(keep->triggers);
    std::destroy_at(keep.get());
    std::construct_at(keep.get());
    solids.clear();
    triggers.clear();
    keep->solids = std::move(solids);
    keep->triggers = std::move(triggers);
    spareBodies_.push_back(std::move(keep));
}

// Leaves the mass alone; callers follow up with RecomputeMass, which sets Bullet's mass to 0 for a
// kinematic body. The activation state is forced because Bullet ignores an ordinary change away
// from DISABLE_DEACTIVATION.
void World::SetKinematic(BodyProxy& b, bool kinematic)
{
    b.kinematic = kinematic;
    int flags = b.body->getCollisionFlags();
    if (kinematic) {
        b.body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.body->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->activate(true);
    }
}

void World::ApplyFactors(BodyProxy& b)
{
    using C = RigidbodyConstraints;
    // 0 blocks an axis and 1 leaves it free: with only FreezePositionY set, the linear factor is
    // (1, 0, 1).
    auto free = [&](C flag) { return HasConstraint(b.constraints, flag) ? 0.0f : 1.0f; };
    b.body->setLinearFactor(btVector3(free(C::FreezePositionX), free(C::FreezePositionY), free(C::FreezePositionZ)));
    b.body->setAngularFactor(btVector3(free(C::FreezeRotationX), free(C::FreezeRotationY), free(C::FreezeRotationZ)));
}

void World::ApplySettings(BodyProxy& b)
{
    Rigidbody& rb = *b.owner;
    const float mass = Sanitize(rb.mass);
    const bool kinematicChanged = rb.isKinematic != b.kinematic;
    const bool detectChanged = rb.detectCollisions != b.detectCollisions;
    if (kinematicChanged || detectChanged) {
        // Bullet sorts bodies into static and moving ones when they are added: change the
        // kind and the mass while the body is out.
        if (b.inWorld) dynamics_->removeRigidBody(b.body.get());
        b.detectCollisions = rb.detectCollisions;
        if (kinematicChanged) {
            SetKinematic(b, rb.isKinematic);
            b.mass = mass;
            RecomputeMass(b);
        }
        if (b.inWorld)
            AddToBullet(*b.body);
        if (!b.kinematic) b.body->activate(true);
        for (ColliderProxy* t : b.triggers) Readd(*t->object);
    }
    if (mass != b.mass) {
        b.mass = mass;
        RecomputeMass(b);
    }
    if (rb.constraints != b.constraints) {
        b.constraints = rb.constraints;
        ApplyFactors(b);
    }
    if (rb.sleepThreshold != b.sleepThreshold) {
        b.sleepThreshold = rb.sleepThreshold;
        const float speed = std::sqrt(2.0f * std::max(0.0f, rb.sleepThreshold));
        b.body->setSleepingThresholds(speed, speed);
    }
}

void World::BodySettingsChanged(Rigidbody& rb)
{
    if (BodyProxy* b = Access::Proxy(rb)) ApplySettings(*b);
}

// Spreads the mass over the solids by volume, as if the body had one density; triggers weigh
// nothing. Must run after any change to the solids, their relative poses, the mass or the
// kinematic flag.
void World::RecomputeMass(BodyProxy& b)
{
    float volume = 0.0f;
    Vector3 weighted;
    for (const ColliderProxy* p : b.solids) {
        const float v = Volume(p->world);
        volume += v;
        weighted += p->relPosition * v;
    }
    // Volumes 1 and 3 at x = 0 and x = 4 put the centre at (0 + 12) / 4 = 3. Without any volume it
    // falls back to the body's own origin, with an inertia of 1 on each axis.
    b.com = volume > 0.0f ? weighted / volume : Vector3::zero;
    Vector3 inertia(1, 1, 1);
    if (volume > 0.0f) {
        inertia = Vector3::zero;
        for (const ColliderProxy* p : b.solids) {
            const float share = b.mass * Volume(p->world) / volume;
            const Vector3 local = LocalInertia(p->world, share);
            // Turned into the body's axes (diagonal part), then moved to the centre of mass.
            const Vector3 c0 = p->relRotation * Vector3::right, c1 = p->relRotation * Vector3::up,
                          c2 = p->relRotation * Vector3::forward;
            const Vector3 d = p->relPosition - b.com;
            const float d2 = d.SqrMagnitude();
            for (int axis = 0; axis < 3; ++axis) {
                // The last term is the parallel axis rule. A share of 2 at d = (3, 0, 0) adds
                // nothing about x and 2 * 9 = 18 about y and z.
                inertia[axis] += c0[axis] * c0[axis] * local.x + c1[axis] * c1[axis] * local.y +
                                 c2[axis] * c2[axis] * local.z + share * (d2 - d[axis] * d[axis]);
            }
        }
    }
    b.inertia = inertia;
    for (std::size_t i = 0; i < b.solids.size(); ++i) {
        const ColliderProxy* p = b.solids[i];
        // The centre of mass may have shifted, so all child offsets are rewritten. The false puts
        // off the bounds, which are recalculated once after the loop.
        b.compound->updateChildTransform(static_cast<int>(i), ToBt(p->relPosition - b.com, p->relRotation), false);
    }
    b.compound->recalculateLocalAabb();
    if (b.kinematic) b.body->setMassProps(0.0f, btVector3(0, 0, 0));
    else b.body->setMassProps(b.mass, ToBt(inertia));
    b.body->updateInertiaTensor();
    // The centre of mass is Bullet's origin for the body, so a new one means a new Bullet
    // transform, although the pose itself has not changed.
    PlaceBody(b, true);
}

// Mass and placement come first, so a body that enters the world here does so with its final shape
// and position.
void World::BodyShapeChanged(BodyProxy& b)
{
    RecomputeMass(b);
    CleanPairs(*b.body);
    UpdateMembership(b);
}

void World::UpdateMembership(BodyProxy& b)
{
    const bool want = !b.solids.empty();
    if (want == b.inWorld) return;
    b.inWorld = want;
    if (want) {
        AddToBullet(*b.body);
        if (!b.kinematic) b.body->activate(true);
    } else {
        dynamics_->removeRigidBody(b.body.get());
    }
}

// Does for bodies without solids what the simulation does for the rest: carries them along by the
// velocity that ApplyBeforeStep has set. Kinematic bodies move only on request and are left out.
void World::MoveBodiesOutsideBullet(float dt)
{
    for (auto& owned : bodies_) {
        BodyProxy& b = *owned;
        if (b.inWorld || b.kinematic || !b.body->isActive()) continue;
        btTransform next;
        btTransformUtil::integrateTransform(b.body->getWorldTransform(), b.body->getLinearVelocity(),
                                            b.body->getAngularVelocity(), dt, next);
        b.body->setWorldTransform(next);
        b.body->setInterpolationWorldTransform(next);
    }
}

void World::PlaceBody(BodyProxy& b, bool teleport)
{
    const btTransform frame = ToBt(b.posePosition + b.poseRotation * b.com, b.poseRotation);
    if (teleport) b.body->setCenterOfMassTransform(frame);
    else b.body->setWorldTransform(frame);
    if (b.body->getBroadphaseHandle()) Rebox(*b.body);
}

void World::Rebox(btCollisionObject& object) { simulation_->Rebox(object); }

void World::PlaceFollowers(BodyProxy& b)
{
    for (ColliderProxy* p : b.solids) p->world = Compose(b, *p);
    for (ColliderProxy* p : b.triggers) {
        p->world = Compose(b, *p);
        p->object->setWorldTransform(ToBt(p->world.center, p->world.rotation));
        Rebox(*p->object);
    }
}

void World::SyncBody(BodyProxy& b)
{
    ApplySettings(b);
    Transform* t = b.gameObject->GetTransform();
    const std::uint64_t serial = t->PoseSerial();
    // WriteBack stores the number and matrix it produced, so the simulation's own moves are not
    // mistaken for moves by hand.
    if (serial == b.poseSerial) return;
    const Matrix4x4& m = t->LocalToWorldMatrix();
    if (SameMatrix(m, b.syncedMatrix)) {
        b.poseSerial = serial;
        return;
    }
    const Vector3 position = t->Position();
    const Quaternion rotation = t->Rotation();
    if (!IsFinite(position) || !IsFinite(rotation)) {
        if (!warnedBadPose_) {
            warnedBadPose_ = true;
            Debug::LogWarning("Physics: a body's transform is not finite; it keeps its last pose", b.owner);
        }
        return;
    }
    b.syncedMatrix = m;
    b.poseSerial = serial;
    b.posePosition = position;
    b.poseRotation = rotation;
    // A transform moved by hand is a teleport: no velocity comes of it.
    PlaceBody(b, true);
    if (!b.kinematic) b.body->activate(true);
}

void World::BodyMoved(Rigidbody& rb)
{
    BodyProxy* b = Access::Proxy(rb);
    if (!b) return;
    // The body goes first: SyncCollider works out relative poses from the body's new pose.
    SyncBody(*b);
    for (ColliderProxy* p : b->solids) SyncCollider(*p, false);
    for (ColliderProxy* p : b->triggers) SyncCollider(*p, false);
}

namespace {
std::uint64_t ObjectKey(const GameObject* go) { return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(go)); }
} // namespace

void World::ListOnObject(ColliderProxy& p)
{
    const std::uint64_t key = ObjectKey(p.gameObject);
    if (const std::uint32_t found = objectIndex_.Find(key); found != PairTable::kMissing) {
        ObjectColliders& entry = objects_[found];
        ++entry.count;
        entry.single = nullptr;
        return;
    }
    std::uint32_t slot;
    if (freeObjects_.empty()) {
        slot = static_cast<std::uint32_t>(objects_.size());
        objects_.emplace_back();
        // Every entry may be free at once.
        if (freeObjects_.capacity() < objects_.capacity()) freeObjects_.reserve(objects_.capacity());
    } else {
        slot = freeObjects_.back();
        freeObjects_.pop_back();
    }
    objects_[slot] = {&p, 1};
    objectIndex_.Insert(key, slot);
}

void World::UnlistFromObject(ColliderProxy& p)
{
    const std::uint64_t key = ObjectKey(p.gameObject);
    const std::uint32_t found = objectIndex_.Find(key);
    if (found == PairTable::kMissing) return;
    ObjectColliders& entry = objects_[found];
    if (--entry.count == 0) {
        objectIndex_.Erase(key);
        entry = {};
        freeObjects_.push_back(found);
        return;
    }
    entry.single = nullptr;
    if (entry.count > 1) return;
    // One is left: the collider of the object that is still in the world.
    for (const auto& component : p.gameObject->Components()) {
        auto* collider = ComponentCast<Collider>(component.get());
        ColliderProxy* other = collider ? Access::Proxy(*collider) : nullptr;
        if (other && other != &p) {
            entry.single = other;
            return;
        }
    }
}

void World::Noticed(Transform& transform)
{
    const std::uint32_t found = objectIndex_.Find(ObjectKey(transform.GetGameObject()));
    if (found == PairTable::kMissing) return;
    if (ColliderProxy* p = objects_[found].single) {
        if (!p->noticed) {
            p->noticed = true;
            noticed_.push_back(p);
        }
        return;
    }
    for (const auto& component : transform.GetGameObject()->Components()) {
        auto* collider = ComponentCast<Collider>(component.get());
        ColliderProxy* p = collider ? Access::Proxy(*collider) : nullptr;
        if (!p || p->noticed) continue;
        p->noticed = true;
        noticed_.push_back(p);
    }
}

// The walks over every body read each one's proxy and library body, which lie apart in
// memory: in a crowd too large for the cache every body costs misses one after another,
// unless its memory is asked for while earlier bodies are worked on. The proxy comes
// first, its library body and its component (found through the proxy) a few bodies
// later, the component's transform (found through the component) later still.
void World::FetchBodiesAhead(std::size_t i) const
{
    constexpr std::size_t kProxyAhead = 8, kBodyAhead = 4, kTransformAhead = 2;
    auto fetch = [](const void* at, std::size_t bytes) {
        const char* from = static_cast<const char*>(at);
        for (std::size_t line = 0; line < bytes; line += 64) __builtin_prefetch(from + line);
    };
    const std::size_t count = bodies_.size();
    if (i + kProxyAhead < count) fetch(bodies_[i + kProxyAhead].get(), sizeof(BodyProxy));
    if (i + kBodyAhead < count) {
        const BodyProxy& b = *bodies_[i + kBodyAhead];
        fetch(b.body.get(), sizeof(btRigidBody));
        fetch(b.owner, sizeof(Rigidbody));
    }
    if (i + kTransformAhead < count) fetch(bodies_[i + kTransformAhead]->owner->GetTransform(), sizeof(Transform));
}

void World::SyncAll()
{
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        FetchBodiesAhead(i);
        SyncBody(*bodies_[i]);
    }
    // Only the colliders noticed since the last step: static ones cost nothing.
    std::swap(noticed_, syncing_);
    for (ColliderProxy* p : syncing_) {
        p->noticed = false;
        SyncCollider(*p, false);
    }
    syncing_.clear();
}

// ---------------------------------------------------------------- stepping

void World::ApplyBeforeStep(float dt)
{
    const Vector3 gravity = Physics::gravity;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        FetchBodiesAhead(i);
        BodyProxy& b = *bodies_[i];
        Rigidbody& rb = *b.owner;
        btRigidBody& body = *b.body;
        if (b.kinematic && !b.inWorld) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        if (b.hasMovePosition || b.hasMoveRotation) {
            const Vector3 position = b.hasMovePosition ? b.movePosition : b.posePosition;
            const Quaternion rotation = b.hasMoveRotation ? b.moveRotation.Normalized() : b.poseRotation;
            if (IsFinite(position) && IsFinite(rotation)) {
                if (b.kinematic && !b.inWorld) {
                    // Bullet derives a kinematic body's velocity from its move only for
                    // bodies in its world; do the same for the others.
                    btVector3 linear, angular;
                    btTransformUtil::calculateVelocity(b.body->getWorldTransform(),
                                                       ToBt(position + rotation * b.com, rotation), dt, linear, angular);
                    b.body->setLinearVelocity(linear);
                    b.body->setAngularVelocity(angular);
                }
                b.posePosition = position;
                b.poseRotation = rotation;
                // A kinematic body travels (Bullet derives its velocity from the move); a
                // dynamic one is put there.
                PlaceBody(b, !b.kinematic);
                PlaceFollowers(b);
                if (!b.kinematic) body.activate(true);
            }
        }
        const Vector3 dv = b.linearRate * dt + b.linearDelta;
        const Vector3 dw = b.angularRate * dt + b.angularDelta;
        b.linearRate = b.linearDelta = b.angularRate = b.angularDelta = Vector3::zero;
        if (b.kinematic) continue;
        if (dv.SqrMagnitude() > 0.0f || dw.SqrMagnitude() > 0.0f) body.activate(true);
        if (!body.isActive()) {
            b.stepVelocity = Vector3::zero;
            continue;
        }
        Vector3 v = FromBt(body.getLinearVelocity()) + dv;
        if (rb.useGravity) v += gravity * dt;
        v *= std::max(0.0f, 1.0f - std::max(0.0f, rb.drag) * dt);
        v = Mask(v, body.getLinearFactor());
        Vector3 w = FromBt(body.getAngularVelocity()) + dw;
        w *= std::max(0.0f, 1.0f - std::max(0.0f, rb.angularDrag) * dt);
        w = Mask(w, body.getAngularFactor());
        const float maxW = std::max(0.0f, rb.maxAngularVelocity);
        if (w.SqrMagnitude() > maxW * maxW) w = w.Normalized() * maxW;
        body.setLinearVelocity(ToBt(v));
        body.setAngularVelocity(ToBt(w));
        b.stepVelocity = v;
    }
}

void World::WriteBack()
{
    using C = RigidbodyConstraints;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        FetchBodiesAhead(i);
        BodyProxy& b = *bodies_[i];
        Transform* t = b.owner->GetTransform();
        const bool moved = b.hasMovePosition || b.hasMoveRotation;
        b.hasMovePosition = b.hasMoveRotation = false;
        if (b.kinematic) {
            b.stepVelocity = FromBt(b.body->getLinearVelocity());
            if (!moved) continue;
        } else {
            if (!b.body->isActive() && !moved) continue;
            btTransform frame = b.body->getWorldTransform();
            // Frozen axes stay exactly where they were.
            const btVector3 before = ToBt(b.posePosition + b.poseRotation * b.com);
            btVector3 origin = frame.getOrigin();
            btVector3 v = b.body->getLinearVelocity();
            bool fixed = false;
            const C flags[3] = {C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ};
            for (int axis = 0; axis < 3; ++axis) {
                if (HasConstraint(b.constraints, flags[axis])) {
                    origin[axis] = before[axis];
                    v[axis] = 0.0f;
                    fixed = true;
                }
            }
            if (HasConstraint(b.constraints, C::FreezeRotation)) {
                frame.setRotation(ToBt(b.poseRotation));
                b.body->setAngularVelocity(btVector3(0, 0, 0));
                fixed = true;
            }
            if (fixed) {
                frame.setOrigin(origin);
                b.body->setWorldTransform(frame);
                b.body->setInterpolationWorldTransform(frame);
                b.body->setLinearVelocity(v);
            }
            b.poseRotation = FromBt(frame.getRotation()).Normalized();
            b.posePosition = FromBt(frame.getOrigin()) - b.poseRotation * b.com;
        }
        t->SetPositionAndRotation(b.posePosition, b.poseRotation);
        b.syncedMatrix = t->LocalToWorldMatrix();
        b.poseSerial = t->PoseSerial();
        PlaceFollowers(b);
        // The colliders on the body's own object share its transform; the proxies tell
        // which they are without reading the colliders.
        for (ColliderProxy* p : b.solids)
            if (p->gameObject == b.gameObject) {
                p->syncedMatrix = b.syncedMatrix;
                p->poseSerial = b.poseSerial;
            }
        for (ColliderProxy* p : b.triggers)
            if (p->gameObject == b.gameObject) {
                p->syncedMatrix = b.syncedMatrix;
                p->poseSerial = b.poseSerial;
            }
        if (b.inWorld) Rebox(*b.body);
    }
}

void World::Step(float dt)
{
    // A nested call during the simulation is ignored. Delivery happens after the flag is cleared,
    // so a callback may step again.
    if (stepping_) return;
    stepping_ = true;
    SyncAll();
    ApplyBeforeStep(dt);
    // Zero substeps makes Bullet advance by exactly dt, without collecting time for fixed steps or
    // interpolating.
    dynamics_->stepSimulation(dt, 0, dt);
    MoveBodiesOutsideBullet(dt);
    WriteBack();
    // The batch is borrowed, so a step started from a callback fills another one and leaves this
    // one intact.
    auto batch = batches_.Borrow();
    ScanContacts(*batch);
    stepping_ = false;
    Deliver(*batch);
}

// ---------------------------------------------------------------- contacts

ColliderProxy* World::Resolve(const btCollisionObject* object, int index) const
{
    const ProxyBase* base = ProxyOf(object);
    if (!base) return nullptr;
    if (base->kind == ProxyKind::Collider) return const_cast<ColliderProxy*>(static_cast<const ColliderProxy*>(base));
    const auto* b = static_cast<const BodyProxy*>(base);
    // For a body, the index is the compound's child index, which matches the order of solids.
    // Without a usable index the answer is clear only if there is a single solid; otherwise the
    // contact is dropped by the caller.
    if (index >= 0 && static_cast<std::size_t>(index) < b->solids.size()) return b->solids[static_cast<std::size_t>(index)];
    if (b->solids.size() == 1) return b->solids.front();
    return nullptr;
}

std::uint32_t World::FindOrAddPair(ColliderProxy& a, ColliderProxy& b, bool trigger)
{
    ColliderProxy* lo = a.id < b.id ? &a : &b;
    ColliderProxy* hi = a.id < b.id ? &b : &a;
    const std::uint64_t key = PairKey(lo->id, hi->id);
    if (const std::uint32_t found = pairIndex_.Find(key); found != PairTable::kMissing) {
        Pair& pair = pairs_[found];
        if (pair.trigger == trigger) return found;
        // The kind changed under the pair (a flag flipped): the old one ends.
        pair.alive = false;
        pairsDirty_ = true;
        pairIndex_.Erase(key);
    }
    std::uint32_t slot;
    if (freeSlots_.empty()) {
        slot = static_cast<std::uint32_t>(pairs_.size());
        pairs_.emplace_back();
        // A slot serves pair after pair, of either kind: its list has room for the most
        // points a manifold holds, which one touching pair of colliders rarely passes. A
        // slot is in order_ at most once, and every slot may be free at once.
        pairs_.back().contacts.reserve(kManifoldPoints);
        if (order_.capacity() < pairs_.capacity()) order_.reserve(pairs_.capacity());
        if (freeSlots_.capacity() < pairs_.capacity()) freeSlots_.reserve(pairs_.capacity());
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    }
    Pair& pair = pairs_[slot];
    pair.a = lo;
    pair.b = hi;
    pair.key = key;
    pair.serial = ++nextPairSerial_;
    pair.seenStep = 0;
    pair.trigger = trigger;
    pair.alive = true;
    pair.fresh = true;
    pair.contacts.clear(); // keeps the list the slot's last pair grew
    pair.impulse = Vector3::zero;
    pairIndex_.Insert(key, slot);
    order_.push_back(slot);
    return slot;
}

std::uint32_t World::PairOfPoint(const btManifoldPoint& point, ColliderProxy& a, ColliderProxy& b, bool trigger)
{
    // A point that lasts from step to step remembers its pair's slot and serial in the
    // library's per-point user slot (nothing else uses it here), which spares the pair
    // table's look-up, a cache miss in a crowd. Serials are never reused: a slot that
    // holds another pair since, or an ended pair, does not pass.
    const auto remembered = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(point.m_userPersistentData));
    const std::uint32_t slot = static_cast<std::uint32_t>(remembered) - 1u;
    const std::uint32_t serial = static_cast<std::uint32_t>(remembered >> 32);
    const std::uint64_t key = a.id < b.id ? PairKey(a.id, b.id) : PairKey(b.id, a.id);
    if (remembered != 0 && slot < pairs_.size()) {
        const Pair& pair = pairs_[slot];
        if (pair.serial == serial && pair.alive && pair.key == key && pair.trigger == trigger) return slot;
    }
    const std::uint32_t found = FindOrAddPair(a, b, trigger);
    const std::uint64_t note = (static_cast<std::uint64_t>(pairs_[found].serial) << 32) | (found + 1u);
    point.m_userPersistentData = reinterpret_cast<void*>(static_cast<std::uintptr_t>(note));
    return found;
}

void World::DropEndedPairs()
{
    // An ended pair left the index when it ended; the others keep their slots.
    std::erase_if(order_, [this](std::uint32_t slot) {
        if (pairs_[slot].alive) return false;
        freeSlots_.push_back(slot);
        return true;
    });
    pairsDirty_ = false;
}

World::Side World::MakeSide(const ColliderProxy& p) const
{
    Side side;
    side.collider = p.handle;
    side.object = p.gameObject;
    if (p.body) {
        side.body = p.body->handle;
        side.bodyObject = p.body->gameObject;
        side.velocity = p.body->stepVelocity;
    }
    return side;
}

void World::ScanContacts(EventBatch& batch)
{
    std::vector<Event>& events = batch.events;
    ++step_;
    if (pairsDirty_) DropEndedPairs();
    const int manifolds = dispatcher_->getNumManifolds();
    btPersistentManifold* const* all = dispatcher_->getInternalManifoldPointer();
    for (int i = 0; i < manifolds; ++i) {
        // Most manifolds of a crowd hold no point, and reading a manifold's point count is a
        // cache miss of its own: the counts of the next few are fetched while this one is
        // looked at (the count lies just before the first public field).
        if (i + kManifoldsAhead < manifolds)
            __builtin_prefetch(reinterpret_cast<const char*>(&all[i + kManifoldsAhead]->m_companionIdA) - 16);
        btPersistentManifold* manifold = all[i];
        const int count = manifold->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        // The points of a manifold mostly name the same two colliders: their pair is
        // looked up once for the run of points that share it.
        const ColliderProxy* last0 = nullptr;
        const ColliderProxy* last1 = nullptr;
        bool lastNeeded = false;
        std::uint32_t lastSlot = 0;
        for (int j = 0; j < count; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            ColliderProxy* c0 = Resolve(o0, point.m_index0);
            ColliderProxy* c1 = Resolve(o1, point.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trigger = c0->trigger || c1->trigger;
            if (point.getDistance() > (trigger ? kTouch : kContactOffset)) continue;
            if (c0 != last0 || c1 != last1) {
                last0 = c0;
                last1 = c1;
                lastNeeded = NeedsPair(*c0, *c1, *this);
                if (lastNeeded) lastSlot = PairOfPoint(point, *c0, *c1, trigger);
            }
            if (!lastNeeded) continue;
            Pair& pair = pairs_[lastSlot];
            if (pair.seenStep != step_) {
                pair.seenStep = step_;
                pair.contacts.clear();
                pair.impulse = Vector3::zero;
            }
            if (trigger) continue;
            // Bullet's normal points from body 1 toward body 0; orient it toward pair.a.
            const float sign = pair.a == c0 ? 1.0f : -1.0f;
            ContactPoint cp;
            cp.point = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
            cp.normal = FromBt(point.m_normalWorldOnB) * sign;
            cp.separation = point.getDistance();
            pair.contacts.push_back(cp);
            pair.impulse += cp.normal * point.getAppliedImpulse();
        }
    }
    for (int pass = 0; pass < 2; ++pass) {
        const bool triggers = pass == 0;
        for (const std::uint32_t slot : order_) {
            Pair& pair = pairs_[slot];
            if (!pair.alive || pair.trigger != triggers) continue;
            Event e;
            e.key = pair.key;
            e.slot = slot;
            e.a = MakeSide(*pair.a);
            e.b = MakeSide(*pair.b);
            if (pair.seenStep == step_) {
                e.serial = pair.serial;
                e.firstContact = static_cast<std::uint32_t>(batch.contacts.size());
                e.contactCount = static_cast<std::uint32_t>(pair.contacts.size());
                batch.contacts.insert(batch.contacts.end(), pair.contacts.begin(), pair.contacts.end());
                e.impulse = pair.impulse;
                if (pair.fresh) {
                    pair.fresh = false;
                    e.type = triggers ? EventType::TriggerEnter : EventType::CollisionEnter;
                    events.push_back(e);
                    if (triggers) {
                        e.type = EventType::TriggerStay;
                        events.push_back(std::move(e));
                    }
                } else {
                    e.type = triggers ? EventType::TriggerStay : EventType::CollisionStay;
                    events.push_back(std::move(e));
                }
            } else {
                e.type = triggers ? EventType::TriggerExit : EventType::CollisionExit;
                pair.alive = false;
                pairsDirty_ = true;
                pairIndex_.Erase(pair.key);
                events.push_back(std::move(e));
            }
        }
    }
}

void World::CollectExits(const ColliderProxy& p, std::vector<Event>& events)
{
    for (int pass = 0; pass < 2; ++pass) {
        const bool triggers = pass == 0;
        for (const std::uint32_t slot : order_) {
            Pair& pair = pairs_[slot];
            if (!pair.alive || pair.trigger != triggers || (pair.a != &p && pair.b != &p)) continue;
            Event e;
            e.type = triggers ? EventType::TriggerExit : EventType::CollisionExit;
            e.key = pair.key;
            e.a = MakeSide(*pair.a);
            e.b = MakeSide(*pair.b);
            pair.alive = false;
            pairsDirty_ = true;
            pairIndex_.Erase(pair.key);
            events.push_back(std::move(e));
        }
    }
}

void World::Deliver(const EventBatch& batch)
{
    if (batch.events.empty()) return;
    ++delivering_;
    for (const Event& e : batch.events) {
        // Most events of a crowd are stays, and most often nothing in the scene handles
        // them: asked again at each, as a callback may add the first handler.
        if ((e.type == EventType::CollisionStay && !AnyHearsCollisionStay()) ||
            (e.type == EventType::TriggerStay && !AnyHearsTriggerStay()))
            continue;
        DeliverOne(batch, e);
    }
    --delivering_;
}

void World::DeliverOne(const EventBatch& batch, const Event& e)
{
    if (!e.a.collider.IsAlive() || !e.b.collider.IsAlive()) return;
    if (e.serial != 0) {
        // Enter and Stay only while the pair lasts (a callback may have ended it). Serials
        // are never reused, so a slot that holds another pair since does not pass.
        if (e.slot >= pairs_.size()) return;
        const Pair& pair = pairs_[e.slot];
        if (pair.serial != e.serial || !pair.alive) return;
    }
    DeliverSide(batch, e, true);
    if (!e.a.collider.IsAlive() || !e.b.collider.IsAlive()) return;
    DeliverSide(batch, e, false);
}

void World::DeliverSide(const EventBatch& batch, const Event& e, bool sideA)
{
    const Side& self = sideA ? e.a : e.b;
    const Side& other = sideA ? e.b : e.a;
    Collider* thisCollider = self.collider.Get();
    if (!thisCollider || !other.collider.IsAlive()) return;

    // Receivers: the collider's object, then its body's object when that is another one.
    // Taken as handles first: a callback may destroy any of them. The list is lent, so it
    // grows once to the largest receiver count and is reused by every later delivery (a
    // callback that makes the world deliver again borrows another).
    // A stay message comes for every touching pair after every step: the components that do
    // not handle it are left out, so a pair whose sides handle none costs no delivery.
    const bool collisionStay = e.type == EventType::CollisionStay;
    const bool triggerStay = e.type == EventType::TriggerStay;
    // Most objects have no stay handler at all: their components are not walked, and a
    // stay whose side has none costs no list.
    auto hears = [&](const GameObject* go) {
        return (!collisionStay || HearsCollisionStay(*go)) && (!triggerStay || HearsTriggerStay(*go));
    };
    // A crowd's stay messages mostly reach nobody: the objects are known without reading
    // the collider and the body, which in a crowd are cache misses of their own.
    GameObject* own = self.object;
    GameObject* bodyObject = nullptr;
    if (self.body.IsAlive() && self.bodyObject != own) bodyObject = self.bodyObject;
    const bool ownHears = hears(own);
    const bool bodyHears = bodyObject && hears(bodyObject);
    if (!ownHears && !bodyHears) return;
    auto receivers = receivers_.Borrow();
    auto gather = [&](GameObject* go) {
        for (const auto& c : go->Components()) {
            if (c.get() == go->GetTransform()) continue;
            if ((collisionStay && !c->HearsCollisionStay()) || (triggerStay && !c->HearsTriggerStay())) continue;
            auto* m = ComponentCast<MonoBehaviour>(c.get());
            if (!m || !m->IsAlive() || !m->WasAwoken()) continue;
            receivers->emplace_back(m);
        }
    };
    if (ownHears) gather(own);
    if (bodyHears) gather(bodyObject);
    const std::size_t count = receivers->size();
    if (count == 0) return;

    auto contacts = collisionContacts_.Borrow();
    Collision collision;
    const bool isCollision = e.type == EventType::CollisionEnter || e.type == EventType::CollisionStay ||
                             e.type == EventType::CollisionExit;
    if (isCollision) {
        Collider* otherCollider = other.collider.Get();
        collision.collider = otherCollider;
        collision.rigidbody = other.body.Get();
        collision.gameObject = collision.rigidbody ? other.bodyObject : other.object;
        collision.transform = collision.gameObject->GetTransform();
        collision.relativeVelocity = other.velocity - self.velocity;
        const float sign = sideA ? 1.0f : -1.0f;
        collision.impulse = e.impulse * sign;
        collision.contacts.swap(*contacts);
        collision.contacts.reserve(e.contactCount);
        for (std::uint32_t i = 0; i < e.contactCount; ++i) {
            const ContactPoint& cp = batch.contacts[e.firstContact + i];
            ContactPoint out = cp;
            out.normal = cp.normal * sign;
            out.thisCollider = thisCollider;
            out.otherCollider = otherCollider;
            collision.contacts.push_back(out);
        }
    }

    for (std::size_t i = 0; i < count; ++i) {
        MonoBehaviour* m = (*receivers)[i].Get();
        Collider* otherCollider = other.collider.Get();
        if (!m || !otherCollider) continue;
        try {
            switch (e.type) {
            case EventType::TriggerEnter: m->OnTriggerEnter(otherCollider); break;
            case EventType::TriggerStay: m->OnTriggerStay(otherCollider); break;
            case EventType::TriggerExit: m->OnTriggerExit(otherCollider); break;
            case EventType::CollisionEnter: m->OnCollisionEnter(collision); break;
            case EventType::CollisionStay: m->OnCollisionStay(collision); break;
            case EventType::CollisionExit: m->OnCollisionExit(collision); break;
            }
        } catch (const std::exception& ex) {
            Debug::LogException(ex, m);
        } catch (...) {
            Debug::LogError("Unknown exception in a physics callback", m);
        }
    }
    if (isCollision) collision.contacts.swap(*contacts);
}

// ---------------------------------------------------------------- broadphase queries

namespace {

// A body's leaf covers its whole compound, so all its solids are offered, even those far from the
// query. The visitor has to do the exact test.
void Expand(const btDbvtNode* leaf, ColliderVisitor& visitor)
{
    const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
    const ProxyBase* base = ProxyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!base) return;
    if (base->kind == ProxyKind::Collider) {
        visitor.Visit(*const_cast<ColliderProxy*>(static_cast<const ColliderProxy*>(base)));
        return;
    }
    for (ColliderProxy* p : static_cast<const BodyProxy*>(base)->solids) visitor.Visit(*p);
}

} // namespace

void World::ForEachAlongRay(const Vector3& from, const Vector3& to, const Vector3& extent, ColliderVisitor& visitor)
{
    ForEachAlongRay(from, to, extent, [&visitor](ColliderProxy& p) { visitor.Visit(p); });
}

// Walks both trees with an explicit stack and skips a whole branch when its box misses. It uses
// the same shared stack as the ray walk, so the visitor must not query from inside Visit.
void World::ForEachInBox(const Vector3& min, const Vector3& max, ColliderVisitor& visitor)
{
    const btDbvtVolume box = btDbvtVolume::FromMM(ToBt(min), ToBt(max));
    for (btDbvt& tree : broadphase_->m_sets) {
        if (!tree.m_root) continue;
        queryStack_.resize(0);
        queryStack_.push_back(tree.m_root);
        while (queryStack_.size() > 0) {
            const btDbvtNode* node = queryStack_[queryStack_.size() - 1];
            queryStack_.pop_back();
            if (!Intersect(node->volume, box)) continue;
            if (node->isinternal()) {
                queryStack_.push_back(node->childs[0]);
                queryStack_.push_back(node->childs[1]);
            } else {
                Expand(node, visitor);
            }
        }
    }
}

} // namespace Engine::PhysicsInternal
