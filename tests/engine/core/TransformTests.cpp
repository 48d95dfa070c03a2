#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineFixture.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>

using namespace Engine;

namespace {

class Transforms : public BrimTest::EngineTest {
protected:
    // Parents with false, so the child keeps its local pose and takes on the parent's position,
    // rotation and scale.
    Transform* Make(const char* name, Transform* parent = nullptr)
    {
        GameObject* go = GameObject::Create(name);
        if (parent) go->GetTransform()->SetParent(parent, false);
        return go->GetTransform();
    }

    // What the tests of reads while a pose is dirty change link by link: two roots, both
    // placed and turned, and under the first a turned parent with a child, which stays at its
    // parent's origin unless placed.
    struct Chain {
        Transform* grandparent;
        Transform* parent;
        Transform* child;
        Transform* other;
    };
    struct Change {
        const char* name;
        void (*apply)(const Chain&);
    };
    Chain MakeChain(const Vector3& parentAt, const std::optional<Vector3>& childAt)
    {
        Chain c{Make("grandparent"), nullptr, nullptr, Make("other")};
        c.grandparent->SetPosition({1, 2, 3});
        c.grandparent->SetRotation(Quaternion::Euler(0, 30, 0));
        c.other->SetPosition({0, 9, 0});
        c.other->SetRotation(Quaternion::Euler(90, 0, 0));
        c.parent = Make("parent", c.grandparent);
        c.parent->SetLocalPosition(parentAt);
        c.parent->SetLocalRotation(Quaternion::Euler(0, 0, 17));
        c.child = Make("child", c.parent);
        if (childAt) c.child->SetLocalPosition(*childAt);
        return c;
    }
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST_F(Transforms, WorldPoseUnderARotatedAndScaledParent)
{
    Transform* parent = Make("parent");
    parent->SetPosition({10, 0, 0});
    parent->SetRotation(Quaternion::Euler(0, 90, 0)); // +z turns into +x
    parent->SetLocalScale({2, 2, 2});
    Transform* child = Make("child", parent);
    child->SetLocalPosition({0, 0, 1});

    // Local (0,0,1) is scaled to (0,0,2), turned to (2,0,0), then moved by (10,0,0).
    ExpectNear(child->Position(), {12, 0, 0});
    ExpectNear(child->Forward(), {1, 0, 0});
    ExpectNear(child->LossyScale(), {2, 2, 2});
    ExpectNear(parent->InverseTransformPoint(child->Position()), {0, 0, 1});

    // Moving the parent moves the cached world pose of the child.
    parent->SetPosition({0, 5, 0});
    ExpectNear(child->Position(), {2, 5, 0});

    // Setting the child's world position writes the matching local one.
    child->SetPosition({0, 5, 4});
    // The offset from the parent is (0,0,4); undoing the quarter turn gives (-4,0,0) and undoing
    // the scale of 2 gives (-2,0,0).
    ExpectNear(child->LocalPosition(), {-2, 0, 0});
}

TEST_F(Transforms, SetParentKeepsWorldOrLocalPose)
{
    Transform* parent = Make("parent");
    parent->SetPosition({3, 0, 0});
    parent->SetRotation(Quaternion::Euler(0, 180, 0));
    Transform* a = Make("a");
    a->SetPosition({1, 2, 3});
    a->SetParent(parent, true);
    ExpectNear(a->Position(), {1, 2, 3});
    // The offset (-2,2,3) has x and z negated by the half turn.
    ExpectNear(a->LocalPosition(), {2, 2, -3});

    Transform* b = Make("b");
    b->SetPosition({1, 2, 3});
    b->SetParent(parent, false);
    ExpectNear(b->LocalPosition(), {1, 2, 3});
    // With false the local numbers stay and the world pose changes: (1,2,3) turns to (-1,2,-3),
    // plus (3,0,0).
    ExpectNear(b->Position(), {2, 2, -3});

    b->SetParent(nullptr, true);
    ExpectNear(b->Position(), {2, 2, -3});
    // Losing its parent makes the transform a scene root, placed after the existing ones.
    EXPECT_EQ(b->GetGameObject()->GetScene()->Roots().back(), b);
}

TEST_F(Transforms, SiblingOrderAndPathLookups)
{
    Transform* root = Make("root");
    Transform* a = Make("a", root);
    Transform* b = Make("b", root);
    Transform* c = Make("c", root);
    Make("leaf", b);
    // The order goes from a, b, c to c, a, b here, and to b, c, a after SetSiblingIndex(0).
    c->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), c);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    b->SetSiblingIndex(0);
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(root->Find("b/leaf")->GetGameObject()->Name(), "leaf");
    EXPECT_EQ(root->Find("b/none"), nullptr);
    // The global lookup starts with the root's own name, while Transform::Find takes a path
    // relative to the transform it is called on.
    EXPECT_EQ(GameObject::Find("root/b/leaf"), root->Find("b/leaf")->GetGameObject());
    EXPECT_EQ(root->Find("b/leaf")->HierarchyPath(), "root/b/leaf");
}

TEST_F(Transforms, RefusesACycle)
{
    Transform* a = Make("a");
    Transform* b = Make("b", a);
    LogCapture capture;
    // b is already below a, so the call must leave the hierarchy as it was and log one error.
    a->SetParent(b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
}

TEST_F(Transforms, RotateTranslateAndLookAt)
{
    Transform* t = Make("t");
    t->Rotate(Vector3(0, 90, 0));
    t->Translate(Vector3(0, 0, 1)); // self space: forward is now +x
    ExpectNear(t->Position(), {1, 0, 0});
    t->Translate(Vector3(0, 0, 1), Space::World);
    ExpectNear(t->Position(), {1, 0, 1});
    // Seen from (1,0,1) the target lies at (0,0,-6), which normalises to (0,0,-1).
    t->LookAt(Vector3(1, 0, -5));
    ExpectNear(t->Forward(), {0, 0, -1});
}

TEST_F(Transforms, ChildrenOfAnInactiveParentAreFoundOnlyWhenAsked)
{
    struct Marker : MonoBehaviour {};
    Transform* root = Make("root");
    Transform* child = Make("child", root);
    child->GetGameObject()->AddComponent<Marker>();
    child->GetGameObject()->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_NE(root->GetComponentInChildren<Marker>(true), nullptr);
    // The upward search begins at the object itself, which is why passing true returns child and
    // not root.
    EXPECT_EQ(child->GetComponentInParent<Transform>(), root) << "an inactive object is skipped";
    EXPECT_EQ(child->GetComponentInParent<Transform>(true), child);
}

// A parent keeps the inverse of its world pose for the children placed in world space;
// every change up its chain must give the next placement a fresh inverse. The local pose
// written must be the one a fresh inversion of the parent gives, bit for bit.
TEST_F(Transforms, WorldPlacementUnderAParentFollowsEveryChangeUpTheChain)
{
    struct Change {
        const char* name;
        void (*apply)(Transform* grandparent, Transform* parent, Transform* other);
    };
    const Change changes[] = {
        {"nothing", [](Transform*, Transform*, Transform*) {}},
        {"the parent moves", [](Transform*, Transform* p, Transform*) { p->SetLocalPosition({4, -1, 2}); }},
        {"the parent turns", [](Transform*, Transform* p, Transform*) { p->SetLocalRotation(Quaternion::Euler(10, 70, 0)); }},
        {"the parent grows", [](Transform*, Transform* p, Transform*) { p->SetLocalScale({3, 1, 0.5f}); }},
        {"the grandparent moves", [](Transform* g, Transform*, Transform*) { g->SetPosition({-7, 0, 3}); }},
        {"the grandparent turns", [](Transform* g, Transform*, Transform*) { g->SetRotation(Quaternion::Euler(0, -40, 5)); }},
        {"the parent changes parents", [](Transform*, Transform* p, Transform* o) { p->SetParent(o, false); }},
    };
    for (const Change& change : changes) {
        Transform* grandparent = Make("grandparent");
        grandparent->SetPosition({1, 2, 3});
        grandparent->SetRotation(Quaternion::Euler(0, 30, 0));
        Transform* other = Make("other");
        other->SetPosition({0, 9, 0});
        other->SetRotation(Quaternion::Euler(90, 0, 0));
        Transform* parent = Make("parent", grandparent);
        parent->SetLocalPosition({0, 0, 5});
        Transform* child = Make("child", parent);

        // Placed once, so that the parent's inverses are taken, then again after the change.
        child->SetPositionAndRotation({2, 0, 2}, Quaternion::Euler(0, 45, 0));
        parent->InverseTransformDirection({0, 0, 1});
        change.apply(grandparent, parent, other);

        const Vector3 target(-3, 1, 6);
        const Quaternion turn = Quaternion::Euler(0, 120, 0);
        const Matrix4x4 fresh = parent->LocalToWorldMatrix().Inverse();
        const Quaternion freshInverse = Quaternion::Inverse(parent->Rotation());
        child->SetPositionAndRotation(target, turn);
        const Vector3 local = child->LocalPosition();
        const Vector3 expected = fresh.MultiplyPoint3x4(target);
        EXPECT_TRUE(local.x == expected.x && local.y == expected.y && local.z == expected.z) << change.name;
        const Quaternion rotation = child->LocalRotation();
        const Quaternion expectedRotation = (freshInverse * turn).Normalized();
        EXPECT_TRUE(rotation.x == expectedRotation.x && rotation.y == expectedRotation.y &&
                    rotation.z == expectedRotation.z && rotation.w == expectedRotation.w)
            << change.name;
        ExpectNear(child->Position(), target);
        const Vector3 inverse = parent->InverseTransformPoint({1, 1, 1});
        const Vector3 freshPoint = fresh.MultiplyPoint3x4({1, 1, 1});
        EXPECT_TRUE(inverse.x == freshPoint.x && inverse.y == freshPoint.y && inverse.z == freshPoint.z) << change.name;
        const Vector3 direction = parent->InverseTransformDirection({0, 0, 1});
        const Vector3 freshDirection = freshInverse * Vector3(0, 0, 1);
        EXPECT_TRUE(direction.x == freshDirection.x && direction.y == freshDirection.y &&
                    direction.z == freshDirection.z)
            << change.name;
        const Matrix4x4 worldToLocal = parent->WorldToLocalMatrix();
        for (int i = 0; i < 16; ++i) EXPECT_EQ(worldToLocal[i], fresh[i]) << change.name << " element " << i;
    }
}

TEST_F(Transforms, APositionReadWhileThePoseIsDirtyFollowsEveryLaterChange)
{
    // Two equal chains; one has its child's position read before and after each change
    // (the read keeps only the translation), the other is read whole once at the end.
    const Change changes[] = {
        {"nothing", [](const Chain&) {}},
        {"the child moves", [](const Chain& c) { c.child->SetLocalPosition({-1, 4, 2}); }},
        {"the child is placed in the world", [](const Chain& c) { c.child->SetPosition({6, 1, -2}); }},
        {"the child is placed and turned in the world", [](const Chain& c) {
             c.child->SetPositionAndRotation({6, 1, -2}, Quaternion::Euler(0, 25, 0));
         }},
        // A position placed in the world is known at once; a move above must still reach it.
        {"the child is placed in the world, then the grandparent moves", [](const Chain& c) {
             c.child->SetPosition({6, 1, -2});
             c.grandparent->SetPosition({-7, 0, 3});
         }},
        {"the child is placed in the world, then the parent turns", [](const Chain& c) {
             c.child->SetPositionAndRotation({6, 1, -2}, Quaternion::Euler(0, 25, 0));
             c.parent->SetLocalRotation(Quaternion::Euler(10, 70, 0));
         }},
        {"the child turns and grows", [](const Chain& c) {
             c.child->SetLocalRotation(Quaternion::Euler(0, 80, 0));
             c.child->SetLocalScale({2, 2, 2});
         }},
        {"the parent moves", [](const Chain& c) { c.parent->SetLocalPosition({4, -1, 2}); }},
        {"the parent turns", [](const Chain& c) { c.parent->SetLocalRotation(Quaternion::Euler(10, 70, 0)); }},
        {"the parent grows", [](const Chain& c) { c.parent->SetLocalScale({3, 1, 0.5f}); }},
        {"the grandparent moves", [](const Chain& c) { c.grandparent->SetPosition({-7, 0, 3}); }},
        {"the grandparent turns", [](const Chain& c) { c.grandparent->SetRotation(Quaternion::Euler(0, -40, 5)); }},
        {"the child changes parents", [](const Chain& c) { c.child->SetParent(c.other, false); }},
        {"the parent changes parents", [](const Chain& c) { c.parent->SetParent(c.other, true); }},
        {"the child moves twice", [](const Chain& c) {
             c.child->SetLocalPosition({1, 1, 1});
             c.child->SetLocalPosition({2, 3, 4});
         }},
    };
    const auto make = [&] { return MakeChain({0.3f, 0, 5}, Vector3(0.7f, -0.2f, 1.9f)); };
    const auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    for (const Change& change : changes) {
        const Chain read = make();
        const Chain whole = make();
        // Dirty with a clean parent chain, read for its position only.
        read.child->SetLocalPosition({0.7f, -0.2f, 1.8f});
        whole.child->SetLocalPosition({0.7f, -0.2f, 1.8f});
        read.child->Position();
        change.apply(read);
        change.apply(whole);
        const Vector3 position = read.child->Position();
        const Vector3 expected = whole.child->LocalToWorldMatrix().GetPosition();
        EXPECT_TRUE(same(position, expected)) << change.name;
        // Moving on, and read whole in the end: the same pose as the chain never read early.
        read.child->Translate({0.25f, 0, 0});
        whole.child->Translate({0.25f, 0, 0});
        EXPECT_TRUE(same(read.child->Position(), whole.child->Position())) << change.name;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(read.child->LocalToWorldMatrix()[i], whole.child->LocalToWorldMatrix()[i])
                << change.name << " element " << i;
    }
}

// A child at its parent's origin may take the parent's position while the parent's matrix
// is not built; every change up the chain must reach it, and the position must be the bits
// the full product gives, also where a zero sign or an overflow makes the two differ.
TEST_F(Transforms, AChildAtItsParentsOriginFollowsEveryChangeAndKeepsTheProductsBits)
{
    const Change changes[] = {
        {"nothing", [](const Chain&) {}},
        {"the parent moves", [](const Chain& c) { c.parent->SetPositionAndRotation({3, 1.5f, -2}, Quaternion::Euler(0, 40, 0)); }},
        {"the parent moves twice", [](const Chain& c) {
             c.parent->SetLocalPosition({1, 1, 1});
             c.child->Position();
             c.parent->SetLocalPosition({2, 3, 4});
         }},
        {"the parent is placed in the world, then the grandparent moves", [](const Chain& c) {
             c.parent->SetPosition({3, 1.5f, -2});
             c.grandparent->SetPosition({-7, 0.5f, 3});
         }},
        {"the parent grows", [](const Chain& c) { c.parent->SetLocalScale({3, 0.5f, 2}); }},
        {"the parent turns by a rotation that is not a number", [](const Chain& c) {
             c.parent->SetLocalRotation({std::numeric_limits<float>::quiet_NaN(), 0, 0, 1});
         }},
        {"the parent is placed at an infinite distance", [](const Chain& c) {
             c.parent->SetLocalPosition({std::numeric_limits<float>::infinity(), 1, 5});
         }},
        {"the parent shrinks to nothing", [](const Chain& c) { c.parent->SetLocalScale({0, 0, 0}); }},
        {"the parent is read whole, then moves", [](const Chain& c) {
             c.parent->LocalToWorldMatrix();
             c.parent->SetLocalPosition({-4, 2, 1});
         }},
        {"the grandparent moves", [](const Chain& c) { c.grandparent->SetPosition({-7, 0.5f, 3}); }},
        {"the grandparent turns", [](const Chain& c) { c.grandparent->SetRotation(Quaternion::Euler(0, -40, 5)); }},
        {"the parent changes parents", [](const Chain& c) { c.parent->SetParent(c.other, false); }},
        {"the parent becomes a root", [](const Chain& c) { c.parent->SetParent(nullptr, false); }},
        {"the child changes parents", [](const Chain& c) { c.child->SetParent(c.other, false); }},
        {"the child leaves the origin", [](const Chain& c) { c.child->SetLocalPosition({0, 0, 0.5f}); }},
        // The product gives the child +0 where the parent's own coordinate is -0.
        {"a root parent at a zero height", [](const Chain& c) {
             c.parent->SetParent(nullptr, false);
             c.parent->SetLocalPosition({1, -0.0f, 2});
         }},
        // About 7 x 1e38 is past the float range: the product's columns turn infinite and the
        // child's coordinates NaN, while the parent's position stays finite.
        {"a parent whose columns overflow", [](const Chain& c) {
             c.grandparent->SetLocalScale({8, 8, 8});
             c.grandparent->LocalToWorldMatrix();
             c.parent->SetLocalScale({1e38f, 1e38f, 1e38f});
         }},
    };
    const auto make = [&] { return MakeChain({0.3f, 1, 5}, std::nullopt); };
    const auto same = [](const Vector3& a, const Vector3& b) {
        return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
               std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
               std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
    };
    for (const Change& change : changes) {
        const Chain read = make();
        const Chain whole = make();
        // The parent moved and not read since: the child's read leaves the parent's matrix unbuilt.
        read.parent->SetLocalPosition({0.3f, 1, 4});
        whole.parent->SetLocalPosition({0.3f, 1, 4});
        read.child->Position();
        change.apply(read);
        change.apply(whole);
        const Vector3 position = read.child->Position();
        const Vector3 expected = whole.child->Parent()->LocalToWorldMatrix().MultiplyPoint3x4(whole.child->LocalPosition());
        EXPECT_TRUE(same(position, expected)) << change.name;
        // Moving on, and read whole in the end: the same pose as the chain never read early.
        read.parent->Translate({0.25f, 0, 0});
        whole.parent->Translate({0.25f, 0, 0});
        EXPECT_TRUE(same(read.child->Position(), whole.child->LocalToWorldMatrix().GetPosition())) << change.name;
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read.child->LocalToWorldMatrix()[i]),
                      std::bit_cast<std::uint32_t>(whole.child->LocalToWorldMatrix()[i]))
                << change.name << " element " << i;
    }
}
