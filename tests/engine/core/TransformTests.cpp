#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class Transforms : public BrimTest::EngineTest {
protected:
    Transform* Make(const char* name, Transform* parent = nullptr)
    {
        GameObject* go = GameObject::Create(name);
        if (parent) go->GetTransform()->SetParent(parent, false);
        return go->GetTransform();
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

    ExpectNear(child->Position(), {12, 0, 0});
    ExpectNear(child->Forward(), {1, 0, 0});
    ExpectNear(child->LossyScale(), {2, 2, 2});
    ExpectNear(parent->InverseTransformPoint(child->Position()), {0, 0, 1});

    // Moving the parent moves the cached world pose of the child.
    parent->SetPosition({0, 5, 0});
    ExpectNear(child->Position(), {2, 5, 0});

    // Setting the child's world position writes the matching local one.
    child->SetPosition({0, 5, 4});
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
    ExpectNear(a->LocalPosition(), {2, 2, -3});

    Transform* b = Make("b");
    b->SetPosition({1, 2, 3});
    b->SetParent(parent, false);
    ExpectNear(b->LocalPosition(), {1, 2, 3});
    ExpectNear(b->Position(), {2, 2, -3});

    b->SetParent(nullptr, true);
    ExpectNear(b->Position(), {2, 2, -3});
    EXPECT_EQ(b->GetGameObject()->GetScene()->Roots().back(), b);
}

TEST_F(Transforms, SiblingOrderAndPathLookups)
{
    Transform* root = Make("root");
    Transform* a = Make("a", root);
    Transform* b = Make("b", root);
    Transform* c = Make("c", root);
    Make("leaf", b);
    c->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), c);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    b->SetSiblingIndex(0);
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(root->Find("b/leaf")->GetGameObject()->Name(), "leaf");
    EXPECT_EQ(root->Find("b/none"), nullptr);
    EXPECT_EQ(GameObject::Find("root/b/leaf"), root->Find("b/leaf")->GetGameObject());
    EXPECT_EQ(root->Find("b/leaf")->HierarchyPath(), "root/b/leaf");
}

TEST_F(Transforms, RefusesACycle)
{
    Transform* a = Make("a");
    Transform* b = Make("b", a);
    LogCapture capture;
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
