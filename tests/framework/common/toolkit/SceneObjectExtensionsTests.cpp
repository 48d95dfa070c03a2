/*
 * Runs the scene helpers on small object trees built by hand and compares the results with numbers
 * that can be worked out on paper. The first test builds one parent and one child and carries them
 * through its sections, so the scales and components set in one section are still there in the
 * next unless they are set again. The second test drives a collider through changes of its
 * rectangle: nothing is fitted until Reset has filled in the references, and after that a change
 * of size or pivot carries over without another call.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "framework/common/SceneObjectExtensions.h"
#include "tests/support/EngineFixture.h"

using namespace Corvel;
using Engine::GameObject;
using Engine::Vector3;

namespace {

class SceneExtensions : public BrimTest::EngineTest {};

// Holds no data, so a lookup can be judged only by which object's component it returns.
struct Probe : Engine::MonoBehaviour {};

// The distance between the two points must stay under 1e-5, which absorbs the rounding of float
// divisions and matrix products.
bool Near(const Vector3& a, const Vector3& b) { return (a - b).Magnitude() < 1e-5f; }

} // namespace

TEST_F(SceneExtensions, SearchOrderScaleCompositionAndDrawing)
{
    GameObject* root = GameObject::Create("A");
    GameObject* child = GameObject::Create("B");
    child->GetTransform()->SetParent(root->GetTransform());
    root->AddComponent<Probe>();
    // The path starts with a slash and runs from the topmost parent down to the object; a null
    // transform gives an empty text.
    EXPECT_EQ(TransformExtension::FullTransformName(child->GetTransform()), "/A/B");
    EXPECT_EQ(TransformExtension::FullTransformName(nullptr), "");

    // Only the parents count, never the object itself; inactive parents are skipped.
    child->AddComponent<Probe>();
    // The child has a Probe of its own by now, so a search that began at the object itself would
    // return that one and fail here.
    EXPECT_EQ(SceneObjectExtension::GetComponentOnlyInParent<Probe>(child), root->GetComponent<Probe>());
    // The root has a Probe but no parent, so nothing is found.
    EXPECT_EQ(SceneObjectExtension::GetComponentOnlyInParent<Probe>(root), nullptr);

    // Added only when the object has none.
    Engine::Handle<Probe> cached;
    Probe* existing = SceneObjectExtension::GetRequiredComponent(root, cached);
    EXPECT_EQ(existing, root->GetComponent<Probe>());
    // A count of 1 shows that the existing component was handed back and no second one was added.
    EXPECT_EQ(root->GetComponents<Probe>().size(), 1u);
    GameObject* bare = GameObject::Create("Bare");
    Engine::Handle<Probe> other;
    EXPECT_NE(SceneObjectExtension::GetRequiredComponent(bare, other), nullptr);
    // The handle passed in now refers to the component that was just added.
    EXPECT_EQ(other.Get(), bare->GetComponent<Probe>());

    // A wanted world scale under a scaled parent; a zero parent scale does not divide by zero.
    root->GetTransform()->SetLocalScale(Vector3(2, 2, 2));
    // The local scale is the wanted scale over the parent's, axis by axis: 1 / 2 = 0.5.
    EngineClassesExtension::SetGlobalScale(child->GetTransform(), Vector3::one);
    EXPECT_TRUE(Near(child->GetTransform()->LocalScale(), Vector3(0.5f, 0.5f, 0.5f)));
    root->GetTransform()->SetLocalScale(Vector3(0, 1, 1));
    // On x both the wanted scale and the parent's are 0, and a plain division would give NaN,
    // which equals nothing. The y axis still divides as usual: 1 / 1 = 1.
    EngineClassesExtension::SetGlobalScale(child->GetTransform(), Vector3(0, 1, 1));
    EXPECT_EQ(child->GetTransform()->LocalScale().x, 0.0f) << "0 over the smallest float, not 0 / 0";
    EXPECT_FLOAT_EQ(child->GetTransform()->LocalScale().y, 1.0f);

    // Filling the parent is for UI rectangles only.
    root->GetTransform()->SetLocalScale(Vector3(3, 3, 3));
    // The root has a plain transform, so the call must leave its scale of 3 as it is.
    EngineClassesExtension::FillParent(root->GetTransform());
    EXPECT_TRUE(Near(root->GetTransform()->LocalScale(), Vector3(3, 3, 3)));
    GameObject* panel = GameObject::CreateWithTransform<Engine::RectTransform>("Panel");
    auto* rect = dynamic_cast<Engine::RectTransform*>(panel->GetTransform());
    // Set to 2 beforehand so that the later check for a scale of one shows that filling the parent
    // also resets the scale.
    rect->SetLocalScale(Vector3(2, 2, 2));
    EngineClassesExtension::FillParent(rect);
    EXPECT_EQ(rect->AnchorMax(), Engine::Vector2(1, 1));
    EXPECT_TRUE(Near(rect->LocalScale(), Vector3::one));

    // Drawing: each part at the given pose plus its offset from the object, with a
    // replacement shader only while drawing.
    root->GetTransform()->SetLocalScale(Vector3::one);
    // The child still has an x scale of 0 from the zero-parent case; left so, it would flatten the
    // drawn matrix and the vector check below would fail.
    child->GetTransform()->SetLocalScale(Vector3::one);
    child->GetTransform()->SetLocalPosition(Vector3(0, 1, 0));
    auto* filter = child->AddComponent<Engine::MeshFilter>();
    filter->meshName = "Crate";
    auto* renderer = child->AddComponent<Engine::MeshRenderer>();
    renderer->sharedMaterial = std::make_shared<Engine::Material>(Engine::Shader::Find("Standard"));
    SceneObjectExtension::replaceShader = Engine::Shader::Find("Outline");
    const auto draws = SceneObjectExtension::Render(root, Vector3(10, 0, 0), Engine::Quaternion::identity, Vector3(2, 2, 2));
    // The replacement is static and would reach later draws. It is cleared before the checks
    // because a failing ASSERT leaves the test at once.
    SceneObjectExtension::replaceShader.reset();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].meshName, "Crate");
    EXPECT_EQ(draws[0].shader->Name(), "Outline");
    EXPECT_EQ(renderer->sharedMaterial->shader->Name(), "Standard") << "the material's shader is put back";
    // The child's offset (0,1,0) is added to the pose (10,0,0) without being scaled, so the origin
    // lands at (10,1,0) and not at (10,2,0). The scale of 2 acts on the mesh only: (1,0,0) becomes
    // (2,0,0).
    EXPECT_TRUE(Near(draws[0].matrix.MultiplyPoint(Vector3::zero), Vector3(10, 1, 0)));
    EXPECT_TRUE(Near(draws[0].matrix.MultiplyVector(Vector3(1, 0, 0)), Vector3(2, 0, 0)));

    // Materials keep a light map on "_Lightmap", else on "_AO".
    Engine::Material ao;
    auto texture = std::make_shared<Engine::Texture2D>();
    EXPECT_FALSE(MaterialExtension::IsAOMaterial(ao));
    ao.SetTexture(MaterialExtension::AO_KEY, nullptr);
    // Having the key is what counts: the texture stored under it is null and the answer is still
    // true.
    EXPECT_TRUE(MaterialExtension::IsAOMaterial(ao));
    MaterialExtension::SetLightmapTexture(ao, texture);
    EXPECT_EQ(MaterialExtension::GetLightmapTexture(ao), texture);
}

TEST_F(SceneExtensions, TheBoxColliderFollowsItsRectangle)
{
    GameObject* go = GameObject::Create("Hit area");
    auto* scaler = go->AddComponent<Box2dColliderScaler>();
    auto* rect = dynamic_cast<Engine::RectTransform*>(go->GetTransform());
    auto* collider = go->GetComponent<Engine::BoxCollider2D>();
    ASSERT_NE(rect, nullptr) << "the companions are added with the scaler";
    ASSERT_NE(collider, nullptr);
    rect->SetSizeDelta({10, 4});
    // The rectangle is already 10 by 4 here, while the collider keeps its size of 1 by 1.
    EXPECT_EQ(collider->Size(), Engine::Vector2(1, 1)) << "no references yet: nothing is fitted";

    scaler->Reset();
    EXPECT_EQ(scaler->rootTransform.Get(), rect);
    EXPECT_EQ(scaler->rootCollider.Get(), collider);
    EXPECT_EQ(collider->Size(), Engine::Vector2(10, 4)) << "the reset fits at once";
    EXPECT_EQ(collider->Offset(), Engine::Vector2(0, 0)) << "centred pivot";

    // A new size, then a pivot at the lower-left corner: the centre moves away from it.
    rect->SetSizeDelta({6, 8});
    EXPECT_EQ(collider->Size(), Engine::Vector2(6, 8));
    rect->SetPivot({0, 0});
    // The offset is the way from the pivot to the centre: (0.5 - 0) * 6 = 3 and (0.5 - 0) * 8 = 4.
    EXPECT_EQ(collider->Offset(), Engine::Vector2(3, 4));

    // A reference set elsewhere is kept by the reset.
    GameObject* other = GameObject::Create("Other");
    auto* otherCollider = other->AddComponent<Engine::BoxCollider2D>();
    scaler->rootCollider = otherCollider;
    // Reset fills only empty references, then fits whatever they point to. The collider of another
    // object therefore takes the 6 by 8 size of this rectangle.
    scaler->Reset();
    EXPECT_EQ(scaler->rootCollider.Get(), otherCollider);
    EXPECT_EQ(otherCollider->Size(), Engine::Vector2(6, 8));
}
