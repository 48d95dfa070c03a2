/*
 * Tests what Instantiate carries over to a copy: the listed fields, the child tree, the pose and
 * the active state. Weapon serves as the probe, with fields inside and outside its BRIM_FIELDS
 * list and counters that show when its callbacks ran. Each test builds an original, copies it and
 * compares the two.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "tests/support/EngineFixture.h"

#include <vector>

using namespace Engine;

namespace {

struct Weapon : MonoBehaviour {
    int damage = 1;
    std::vector<float> multipliers;
    Handle<Transform> muzzle;
    Handle<GameObject> outside;
    int awakeCount = 0;
    int enableCount = 0;
    int notListed = 0;
    void Awake() override { ++awakeCount; }
    void OnEnable() override { ++enableCount; }
    // The counters and notListed are left out, so a copy starts them from their initialisers
    // whatever the original holds.
    BRIM_FIELDS(damage, multipliers, muzzle, outside)
};

class Instantiating : public BrimTest::EngineTest {};

} // namespace

TEST_F(Instantiating, CopiesListedFieldsAndChildrenAndWakesInsideTheCall)
{
    GameObject* other = GameObject::Create("outside");
    GameObject* original = GameObject::Create("gun");
    GameObject* tip = GameObject::Create("tip");
    tip->GetTransform()->SetParent(original->GetTransform(), false);
    tip->GetTransform()->SetLocalPosition({0, 0, 2});
    auto* w = original->AddComponent<Weapon>();
    w->damage = 7;
    w->multipliers = {1.5f, 2.0f};
    // One handle points into the copied tree and the other out of it, since the copy must treat
    // them differently.
    w->muzzle = tip->GetTransform();
    w->outside = other;
    w->notListed = 99;

    GameObject* copy = Instantiate(original, Vector3(10, 0, 0), Quaternion::identity);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name(), "gun(Clone)");
    auto* cw = copy->GetComponent<Weapon>();
    ASSERT_NE(cw, nullptr);
    EXPECT_EQ(cw->awakeCount, 1);
    EXPECT_EQ(cw->enableCount, 1);
    EXPECT_EQ(cw->damage, 7);
    EXPECT_EQ(cw->multipliers, (std::vector<float>{1.5f, 2.0f}));
    EXPECT_EQ(cw->notListed, 0) << "only listed fields are copied";
    ASSERT_EQ(copy->GetTransform()->ChildCount(), 1);
    Transform* copiedTip = copy->GetTransform()->GetChild(0);
    EXPECT_EQ(cw->muzzle.Get(), copiedTip) << "references inside the tree point to the copies";
    EXPECT_EQ(cw->outside.Get(), other) << "references outside the tree stay";
    // The tip keeps its local (0, 0, 2) under a root placed at (10, 0, 0).
    EXPECT_EQ(copiedTip->Position(), Vector3(10, 0, 2));
}

TEST_F(Instantiating, UnderAParentKeepsTheLocalPoseAndAnInactiveTemplateStaysAsleep)
{
    GameObject* parent = GameObject::Create("parent");
    parent->GetTransform()->SetPosition({5, 0, 0});
    GameObject* original = GameObject::Create("t");
    original->GetTransform()->SetLocalPosition({1, 0, 0});
    original->AddComponent<Weapon>();
    // Weapon already woke on the active original, so a 0 in the copy's awakeCount shows both that
    // the counter was not copied and that Awake has not run.
    original->SetActive(false);

    GameObject* copy = Instantiate(original, parent->GetTransform());
    EXPECT_EQ(copy->GetTransform()->Parent(), parent->GetTransform());
    // The local (1, 0, 0) is kept and now counts from the parent at (5, 0, 0), giving 6.
    EXPECT_EQ(copy->GetTransform()->Position(), Vector3(6, 0, 0));
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(copy->GetComponent<Weapon>()->awakeCount, 0);
    copy->SetActive(true);
    EXPECT_EQ(copy->GetComponent<Weapon>()->awakeCount, 1);
}

TEST_F(Instantiating, ACopyOfAComponentReturnsTheMatchingComponent)
{
    GameObject* original = GameObject::Create("t");
    auto* w = original->AddComponent<Weapon>();
    w->damage = 3;
    Weapon* copy = Instantiate(w);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, w);
    EXPECT_EQ(copy->damage, 3);
}
