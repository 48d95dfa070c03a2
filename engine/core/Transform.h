// Transforms: position, rotation and scale of an object, and the hierarchy.
//
// The local pose is stored; the world pose is computed on demand and cached until
// the object or one of its parents moves. Left-handed, Y up, angles in degrees.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Engine {

enum class Space { World = 0, Self = 1 };

class Transform : public Component {
public:
    // --- local pose ---
    const Vector3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& value);
    const Quaternion& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& value);
    Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& euler);
    const Vector3& LocalScale() const { return localScale_; }
    void SetLocalScale(const Vector3& value);
    void SetLocalPositionAndRotation(const Vector3& position, const Quaternion& rotation);

    // --- world pose ---
    Vector3 Position() const
    {
        if (!parent_) return localPosition_;
        if (!dirty_ || positionKnown_) return localToWorld_.GetPosition();
        return ComputePosition();
    }
    void SetPosition(const Vector3& value);
    Quaternion Rotation() const
    {
        if (!parent_) return localRotation_;
        if (dirty_) Recompute();
        return worldRotation_;
    }
    void SetRotation(const Quaternion& value);
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& euler);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    // The world scale as far as a scale can express it (skew is lost).
    Vector3 LossyScale() const;

    Vector3 Forward() const;
    Vector3 Right() const;
    Vector3 Up() const;
    void SetForward(const Vector3& direction);
    void SetRight(const Vector3& direction);
    void SetUp(const Vector3& direction);

    const Matrix4x4& LocalToWorldMatrix() const
    {
        if (dirty_) Recompute();
        return localToWorld_;
    }
    Matrix4x4 WorldToLocalMatrix() const { return WorldToLocal(); }

    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const;   // rotation only
    Vector3 TransformVector(const Vector3& vector) const;         // rotation and scale
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Translate(const Vector3& translation, const Transform* relativeTo);
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up);

    // --- hierarchy ---
    Transform* Parent() const { return parent_; }
    // Keeps the world pose when worldPositionStays, else keeps the local values.
    // A parent in another scene moves the object into that scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* Root() const;
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    // Room for at least `count` children, made now: a transform that will hold many
    // children at once at times takes that room the first time it is asked, instead of
    // at each new peak. A list that must grow at least doubles, so that asking again for a
    // little more costs few blocks.
    void ReserveChildren(std::size_t count);
    // Room for an eighth (and two) more children than the list has grown to hold, as a
    // warm-up's pools get for a later moment that needs a few more than it did: the
    // effects on a character peak at random, now on one, now on another.
    void AddChildHeadroom();
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();
    bool IsChildOf(const Transform* parent) const;
    // A child by name or by path "a/b/c" below this transform.
    Transform* Find(std::string_view path) const;
    // "Root/Child/Grandchild".
    std::string HierarchyPath() const;

    // Set whenever the pose changes; cleared by the caller.
    bool hasChanged = false;
    // Changes whenever the world pose may have changed since it was last read whole (its
    // matrix or rotation; Position() alone leaves it to the next such read), and is
    // never the same for two transforms: a reader that keeps the number it saw knows the
    // pose is unchanged while the number is (the physics world syncs moved colliders only).
    std::uint64_t PoseSerial() const { return poseSerial_; }

    // Change notices (the physics world's, so that it syncs moved colliders only): once
    // watched, a transform calls the process-wide handler whenever its world pose may have
    // changed (each time it turns dirty; it stays dirty until its pose is read whole) and when
    // its object's layer changes. Main thread only, like every scene change.
    using ChangeHandler = void (*)(Transform&);
    static void SetChangeHandler(ChangeHandler handler);
    void Watch() { watched_ = true; }
    bool Watched() const { return watched_; }

protected:
    // Hook for transforms with more state (rectangles) when the parent or size changes.
    virtual void OnHierarchyChanged() {}

private:
    friend class GameObject;
    friend class Scene;
    friend struct ObjectLifecycle;
    friend struct ObjectLifecycleCloneAccess;

    void MarkDirty();
    // Drops the positions that children took over from this one's (see ComputePosition).
    void ForgetChildPositions() const;
    void NotifyChanged();
    void Recompute() const;
    // The world position of a dirty transform without the rest of its pose: the parent's
    // matrix applied to the local position, which is the translation the full product
    // gives, bit for bit. Objects moved every step and read only for where they are
    // (projectiles) skip the rotation and scale columns. A child at the origin of a dirty
    // parent (a projectile's trail) takes the parent's position when that is provably the
    // same bits, so that the parent's matrix is not built for it either.
    Vector3 ComputePosition() const;
    // Marks `position` as this pose's world position (the translation of localToWorld_).
    void KnowPosition(const Vector3& position) const;
    // For a dirty transform with a clean parent.
    void KnowPositionUnderCleanParent();
    // For a dirty transform: true, with its position, when its matrix would map its own
    // origin to exactly that position.
    bool MapsOriginToPosition(Vector3& position) const;
    // For a clean transform: whether its rotation and scale columns lie within the bound
    // MapsOriginToPosition needs of a parent, and its translation is finite.
    bool ColumnsBounded() const;
    void CheckColumns() const;
    // The inverses of the world pose, kept until the pose changes: children placed in
    // world space every frame (projectiles under the level) would otherwise invert an
    // unchanged parent each time.
    const Matrix4x4& WorldToLocal() const;
    const Quaternion& InverseRotation() const;
    void AdoptStateFrom(Transform& other);

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    // Where the scene's root list holds this transform while it is a root (a hint; see Scene).
    std::int32_t rootSlot_ = -1;

    mutable bool dirty_ = true;
    // While dirty: the translation of localToWorld_ is already this pose's (read through
    // Position(), which leaves the rest of the matrix to the next full read). A known
    // position below a dirty transform was taken from that transform's known position.
    mutable bool positionKnown_ = false;
    bool watched_ = false;
    std::uint64_t poseSerial_ = NextPoseSerial();
    static std::uint64_t NextPoseSerial();
    // Which of the values taken from the world pose (the inverses below, the bound of
    // ColumnsBounded) belong to the current one (bits; cleared when the pose is recomputed).
    mutable std::uint8_t derived_ = 0;
    mutable Matrix4x4 localToWorld_ = Matrix4x4::identity;
    mutable Quaternion worldRotation_ = Quaternion::identity;
    mutable Matrix4x4 worldToLocal_ = Matrix4x4::identity;
    mutable Quaternion inverseRotation_ = Quaternion::identity;
};

} // namespace Engine
