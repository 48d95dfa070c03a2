#include "engine/core/Transform.h"

#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/internal/RuntimeState.h"
#include "engine/log/Debug.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

namespace Engine {

namespace {

// Calls fn on the components of t itself and of its descendants. Handles are gathered before the
// first call, so a callback may change the tree without upsetting the walk, and a handle that no
// longer resolves is skipped.
template <class Fn>
void ForEachComponentBelow(Transform* t, Fn&& fn)
{
    // Pooled objects change parents every frame: the lists are lent, not made.
    static BufferLender<std::vector<Handle<Component>>> componentLists;
    static BufferLender<std::vector<Transform*>> transformStacks;
    auto comps = componentLists.Borrow();
    auto stack = transformStacks.Borrow();
    stack->push_back(t);
    while (!stack->empty()) {
        Transform* cur = stack->back();
        stack->pop_back();
        for (auto& c : cur->GetGameObject()->Components()) comps->emplace_back(c.get());
        // Pushed in reverse so that the first child is popped first: a parent comes before its
        // children, and siblings keep their order.
        for (auto it = cur->Children().rbegin(); it != cur->Children().rend(); ++it) stack->push_back(*it);
    }
    for (auto& h : *comps)
        if (Component* c = h.Get()) detail::SafeCall("transform callback", [&] { fn(c); });
}

} // namespace

namespace {
Transform::ChangeHandler g_changeHandler = nullptr;
}

void Transform::SetChangeHandler(ChangeHandler handler) { g_changeHandler = handler; }

void Transform::NotifyChanged()
{
    if (watched_ && g_changeHandler) g_changeHandler(*this);
}

std::uint64_t Transform::NextPoseSerial()
{
    // Shared by all transforms, so no two pose changes get the same number. Relaxed order is
    // enough because only uniqueness matters here.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Transform::MarkDirty()
{
    hasChanged = true;
    // Dropped even when dirty already: a position read since then is no longer this pose's,
    // nor are the positions children took over from it. (Any other known position has a
    // clean parent chain, so a change above it walks down to it.)
    const bool positionWasKnown = positionKnown_;
    positionKnown_ = false;
    // Readers took the pose in when they last made it clean; until it is read again
    // one new number covers every further change.
    if (dirty_) { // descendants of a dirty transform are dirty already
        if (positionWasKnown) ForgetChildPositions();
        return;
    }
    dirty_ = true;
    poseSerial_ = NextPoseSerial();
    NotifyChanged();
    for (Transform* child : children_) child->MarkDirty();
}

void Transform::Recompute() const
{
    if (!dirty_) return;
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        if (parent_->dirty_) parent_->Recompute();
        localToWorld_ = parent_->localToWorld_ * local;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
    }
    derived_ = 0;
    positionKnown_ = false;
    dirty_ = false;
}

void Transform::ForgetChildPositions() const
{
    for (const Transform* child : children_)
        if (child->positionKnown_) {
            child->positionKnown_ = false;
            // Most objects that move every step have leaves below them (a trail, a model).
            if (!child->children_.empty()) child->ForgetChildPositions();
        }
}

namespace {
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }
constexpr std::uint32_t kMagnitudeBits = 0x7fffffffu;

// Both zeros count: the sign bit is shifted out.
bool AtOrigin(const Vector3& v) { return ((Bits(v.x) | Bits(v.y) | Bits(v.z)) << 1) == 0; }
} // namespace

void Transform::KnowPosition(const Vector3& position) const
{
    localToWorld_.m03 = position.x;
    localToWorld_.m13 = position.y;
    localToWorld_.m23 = position.z;
    positionKnown_ = true;
}

void Transform::KnowPositionUnderCleanParent()
{
    // The same product ComputePosition would make on the next read, made while the
    // parent's matrix is at hand: an object placed in world space is nearly always read
    // before it moves again, by itself or by a child at its origin (a trail).
    if (!parent_->dirty_) KnowPosition(parent_->localToWorld_.MultiplyPoint3x4(localPosition_));
}

Vector3 Transform::ComputePosition() const
{
    Vector3 p;
    const Transform* parent = parent_;
    if (!parent)
        p = localPosition_;
    else if (!parent->dirty_)
        p = parent->localToWorld_.MultiplyPoint3x4(localPosition_);
    else if (!AtOrigin(localPosition_) || !parent->MapsOriginToPosition(p))
        p = parent->LocalToWorldMatrix().MultiplyPoint3x4(localPosition_);
    KnowPosition(p);
    return p;
}

namespace {
constexpr std::uint8_t kInverseMatrix = 1;
constexpr std::uint8_t kInverseRotation = 2;
constexpr std::uint8_t kBoundChecked = 4;
constexpr std::uint8_t kBounded = 8;
constexpr std::size_t MinChildRoom = 8;

// Bounds under which a matrix built from a pose has finite rotation and scale columns: a
// rotation's components within 2 give basis entries within 16, times a scale within 1e9,
// times a parent's entries within 1e9, summed three times, stays far below the float range.
constexpr float kRotationBound = 2.0f;
constexpr float kScaleBound = 1e9f;
constexpr float kParentBound = 1e9f;

bool Within(float value, float bound) { return std::fabs(value) <= bound; } // false for NaN
// Neither zero nor infinite nor NaN: the magnitude's bits lie between the least subnormal's
// and the greatest finite value's.
bool FiniteNonZero(float value)
{
    return (Bits(value) & kMagnitudeBits) - 1u < Bits(std::numeric_limits<float>::max());
}
// Every component's magnitude below 2 (and none NaN): 2 is 1 << 30 in bits, so the
// magnitudes' bits, or-ed together, stay below it exactly when each does.
bool RotationBounded(const Quaternion& q)
{
    static_assert(std::bit_cast<std::uint32_t>(kRotationBound) == 1u << 30);
    return ((Bits(q.x) | Bits(q.y) | Bits(q.z) | Bits(q.w)) & kMagnitudeBits) < Bits(kRotationBound);
}
} // namespace

// The full product maps the origin, for each row, to 0·c0 + 0·c1 + 0·c2 + t: with finite
// columns each product is a zero, and zeros added to a coordinate that is neither zero nor
// infinite nor NaN leave it unchanged. A zero coordinate is left to the product, which may
// give it the other sign.
bool Transform::MapsOriginToPosition(Vector3& position) const
{
    const Vector3& s = localScale_;
    if (!RotationBounded(localRotation_) || !Within(s.x, kScaleBound) || !Within(s.y, kScaleBound) ||
        !Within(s.z, kScaleBound))
        return false;
    if (parent_ && (parent_->dirty_ || !parent_->ColumnsBounded())) return false;
    position = positionKnown_ ? localToWorld_.GetPosition() : ComputePosition();
    return FiniteNonZero(position.x) && FiniteNonZero(position.y) && FiniteNonZero(position.z);
}

bool Transform::ColumnsBounded() const
{
    if (!(derived_ & kBoundChecked)) CheckColumns();
    return derived_ & kBounded;
}

void Transform::CheckColumns() const
{
    const Matrix4x4& m = localToWorld_;
    const float columns[] = {m.m00, m.m10, m.m20, m.m01, m.m11, m.m21, m.m02, m.m12, m.m22};
    bool bounded = std::isfinite(m.m03) && std::isfinite(m.m13) && std::isfinite(m.m23);
    for (float value : columns) bounded = bounded && Within(value, kParentBound);
    derived_ |= kBoundChecked | (bounded ? kBounded : 0);
}

const Matrix4x4& Transform::WorldToLocal() const
{
    if (dirty_) Recompute();
    if (!(derived_ & kInverseMatrix)) {
        worldToLocal_ = localToWorld_.Inverse();
        derived_ |= kInverseMatrix;
    }
    return worldToLocal_;
}

const Quaternion& Transform::InverseRotation() const
{
    if (dirty_) Recompute();
    if (!(derived_ & kInverseRotation)) {
        inverseRotation_ = Quaternion::Inverse(parent_ ? worldRotation_ : localRotation_);
        derived_ |= kInverseRotation;
    }
    return inverseRotation_;
}

void Transform::SetLocalPosition(const Vector3& value)
{
    localPosition_ = value;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& value)
{
    // Normalised on the way in, so the rounding of repeated products, as in Rotate, does not build
    // up in the quaternion's length.
    localRotation_ = value.Normalized();
    MarkDirty();
}

Vector3 Transform::LocalEulerAngles() const { return localRotation_.EulerAngles(); }
void Transform::SetLocalEulerAngles(const Vector3& euler) { SetLocalRotation(Quaternion::Euler(euler)); }

void Transform::SetLocalScale(const Vector3& value)
{
    localScale_ = value;
    MarkDirty();
}

// Both fields are written before the single mark, so a change handler does not see the new
// position with the old rotation.
void Transform::SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation)
{
    localPosition_ = position;
    localRotation_ = rotation.Normalized();
    MarkDirty();
}

void Transform::SetPosition(const Vector3& value)
{
    if (!parent_) {
        SetLocalPosition(value);
        return;
    }
    localPosition_ = parent_->InverseTransformPoint(value);
    MarkDirty();
    KnowPositionUnderCleanParent(); // the inverse made the parent clean
}

void Transform::SetRotation(const Quaternion& value)
{
    SetLocalRotation(parent_ ? parent_->InverseRotation() * value : value);
}

Vector3 Transform::EulerAngles() const { return Rotation().EulerAngles(); }
void Transform::SetEulerAngles(const Vector3& euler) { SetRotation(Quaternion::Euler(euler)); }

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation)
{
    if (!parent_) {
        localPosition_ = position;
        localRotation_ = rotation.Normalized();
        MarkDirty();
        return;
    }
    localPosition_ = parent_->InverseTransformPoint(position);
    localRotation_ = (parent_->InverseRotation() * rotation).Normalized();
    MarkDirty();
    KnowPositionUnderCleanParent(); // the inverses made the parent clean
}

// Multiplies the scales component by component up the chain, 2 under 3 giving 6. Rotations are
// ignored, so below a rotated parent with uneven scale the result is an approximation.
Vector3 Transform::LossyScale() const
{
    Vector3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

Vector3 Transform::Forward() const { return Rotation() * Vector3::forward; }
Vector3 Transform::Right() const { return Rotation() * Vector3::right; }
Vector3 Transform::Up() const { return Rotation() * Vector3::up; }
void Transform::SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }
void Transform::SetRight(const Vector3& direction) { SetRotation(Quaternion::FromToRotation(Vector3::right, direction)); }
void Transform::SetUp(const Vector3& direction) { SetRotation(Quaternion::FromToRotation(Vector3::up, direction)); }


Vector3 Transform::TransformPoint(const Vector3& point) const { return LocalToWorldMatrix().MultiplyPoint3x4(point); }
Vector3 Transform::TransformDirection(const Vector3& direction) const { return Rotation() * direction; }
Vector3 Transform::TransformVector(const Vector3& vector) const { return LocalToWorldMatrix().MultiplyVector(vector); }
Vector3 Transform::InverseTransformPoint(const Vector3& point) const
{
    return WorldToLocal().MultiplyPoint3x4(point);
}
Vector3 Transform::InverseTransformDirection(const Vector3& direction) const
{
    return InverseRotation() * direction;
}
Vector3 Transform::InverseTransformVector(const Vector3& vector) const
{
    return WorldToLocal().MultiplyVector(vector);
}

void Transform::Translate(const Vector3& translation, Space relativeTo)
{
    if (relativeTo == Space::World)
        SetPosition(Position() + translation);
    else
        SetPosition(Position() + TransformDirection(translation));
}

void Transform::Translate(const Vector3& translation, const Transform* relativeTo)
{
    SetPosition(Position() + (relativeTo ? relativeTo->TransformDirection(translation) : translation));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo)
{
    Quaternion q = Quaternion::Euler(eulers);
    // A factor on the right turns about the transform's own axes, one on the left about the
    // world's.
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo)
{
    if (relativeTo == Space::Self)
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else
        SetRotation(Quaternion::AngleAxis(angle, axis) * Rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle)
{
    Quaternion q = Quaternion::AngleAxis(angle, axis);
    Vector3 pos = Position();
    // The offset from the pivot is turned and added back: (1, 0, 0) turned 180 degrees about up at
    // the origin lands at (-1, 0, 0). The rotation is still the old one afterwards, so the next
    // line turns it once.
    SetPosition(point + q * (pos - point));
    SetRotation(q * Rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp)
{
    Vector3 dir = worldPosition - Position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp)
{
    if (target) LookAt(target->Position(), worldUp);
}

Transform* Transform::Root() const
{
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const
{
    if (index < 0 || index >= ChildCount()) throw std::out_of_range("Transform child out of bounds");
    return children_[static_cast<std::size_t>(index)];
}

int Transform::GetSiblingIndex() const
{
    // A result of 0 can also mean that there is no sibling list or that this transform is not in
    // it.
    const std::vector<Transform*>* list = nullptr;
    if (parent_)
        list = &parent_->children_;
    else if (GetGameObject() && GetGameObject()->GetScene())
        list = &GetGameObject()->GetScene()->Roots();
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index)
{
    std::vector<Transform*>* list = nullptr;
    if (parent_)
        list = &parent_->children_;
    else if (GetGameObject() && GetGameObject()->GetScene())
        list = &GetGameObject()->GetScene()->RootList();
    if (!list) return;
    // The index counts places after the removal: moving A to 1 in A, B, C leaves B, C and gives B,
    // A, C. Clamping to the shortened size lets the largest index append.
    std::erase(*list, this);
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, this);
    if (!parent_) GetGameObject()->GetScene()->Renumber(0);
    if (parent_) {
        parent_->OnHierarchyChanged();
        Transform* p = parent_;
        detail::SafeCall("OnTransformChildrenChanged", [p] {
            for (auto& c : p->GetGameObject()->Components()) c->OnTransformChildrenChanged();
        });
    }
}

// Relies on SetSiblingIndex clamping the oversized index to the end.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::DetachChildren()
{
    // Works on a copy, because each SetParent call erases the child from children_ during the
    // loop.
    auto children = children_;
    for (Transform* child : children) child->SetParent(nullptr, true);
}

// A transform counts as a child of itself, which SetParent's loop check relies on; a null parent
// gives false.
bool Transform::IsChildOf(const Transform* parent) const
{
    for (const Transform* t = this; t; t = t->parent_)
        if (t == parent) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const
{
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        // The first child with the name is taken and there is no going back: if a second "Arm"
        // holds the "Hand", "Arm/Hand" is not found.
        for (Transform* child : cur->children_)
            if (child->GetGameObject()->Name() == part) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

std::string Transform::HierarchyPath() const
{
    std::string path = GetGameObject()->Name();
    for (Transform* p = parent_; p; p = p->parent_) path = p->GetGameObject()->Name() + "/" + path;
    return path;
}

void Transform::ReserveChildren(std::size_t count)
{
    if (children_.capacity() >= count) return;
    children_.reserve(std::max(count, 2 * children_.capacity()));
}

void Transform::AddChildHeadroom()
{
    const std::size_t room = children_.capacity();
    if (room > 0) children_.reserve(room + room / 8 + 2);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == parent_) return;
    if (parent && parent->IsChildOf(this)) {
        Debug::LogError("Cannot make a transform a child of itself or of its own descendant", this);
        return;
    }
    GameObject* go = GetGameObject();
    Vector3 worldPos;
    Quaternion worldRot;
    Vector3 worldScale;
    if (worldPositionStays) {
        worldPos = Position();
        worldRot = Rotation();
        worldScale = LossyScale();
    }
    Transform* oldParent = parent_;
    if (oldParent)
        std::erase(oldParent->children_, this);
    else if (go->GetScene())
        go->GetScene()->RemoveRoot(this);

    parent_ = parent;
    if (parent) {
        // Effect roots take and give back a few children all the time; a list that starts
        // with room for several reaches a busy moment's peak in fewer, earlier steps.
        if (parent->children_.capacity() == parent->children_.size() && parent->children_.size() < MinChildRoom)
            parent->children_.reserve(MinChildRoom);
        parent->children_.push_back(this);
        Scene* newScene = parent->GetGameObject()->GetScene();
        if (newScene != go->GetScene()) ObjectLifecycle::SetSceneRecursive(go, newScene);
    } else if (go->GetScene()) {
        go->GetScene()->AddRoot(this);
    }
    dirty_ = false; // force the mark below to walk the subtree
    MarkDirty();

    if (worldPositionStays) {
        if (parent) {
            Vector3 parentScale = parent->LossyScale();
            auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
            localScale_ = Vector3(safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                                  safeDiv(worldScale.z, parentScale.z));
        } else {
            localScale_ = worldScale;
        }
        SetPositionAndRotation(worldPos, worldRot);
    }

    OnHierarchyChanged();
    ForEachComponentBelow(this, [](Component* c) { c->OnTransformParentChanged(); });
    for (Transform* p : {oldParent, parent})
        if (p) {
            p->OnHierarchyChanged();
            static BufferLender<std::vector<std::shared_ptr<Component>>> copies;
            auto components = copies.Borrow();
            components->assign(p->GetGameObject()->Components().begin(), p->GetGameObject()->Components().end());
            for (auto& c : *components) c->OnTransformChildrenChanged();
        }
    ObjectLifecycle::RefreshHierarchy(go);
}

// Puts this transform in the place of other, with its pose, watch flag, parent and children, and
// runs no hierarchy callbacks. Its own links are overwritten without being unhooked, so it must
// not already have a place in the tree.
void Transform::AdoptStateFrom(Transform& other)
{
    localPosition_ = other.localPosition_;
    localRotation_ = other.localRotation_;
    localScale_ = other.localScale_;
    watched_ = other.watched_;
    parent_ = other.parent_;
    children_ = other.children_;
    for (Transform* child : children_) child->parent_ = this;
    GameObject* go = GetGameObject();
    if (parent_) {
        // Replaced in its slot rather than erased and appended, so the sibling order stays the
        // same.
        std::replace(parent_->children_.begin(), parent_->children_.end(), &other, this);
    } else if (go && go->GetScene()) {
        Scene* scene = go->GetScene();
        auto& roots = scene->RootList();
        std::replace(roots.begin(), roots.end(), &other, this);
        scene->Renumber(0);
    }
    other.parent_ = nullptr;
    other.children_.clear();
    // If this transform were already dirty, MarkDirty would return early and adopted children that
    // are clean would stay clean below it, breaking the rule that dirtiness reaches the whole
    // subtree.
    dirty_ = false;
    MarkDirty();
}

} // namespace Engine
