// The feedback templates of the default content kit, as the game loads them: the floating
// messages, the in-game screen (edge arrows and the hit flash), the health bars and the
// loot items. Each loads without errors with its references pointing inside itself, and a
// live copy does what the feedback code expects of it.
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/feedback/IndicatorsController.h"
#include "game/level/feedback/MessageService.h"
#include "game/level/feedback/ScreenBlinker.h"
#include "game/level/loot/LootItem.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/CharacterDamagedInfo.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/SceneObjectPool.h"
#include "tests/support/EngineFixture.h"
#include "ui/widgets/BulletBar.h"
#include "ui/widgets/HealthBar.h"
#include "ui/widgets/HealthBarHandler.h"
#include "ui/widgets/Indicator.h"
#include "ui/widgets/IngameMessage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;
using Brimrock::Character::HeroesGroupService;
using Brimrock::Character::ICharacterManager;
using Brimrock::Level::IndicatorsController;
using Brimrock::Level::LootItem;
using Brimrock::Level::MessageService;
using Brimrock::Level::ScreenBlinker;
using Brimrock::Services::SceneObjectPool;
using Brimrock::Services::ServicesHub;
using Brimrock::Ui::HealthBar;
using Brimrock::Ui::Indicator;
using Brimrock::Ui::IngameMessage;

namespace {

// Both the wiring table and MakeScreen load by this path, so the template that is checked and the
// one that is copied stay the same.
constexpr const char* kScreenPath = "Prefabs/Ui/Ui_IngameScreen";
// 1/64 is exact in binary, so repeated steps add up without rounding drift, and dividing a
// duration by it is the same as multiplying by 64.
constexpr double kFrame = 1.0 / 64.0;

// Being a component lets it be attached with AddComponent, and being an ICharacterManager lets the
// same pointer go to the squad, the damage events and the health bar.
class FakeHero final : public MonoBehaviour, public ICharacterManager {
public:
    GameObject* Root() const override { return GetGameObject(); }
    bool IsHero() const override { return true; }
};

// The default content kit (the fixture's own content folder) with the game's singletons
// reset around each test.
class ContentTemplates : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the reset here and goes down after it in TearDown, so
        // both resets run while the engine fixture is in place.
        BrimTest::EngineTest::SetUp();
        Reset();
    }
    void TearDown() override
    {
        Reset();
        BrimTest::EngineTest::TearDown();
    }
    // The pool, the hub and the data hub are reached through static calls and outlive a single
    // test. Without this, a pooled copy or a listening service from one test could show up in the
    // counts of the next.
    static void Reset()
    {
        SceneObjectPool::ClearAll();
        ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
    }

    static ServicesHub& Hub() { return ServicesHub::Instance(); }
    // Steps the runtime by a fixed time, so 64 frames make one second and the results don't depend
    // on the speed of the machine.
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Runtime::Step(kFrame);
    }

    // A live copy of the in-game screen, as the game scene holds it.
    static GameObject* MakeScreen()
    {
        // Load gives the template itself; the tests work on an instance so that what they change
        // stays out of the template. A failed load comes back as null, which the callers assert
        // on.
        const GameObject* screen = Resources::Load<GameObject>(kScreenPath);
        if (!screen) return nullptr;
        return Instantiate(screen);
    }
};

// Whether `part` is `root` or hangs below it.
bool IsInside(const Component* part, const GameObject* root)
{
    // Null on either side counts as outside, so an unwired reference fails a check just as one
    // that points elsewhere does.
    if (!part || !root) return false;
    // The walk starts at the part's own transform, so a component on the root object itself counts
    // as inside. It ends with the topmost object, whose parent is null.
    for (const Transform* t = part->GetTransform(); t; t = t->Parent())
        if (t == root->GetTransform()) return true;
    return false;
}

// A null root gives null, so a caller needs to check only the result. The true argument makes the
// search take in inactive objects as well.
template <class T>
T* Find(GameObject* root)
{
    return root ? root->GetComponentInChildren<T>(true) : nullptr;
}

// The templates differ in their main component and in how many references matter, so each row
// brings its own function and one loop can check them all.
struct TemplateCase {
    const char* path;
    // The component the game takes from the template, and the references it reads from
    // it; a null entry stands for a missing component or an unwired reference.
    std::function<std::vector<const Component*>(GameObject*)> wiring;
};

std::vector<const Component*> MessageWiring(GameObject* root)
{
    const auto* message = root->GetComponent<IngameMessage>();
    // A missing component gives one null entry, which the loop reports as reference 0, and the
    // label is never read through a null pointer. Otherwise entry 0 is the component and entry 1
    // its label.
    if (!message) return {nullptr};
    return {message, message->label.Get()};
}

} // namespace

TEST_F(ContentTemplates, EachTemplateLoadsQuietlyWithItsReferencesInsideItself)
{
    const std::vector<TemplateCase> cases = {
        {"Prefabs/Messages/Message_Damage", MessageWiring},
        {"Prefabs/Messages/Message_Critical", MessageWiring},
        {"Prefabs/Messages/Message_Heal", MessageWiring},
        {"Prefabs/Messages/Message_LevelUp", MessageWiring},
        {kScreenPath,
         [](GameObject* root) -> std::vector<const Component*> {
             auto* controller = Find<IndicatorsController>(root);
             auto* blinker = Find<ScreenBlinker>(root);
             // The list below reads through both pointers, so if either is missing a single null
             // entry stands for the whole screen.
             if (!controller || !blinker) return {nullptr};
             // The cast is needed to reach imageRoot. If the template is unset or of another type,
             // arrow is null and both entry 1 and entry 3 are reported.
             const auto* arrow = dynamic_cast<const Indicator*>(controller->indicatorTemplate.Get());
             // The order gives the numbers seen in a failure: 0 the controller, 1 the arrow
             // template, 2 the arrows' root, 3 the arrow's image root, 4 the image on the
             // blinker's own object.
             return {controller, arrow, controller->indicatorsRoot.Get(), arrow ? arrow->imageRoot.Get() : nullptr,
                     blinker->GetGameObject()->GetComponent<Image>()};
         }},
        {"Prefabs/Common/HeroHealthBar",
         [](GameObject* root) -> std::vector<const Component*> {
             auto* bar = root->GetComponent<HealthBar>();
             if (!bar) return {nullptr};
             return {bar, bar->root.Get(), bar->bulletBarRoot.Get()};
         }},
        {"Prefabs/Common/EnemyHealthBar",
         [](GameObject* root) -> std::vector<const Component*> {
             auto* bar = root->GetComponent<HealthBar>();
             if (!bar) return {nullptr};
             // The enemy's bar is held only to its visible part; bulletBarRoot is required of the
             // hero's bar alone.
             return {bar, bar->root.Get()};
         }},
        {"Prefabs/Common/Common_BulletBar",
         [](GameObject* root) -> std::vector<const Component*> { return {root->GetComponent<Brimrock::Ui::BulletBar>()}; }},
        {"Prefabs/Loots/Loots_Coin",
         [](GameObject* root) -> std::vector<const Component*> { return {root->GetComponent<LootItem>()}; }},
        {"Prefabs/Loots/Loots_Potion",
         [](GameObject* root) -> std::vector<const Component*> { return {root->GetComponent<LootItem>()}; }},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.path);
        // The capture is made before the load, so it sees the errors the load logs, and anew for
        // each row, so one template's errors aren't counted against the next.
        LogCapture capture;
        GameObject* root = Resources::Load<GameObject>(c.path);
        // The wiring functions read through root without a check, so a failed load has to end the
        // test here, which also leaves the later rows unchecked.
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(capture.Count(LogType::Error), 0);
        const std::vector<const Component*> wired = c.wiring(root);
        for (std::size_t i = 0; i < wired.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "reference " << i);
            EXPECT_NE(wired[i], nullptr);
            // A null entry has already failed on the line above. Letting it pass here keeps one
            // missing reference from being reported twice.
            EXPECT_TRUE(wired[i] == nullptr || IsInside(wired[i], root)) << "it points outside the template";
        }
    }
}

// The hero's bullet bar hangs below the part that the bar shows and hides, so hiding the
// bar hides the clips too; a coin counts for coins only, a crystal also as picked-up loot.
TEST_F(ContentTemplates, TheBulletAnchorIsInsideTheVisiblePartAndOnlyTheCrystalIsAnItem)
{
    auto* heroBar = Resources::Load<HealthBar>("Prefabs/Common/HeroHealthBar");
    ASSERT_NE(heroBar, nullptr);
    ASSERT_NE(heroBar->root.Get(), nullptr);
    // The check is against the part named by root, not the whole template. An anchor beside that
    // part would still be inside the template and pass the wiring test, but it would stay visible
    // when the bar is hidden.
    EXPECT_TRUE(IsInside(heroBar->bulletBarRoot.Get(), heroBar->root->GetGameObject()));

    struct LootCase {
        const char* path;
        bool pickUpAsItem;
    };
    // The crystal of the comment above is the template at the Loots_Potion path, the row that
    // expects true.
    for (const LootCase& c : {LootCase{"Prefabs/Loots/Loots_Coin", false}, LootCase{"Prefabs/Loots/Loots_Potion", true}}) {
        SCOPED_TRACE(c.path);
        auto* item = Resources::Load<LootItem>(c.path);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->pickUpAsItem, c.pickUpAsItem);
        // Radius and speed are only required to be positive, so the content can be tuned without
        // touching this test.
        EXPECT_GT(item->radius, 0.0f);
        EXPECT_GT(item->speed, 0.0f);
    }
}

// The handler's texts carry their own signs, so the templates show them as they come.
TEST_F(ContentTemplates, EveryMessageTypeOfTheTableShowsItsTextOnAFadingLabel)
{
    struct Case {
        const char* type;
        const char* text;
    };
    const Case cases[] = {{"Damage", "-12"}, {"Critical", "-30!"}, {"Heal", "+5"}, {"LevelUp", "LEVEL UP"}};
    GameObject* cameraObject = GameObject::Create("Main Camera");
    cameraObject->SetTag("MainCamera");
    cameraObject->AddComponent<Camera>();
    auto events = Hub().EventsService();
    // Called for its effect: the service starts listening for message requests when it is built,
    // and the hub keeps it although the result is dropped. Without this line the requests below
    // would go unheard.
    Hub().MessageService();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LogCapture capture;
        // Each type gets a root of its own, so a child count of 1 and child 0 mean this row's
        // message even if an earlier one is still showing.
        Transform* root = GameObject::Create(std::string("Root ") + c.type)->GetTransform();
        events->MessageEvents().AskForMessage(root, c.type, c.text, 0.35f, std::nullopt);
        EXPECT_EQ(capture.Count(LogType::Warning), 0);
        ASSERT_EQ(root->ChildCount(), 1);
        auto* message = root->GetChild(0)->GetGameObject()->GetComponent<IngameMessage>();
        ASSERT_NE(message, nullptr);
        Text* label = message->Label();
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(IsInside(label, message->GetGameObject())) << "the copy's own label, not the template's";
        EXPECT_EQ(label->text, c.text);
        // No frame has run since the request, so the fade in has not begun and the label must
        // start fully transparent.
        EXPECT_FLOAT_EQ(label->color.a, 0.0f);
        // The cast drops a part frame, and the extra step makes up for it: a fade of 0.3 s would
        // be 19.2 frames, cut to 19, so 20 are run.
        Frames(static_cast<int>(MessageService::FadeDuration / kFrame) + 1);
        EXPECT_FLOAT_EQ(label->color.a, 1.0f);
    }
}

// A 1080 x 1920 screen (canvas units = pixels at the screen's reference size) seen by an
// orthographic camera at the origin looking along +Z, 5 units half high: world (x, y, z)
// lands on pixel (540 + 192 x, 960 + 192 y).
TEST_F(ContentTemplates, TheScreensArrowsAreMadeUnderItsRootAndPlacedOnTheEdge)
{
    Screen::SetResolution(1080, 1920);
    auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    camera->GetGameObject()->SetTag("MainCamera");
    camera->orthographic = true;
    // Ten units of height over 1920 pixels give the 192 pixels per unit. The width then spans 1080
    // / 192 = 5.625 units, so a target is off screen once its x is beyond about 2.8 either way.
    camera->orthographicSize = 5.0f;
    GameObject* screen = MakeScreen();
    ASSERT_NE(screen, nullptr);
    Frames(1);
    auto* controller = Find<IndicatorsController>(screen);
    ASSERT_NE(controller, nullptr);
    Transform* arrowsRoot = controller->indicatorsRoot.Get();
    ASSERT_TRUE(IsInside(arrowsRoot, screen)) << "the live screen's own root";
    // The root may already hold children, so the later counts are taken relative to this number.
    const int childrenBefore = arrowsRoot->ChildCount();
    // Nothing registered: no arrow shows anywhere on the screen, the template's included.
    for (const Indicator* idle : screen->GetComponentsInChildren<Indicator>(true)) {
        ASSERT_NE(idle->imageRoot.Get(), nullptr);
        // ActiveInHierarchy also covers an image whose own flag is on but which is hidden by an
        // inactive object above it.
        EXPECT_FALSE(idle->imageRoot->GetGameObject()->ActiveInHierarchy()) << idle->GetGameObject()->Name();
    }

    Transform* offScreen = GameObject::Create("Off screen")->GetTransform();
    // x = 10 lands on pixel 540 + 1920 = 2460, far beyond the right edge at 1080, and y = 0 on
    // 960, the mid height.
    offScreen->SetPosition({10, 0, 5}); // straight right of the centre
    Transform* onScreen = GameObject::Create("On screen")->GetTransform();
    // Lands on pixel (732, 1152), well inside the screen.
    onScreen->SetPosition({1, 1, 5});
    auto indicators = Hub().IndicatorService();
    indicators->AddTarget(offScreen);
    indicators->AddTarget(onScreen);
    Frames(1);

    ASSERT_EQ(controller->IndicatorCount(), 2u);
    // The target on the screen gets an arrow too; that arrow is made and kept, but hidden.
    EXPECT_EQ(arrowsRoot->ChildCount(), childrenBefore + 2);
    auto* right = dynamic_cast<Indicator*>(controller->IndicatorOf(offScreen));
    auto* hidden = dynamic_cast<Indicator*>(controller->IndicatorOf(onScreen));
    ASSERT_NE(right, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(right->GetTransform()->Parent(), arrowsRoot);
    ASSERT_NE(right->imageRoot.Get(), nullptr);
    EXPECT_TRUE(IsInside(right->imageRoot.Get(), right->GetGameObject())) << "each arrow shows its own image";
    EXPECT_TRUE(right->imageRoot->GetGameObject()->ActiveInHierarchy());
    // ActiveSelf shows that this arrow's image root is itself switched off. For the visible arrow,
    // ActiveInHierarchy is used instead, as every object above it must be on too.
    EXPECT_FALSE(hidden->imageRoot->GetGameObject()->ActiveSelf());

    const Rect canvas = screen->GetComponent<Canvas>()->GetRectTransform()->GetRect();
    ASSERT_NEAR(canvas.width, 1080.0f, 1e-3f);
    ASSERT_NEAR(canvas.height, 1920.0f, 1e-3f);
    const Rect image = right->ImageRoot()->GetRect();
    auto* rect = dynamic_cast<RectTransform*>(right->GetTransform());
    ASSERT_NE(rect, nullptr);
    // The arrow's centre stays half an image width inside the edge, so that the whole image is
    // visible. An image 100 wide would sit at x = 1080 - 50 = 1030, y = 960.
    EXPECT_NEAR(rect->AnchoredPosition().x, canvas.width - 0.5f * image.width, 1e-2f);
    EXPECT_NEAR(rect->AnchoredPosition().y, canvas.height * 0.5f, 1e-2f);
    // A turn of -90 degrees about Z carries the up direction to the right, towards the target.
    // Comparing by angle avoids a false failure when the same rotation is stored with opposite
    // signs.
    EXPECT_LT(Quaternion::Angle(right->GetTransform()->Rotation(), Quaternion::Euler(0, 0, -90)), 0.01f);
    // Anchored positions are measured from the canvas's lower-left corner: the arrow sits
    // inside the right edge at mid height.
    auto* canvasRect = screen->GetComponent<Canvas>()->GetRectTransform();
    // This checks where the arrow really is, not just the anchored value, which would mean another
    // place under other anchors. Subtracting canvas.x moves the origin from the pivot to the
    // corner: with a centred pivot canvas.x is -540, so a local x of 490 becomes 1030.
    const Vector3 local = canvasRect->InverseTransformPoint(rect->Position());
    EXPECT_NEAR(local.x - canvas.x, canvas.width - 0.5f * image.width, 1e-2f);
    EXPECT_NEAR(local.y - canvas.y, canvas.height * 0.5f, 1e-2f);

    indicators->RemoveTarget(offScreen);
    // The arrow is looked for again only after a frame, and the count then drops by one: the arrow
    // of the removed target has left the root while the other stays.
    Frames(1);
    EXPECT_EQ(controller->IndicatorOf(offScreen), nullptr);
    EXPECT_EQ(arrowsRoot->ChildCount(), childrenBefore + 1);
}

TEST_F(ContentTemplates, TheScreensFlashCoversTheScreenAndFollowsTheSquadsFirstHero)
{
    Screen::SetResolution(1080, 1920);
    // The cast gives null if the hub holds another implementation; AddHero is called through the
    // concrete type.
    auto squad = std::dynamic_pointer_cast<HeroesGroupService>(Hub().HeroesGroupService());
    ASSERT_NE(squad, nullptr);
    auto* first = GameObject::Create("Hero 1")->AddComponent<FakeHero>();
    auto* second = GameObject::Create("Hero 2")->AddComponent<FakeHero>();
    // The order matters, since the blinker is expected to follow the hero added first. Both are in
    // the squad before the screen exists.
    squad->AddHero(first);
    squad->AddHero(second);
    GameObject* screen = MakeScreen();
    ASSERT_NE(screen, nullptr);
    Frames(1);

    auto* blinker = Find<ScreenBlinker>(screen);
    ASSERT_NE(blinker, nullptr);
    EXPECT_EQ(blinker->HeroManager(), first);
    auto* image = blinker->GetGameObject()->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->raycastTarget) << "the flash must not swallow touches";
    // The image spans the whole canvas, so any alpha left at rest would tint the entire game view.
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    const Rect canvas = screen->GetComponent<Canvas>()->GetRectTransform()->GetRect();
    auto* flashRect = dynamic_cast<RectTransform*>(image->GetTransform());
    ASSERT_NE(flashRect, nullptr);
    const Rect flash = flashRect->GetRect();
    EXPECT_NEAR(flash.width, canvas.width, 1e-3f);
    EXPECT_NEAR(flash.height, canvas.height, 1e-3f);

    // The hit goes out as a damage event instead of a call on the blinker, so the test also proves
    // that the blinker listens. Only the target differs between the two calls.
    auto hit = [](ICharacterManager* target) {
        ServicesHub::Instance().EventsService()->CharacterEvents().DamageCharacter(
            std::make_shared<Brimrock::Services::Events::CharacterDamagedInfo>(
                nullptr, target, 10, false, Vector3::zero, nullptr, nullptr,
                Brimrock::Services::Events::DamageType::None, false));
    };
    // The second hero is hit first, while no flash is running; after a hit on the first hero,
    // IsBlinking could no longer show that this one was ignored.
    hit(second);
    EXPECT_FALSE(blinker->IsBlinking());
    hit(first);
    EXPECT_TRUE(blinker->IsBlinking());
    // The flash builds up over time, so a few frames, about 0.05 s, pass before its alpha is read.
    Frames(3);
    EXPECT_GT(image->color.a, 0.0f);
}

TEST_F(ContentTemplates, AHerosBarFromContentCarriesItsBulletBarUnderItsAnchor)
{
    auto* hero = GameObject::Create("Hero")->AddComponent<FakeHero>();
    auto* handler = hero->GetGameObject()->AddComponent<Brimrock::Ui::HealthBarHandler>();
    // Started before Initialize, so that errors from loading and building the bar are caught.
    LogCapture capture;
    handler->Initialize(Brimrock::Ui::CharacterType::Hero, nullptr, 100, hero, nullptr, Hub().EventsService(), true);
    EXPECT_EQ(capture.Count(LogType::Error), 0);
    HealthBar* bar = handler->GetHealthBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->BulletBarRoot(), nullptr);
    // The search starts at the anchor and not at the bar, so finding the bullet bar also proves
    // where it hangs.
    auto* bullets = bar->BulletBarRoot()->GetGameObject()->GetComponentInChildren<Brimrock::Ui::BulletBar>(true);
    ASSERT_NE(bullets, nullptr);
    EXPECT_EQ(bullets->Hero(), hero);

    handler->Show(false);
    // The bullet bar need not be switched off itself: it is hidden when a part above it is, which
    // is why the anchor has to lie inside the visible part.
    EXPECT_FALSE(bullets->GetGameObject()->ActiveInHierarchy());
    handler->Show(true);
    EXPECT_TRUE(bullets->GetGameObject()->ActiveInHierarchy());
}
