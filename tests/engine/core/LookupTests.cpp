// Look-ups by type: GetComponent and its relatives, FindObjectsOfType. They answer from
// the class tables (never comparing type names), so these tests hold them to what a
// type test of each object answers: interfaces on either side of the component base,
// classes reached through a base, order across scenes and hierarchies, and objects that
// come and go.
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineFixture.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

struct IHittable {
    virtual ~IHittable() = default;
    virtual int Hits() const = 0;
};
struct ISaved {
    virtual ~ISaved() = default;
    int saves = 0;
};

struct Plain : MonoBehaviour {};
// The interface ahead of the component base: its part lies before the Component part.
struct Target : IHittable, ISaved, MonoBehaviour {
    int hits = 1;
    int Hits() const override { return hits; }
};
struct HeavyTarget final : Target {
    HeavyTarget() { hits = 5; }
};
// The interface after the base.
struct Crate : MonoBehaviour, IHittable {
    int Hits() const override { return 2; }
};

class Lookups : public BrimTest::EngineTest {};

template <class T>
T* ByDynamicCast(GameObject* go)
{
    for (const auto& c : go->Components())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

std::vector<std::string> Names(const std::vector<Component*>& found)
{
    std::vector<std::string> out;
    for (Component* c : found) out.push_back(c->GetGameObject()->Name());
    return out;
}

template <class T>
std::vector<std::string> FoundNames(bool includeInactive = false)
{
    std::vector<Component*> found;
    for (T* t : FindObjectsOfType<T>(includeInactive)) found.push_back(dynamic_cast<Component*>(t));
    return Names(found);
}

} // namespace

TEST_F(Lookups, GetComponentAnswersAsATypeTestDoes)
{
    GameObject* go = GameObject::Create("mixed");
    go->AddComponent<Plain>();
    auto* crate = go->AddComponent<Crate>();
    auto* heavy = go->AddComponent<HeavyTarget>();
    auto* target = go->AddComponent<Target>();

    // Asked twice: the first answer teaches the table, the second comes from it.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(go->GetComponent<IHittable>(), ByDynamicCast<IHittable>(go));
        EXPECT_EQ(go->GetComponent<IHittable>()->Hits(), 2);
        EXPECT_EQ(go->GetComponent<Target>(), static_cast<Target*>(heavy));
        EXPECT_EQ(go->GetComponent<HeavyTarget>(), heavy);
        EXPECT_EQ(go->GetComponent<ISaved>(), static_cast<ISaved*>(heavy));
        EXPECT_EQ(go->GetComponent<MonoBehaviour>(), ByDynamicCast<MonoBehaviour>(go));
        EXPECT_EQ(go->GetComponent<Transform>(), go->GetTransform());
        EXPECT_EQ(go->GetComponents<IHittable>(),
                  (std::vector<IHittable*>{crate, static_cast<Target*>(heavy), target}));
        EXPECT_EQ(go->GetComponents<ISaved>(), (std::vector<ISaved*>{heavy, target}));
    }
    // Writing through the interface reaches the object itself.
    go->GetComponent<ISaved>()->saves = 3;
    EXPECT_EQ(heavy->saves, 3);

    GameObject* child = GameObject::Create("child");
    child->GetTransform()->SetParent(go->GetTransform());
    child->AddComponent<Target>();
    EXPECT_EQ(child->GetComponentInParent<Crate>(), crate);
    EXPECT_EQ(go->GetComponentsInChildren<Target>().size(), 3u);
    EXPECT_EQ(crate->GetComponent<HeavyTarget>(), heavy);

    // A copy's components are found like the originals'.
    GameObject* copy = Instantiate(go);
    EXPECT_NE(copy->GetComponent<HeavyTarget>(), nullptr);
    EXPECT_EQ(copy->GetComponent<IHittable>(), ByDynamicCast<IHittable>(copy));
    EXPECT_EQ(Instantiate(crate)->GetComponent<Crate>()->Hits(), 2);
}

TEST_F(Lookups, FindObjectsOfTypeKeepsSceneAndHierarchyOrder)
{
    // Built out of order: later roots and children made first, components added late.
    GameObject* b = GameObject::Create("b");
    GameObject* a = GameObject::Create("a");
    GameObject* a2 = GameObject::Create("a2");
    GameObject* a1 = GameObject::Create("a1");
    a1->GetTransform()->SetParent(a->GetTransform());
    a2->GetTransform()->SetParent(a->GetTransform());
    a->GetTransform()->SetAsFirstSibling();
    Scene* other = SceneManager::CreateScene("Other");
    GameObject* elsewhere = GameObject::Create("elsewhere", other);
    elsewhere->AddComponent<Crate>();
    a2->AddComponent<Target>();
    b->AddComponent<Target>();
    a->AddComponent<Crate>();
    a1->AddComponent<Target>();
    a->AddComponent<HeavyTarget>();
    a1->AddComponent<Crate>();

    // What a walk of every live object in order finds.
    std::vector<Component*> walked;
    for (GameObject* go : GameObject::AllLive())
        for (const auto& c : go->Components())
            if (dynamic_cast<IHittable*>(c.get())) walked.push_back(c.get());
    std::vector<Component*> found;
    for (IHittable* h : FindObjectsOfType<IHittable>()) found.push_back(dynamic_cast<Component*>(h));
    EXPECT_EQ(found, walked);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"a", "a", "a1", "a1", "a2", "b", "elsewhere"}));
    EXPECT_EQ(FoundNames<Target>(), (std::vector<std::string>{"a", "a1", "a2", "b"}));
    EXPECT_EQ(dynamic_cast<Component*>(FindObjectOfType<Target>()), a->GetComponent<HeavyTarget>());

    // Moving objects changes the order; a destroyed one leaves at once.
    b->GetTransform()->SetAsFirstSibling();
    a1->GetTransform()->SetAsLastSibling();
    EXPECT_EQ(FoundNames<Target>(), (std::vector<std::string>{"b", "a", "a2", "a1"}));
    DestroyImmediate(a2);
    EXPECT_EQ(FoundNames<Target>(), (std::vector<std::string>{"b", "a", "a1"}));
    DestroyImmediate(a1->GetComponent<Target>());
    EXPECT_EQ(FoundNames<Target>(), (std::vector<std::string>{"b", "a"}));
    SceneManager::UnloadScene(other);
    EXPECT_EQ(FoundNames<Crate>(), (std::vector<std::string>{"a", "a1"}));
}

TEST_F(Lookups, FindObjectsOfTypeSkipsInactiveDisabledAndTemplates)
{
    GameObject* on = GameObject::Create("on");
    on->AddComponent<Target>();
    GameObject* off = GameObject::Create("off");
    off->AddComponent<Target>();
    off->SetActive(false);
    GameObject* disabled = GameObject::Create("disabled");
    disabled->AddComponent<Target>()->SetEnabled(false);
    GameObject* underOff = GameObject::Create("underOff");
    underOff->GetTransform()->SetParent(off->GetTransform());
    underOff->AddComponent<Target>();
    // A template in the hidden asset scene is never found.
    GameObject* prefab = GameObject::Create("prefab", SceneManager::AssetScene());
    prefab->AddComponent<Target>();

    EXPECT_EQ(FoundNames<Target>(), std::vector<std::string>{"on"});
    EXPECT_EQ(FoundNames<Target>(true), (std::vector<std::string>{"on", "off", "underOff", "disabled"}));
    EXPECT_TRUE(FindObjectsOfType<Plain>(true).empty());
    EXPECT_EQ(FindObjectOfType<Plain>(), nullptr);

    off->SetActive(true);
    disabled->GetComponent<Target>()->SetEnabled(true);
    EXPECT_EQ(FoundNames<Target>(), (std::vector<std::string>{"on", "off", "underOff", "disabled"}));
}

TEST_F(Lookups, ChildLookupsGoDepthFirstAndRefillTheCallersList)
{
    // root(a) -> off(b, inactive) -> underOff(c); root -> side(d, e); root -> last -> deep(f)
    auto make = [](const char* name, GameObject* parent) {
        GameObject* go = GameObject::Create(name);
        if (parent) go->GetTransform()->SetParent(parent->GetTransform(), false);
        return go;
    };
    GameObject* root = make("root", nullptr);
    GameObject* off = make("off", root);
    GameObject* underOff = make("underOff", off);
    GameObject* side = make("side", root);
    GameObject* last = make("last", root);
    GameObject* deep = make("deep", last);
    Target* a = root->AddComponent<Target>();
    Target* b = off->AddComponent<Target>();
    Target* c = underOff->AddComponent<Target>();
    Target* d = side->AddComponent<Target>();
    Target* e = side->AddComponent<HeavyTarget>();
    Target* f = deep->AddComponent<Target>();
    off->SetActive(false);

    const std::vector<Target*> everything{a, b, c, d, e, f};
    const std::vector<Target*> active{a, d, e, f};
    EXPECT_EQ(root->GetComponentsInChildren<Target>(true), everything);
    EXPECT_EQ(root->GetComponentsInChildren<Target>(), active);

    // The caller's list is emptied first: nothing of an earlier look-up stays in it.
    std::vector<Target*> kept{f, f, f, f, f, f, f, f};
    root->GetComponentsInChildren(kept, true);
    EXPECT_EQ(kept, everything);
    root->GetComponentsInChildren(kept);
    EXPECT_EQ(kept, active);
    off->GetComponentsInChildren(kept);
    EXPECT_TRUE(kept.empty()) << "an inactive object's tree, not asked for";

    // The first one is the first of the depth-first walk: a child's child before a later child.
    EXPECT_EQ(root->GetComponentInChildren<Target>(), a);
    EXPECT_EQ(last->GetComponentInChildren<Target>(), f);
    EXPECT_EQ(off->GetComponentInChildren<Target>(), nullptr);
    EXPECT_EQ(off->GetComponentInChildren<Target>(true), b);
    EXPECT_EQ(side->GetComponentInChildren<HeavyTarget>(), e);
    Destroy(a);
    Runtime::Step();
    EXPECT_EQ(root->GetComponentInChildren<Target>(true), b) << "a destroyed component is not found";

    // Once the list has grown, a look-up allocates nothing.
    root->GetComponentsInChildren(kept, true);
    const long before = AllocationCount();
    for (int i = 0; i < 10; ++i) {
        root->GetComponentsInChildren(kept, true);
        EXPECT_EQ(root->GetComponentInChildren<HeavyTarget>(true), e);
    }
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(kept, (std::vector<Target*>{b, c, d, e, f}));
}
