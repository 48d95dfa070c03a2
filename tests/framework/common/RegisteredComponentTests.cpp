// The component registry: listed by runtime type and bases up to the registry base, in
// registration order, gone once destroyed.
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "framework/common/RegisteredComponent.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Corvel::RegisteredComponent;
using Corvel::RegisteredComponentController;

namespace RegistryTest {

// Listed up to Shape, never as a bare RegisteredComponent.
struct Shape : RegisteredComponent {
    // Ends the walk up the bases at Shape, so a Circle is listed under Circle and Shape and not
    // under RegisteredComponent. Without it the shapes would join "o1" in the RegisteredComponent
    // list.
    Engine::TypeId RegistryBaseType() const override { return Engine::TypeOf<Shape>(); }
};
struct Circle : Shape {};
struct Square : Shape {};
// Keeps the inherited registry base, so it is listed under RegisteredComponent itself.
struct Other : RegisteredComponent {};

} // namespace RegistryTest

// Each registration names the direct C++ base, giving the chain Circle, Shape,
// RegisteredComponent.
BRIM_COMPONENT(RegistryTest::Shape, "Tests.Registry", .Base<Corvel::RegisteredComponent>())
BRIM_COMPONENT(RegistryTest::Circle, "Tests.Registry", .Base<RegistryTest::Shape>())
BRIM_COMPONENT(RegistryTest::Square, "Tests.Registry", .Base<RegistryTest::Shape>())
BRIM_COMPONENT(RegistryTest::Other, "Tests.Registry", .Base<Corvel::RegisteredComponent>())

using namespace RegistryTest;

namespace {

class RegisteredComponentTest : public BrimTest::EngineTest {
protected:
    template <class T>
    static T* Make(const std::string& name)
    {
        return Engine::GameObject::Create(name)->AddComponent<T>();
    }
    // Reduces a listing to names in the order the controller returns them, so one comparison
    // checks both membership and order.
    template <class T>
    static std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (T* c : RegisteredComponentController::GetAllOfType<T>()) out.push_back(c->Name());
        return out;
    }
};

TEST_F(RegisteredComponentTest, ListsByTypeAndBasesUpToTheRegistryBaseInRegistrationOrder)
{
    Make<Circle>("c1");
    Make<Square>("s1");
    Make<Circle>("c2");
    Make<Other>("o1");
    // The mixed order c1, s1, c2 shows that a base list follows creation order and is not grouped
    // by derived type.
    EXPECT_EQ(Names<Shape>(), (std::vector<std::string>{"c1", "s1", "c2"}));
    EXPECT_EQ(Names<Circle>(), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(Names<Square>(), (std::vector<std::string>{"s1"}));
    EXPECT_EQ(Names<RegisteredComponent>(), (std::vector<std::string>{"o1"})) << "shapes stop at Shape";
    EXPECT_TRUE(RegisteredComponentController::GetAllOfType(Engine::TypeOf<Engine::Transform>()).empty());
}

TEST_F(RegisteredComponentTest, ADestroyedComponentLeavesEveryListAndTheOthersKeepTheirOrder)
{
    Make<Circle>("c1");
    Circle* doomed = Make<Circle>("c2");
    Make<Circle>("c3");
    Engine::Destroy(doomed->GetGameObject());
    // The lists are read after a full frame, so the test does not demand that removal is
    // immediate.
    Engine::Runtime::Step();
    EXPECT_EQ(Names<Circle>(), (std::vector<std::string>{"c1", "c3"}));
    EXPECT_EQ(Names<Shape>(), (std::vector<std::string>{"c1", "c3"}));
    // A later component goes to the end, not into the gap that c2 left.
    Make<Circle>("c4");
    EXPECT_EQ(Names<Circle>(), (std::vector<std::string>{"c1", "c3", "c4"}));
}

TEST_F(RegisteredComponentTest, AComponentIsListedOnlyOnceItWasCreatedInAnActiveObject)
{
    Engine::GameObject* root = Engine::GameObject::Create("Templates");
    root->SetActive(false);
    Engine::GameObject* shell = Engine::GameObject::Create("template");
    // Parenting comes before AddComponent: the shell is created active, and a Circle added to it
    // then would be listed at once.
    shell->GetTransform()->SetParent(root->GetTransform(), false);
    shell->AddComponent<Circle>();
    EXPECT_TRUE(Names<Circle>().empty()) << "a template under an inactive root is not listed";
    // Activating the root is enough to list the Circle below it; the shell's own active flag is
    // not touched.
    root->SetActive(true);
    EXPECT_EQ(Names<Circle>(), (std::vector<std::string>{"template"}));
    root->SetActive(false);
    EXPECT_EQ(Names<Circle>().size(), 1u) << "disabling does not unlist";
}

} // namespace
