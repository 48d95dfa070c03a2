// The loader screen over a fake splash source: what Show sets up, the fades in and out
// (also a hide during the fade-in), the zoom, the spinner switch and destroying on hide.
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/tween/Tweens.h"
#include "meta/kit/LoaderScreen.h"
#include "tests/meta/kit/KitServicesFixture.h"

#include <vector>

using Modules::Quillon::Loader::LoaderScreen;

namespace {

// Drives a loader screen built by hand, frame by frame, and checks the state of its parts after
// each step. The fake splash source counts loads and keeps what is handed back to it, while the
// fixture's Make wires three inactive children into the screen and counts its hide events. A test
// calls Make, may then adjust single parts, calls Show, lets Frames move the tweens on and calls
// Hide. Eight frames make one second, so a frame is 0.125 s and the durations given to Make
// translate directly into frame counts.
class FakeSplash final : public ZunKit::ISplashHelper {
public:
    // The texture is 40 by 20 while SplashSize answers 400 by 200, so a layout 400 wide shows that
    // the size came from the helper and not from the texture.
    std::shared_ptr<Engine::Texture2D> texture = std::make_shared<Engine::Texture2D>(40, 20);
    int loads = 0;
    std::vector<std::shared_ptr<Engine::Texture2D>> unloaded;

    Engine::Vector2 SplashSize() const override { return texture ? Engine::Vector2(400.0f, 200.0f) : Engine::Vector2(); }
    std::shared_ptr<Engine::Texture2D> LoadSplash() override
    {
        ++loads;
        return texture;
    }
    void UnloadSplash(const std::shared_ptr<Engine::Texture2D>& t) override { unloaded.push_back(t); }
};

class Loader : public KitServices::KitServicesTest {
protected:
    void SetUp() override
    {
        KitServicesTest::SetUp();
        Engine::Screen::SetResolution(800, 600);
    }
    template <class T>
    T* Part(const char* name)
    {
        // Needs root, so Make creates that first. The part starts inactive, which means that a
        // part found active later was switched on by Show.
        auto* object = Engine::GameObject::Create(name);
        object->GetTransform()->SetParent(root->GetTransform(), false);
        object->SetActive(false);
        return object->AddComponent<T>();
    }
    LoaderScreen* Make(float fadeIn, float fadeOut)
    {
        root = Engine::GameObject::Create("Loader");
        screen = root->AddComponent<LoaderScreen>();
        image = Part<Engine::RawImage>("Splash");
        imageLayout = image->GetGameObject()->AddComponent<Engine::LayoutElement>();
        back = Part<Engine::RawImage>("Back");
        backLayout = back->GetGameObject()->AddComponent<Engine::LayoutElement>();
        spinner = Part<Engine::Image>("Spinner");
        screen->loaderImage = image;
        screen->backImage = back;
        screen->spinner = spinner;
        screen->loaderLayoutElement = imageLayout;
        screen->backLayoutElement = backLayout;
        screen->fadeInDuration = fadeIn;
        screen->fadeOutDuration = fadeOut;
        screen->scaleDuration = 4.0f;
        screen->SetSplashHelper(splash);
        screen->OnLoaderHide().Connect([this] { ++hides; });
        return screen;
    }
    static bool Active(Engine::Component* c) { return c->GetGameObject()->ActiveSelf(); }

    std::shared_ptr<FakeSplash> splash = std::make_shared<FakeSplash>();
    Engine::GameObject* root = nullptr;
    LoaderScreen* screen = nullptr;
    Engine::RawImage* image = nullptr;
    Engine::RawImage* back = nullptr;
    Engine::Image* spinner = nullptr;
    Engine::LayoutElement* imageLayout = nullptr;
    Engine::LayoutElement* backLayout = nullptr;
    int hides = 0;
};

TEST_F(Loader, WithoutFadesItShowsAndHidesAtOnce)
{
    Make(0.0f, 0.0f);
    // A value that is neither 0 nor 1 shows that a fade of zero length leaves the alpha alone
    // instead of jumping to an end value.
    image->color.a = 0.7f;
    screen->Show();
    EXPECT_TRUE(Active(image));
    EXPECT_TRUE(Active(back));
    EXPECT_TRUE(Active(spinner));
    EXPECT_EQ(image->texture, splash->texture);
    EXPECT_FLOAT_EQ(image->color.a, 0.7f) << "the alpha it had";
    EXPECT_EQ(imageLayout->preferredWidth, 400.0f);
    EXPECT_EQ(imageLayout->preferredHeight, 200.0f);
    EXPECT_EQ(backLayout->preferredWidth, 800.0f);
    EXPECT_EQ(backLayout->preferredHeight, 600.0f);

    Frames(8); // 1 s of the 4 s zoom
    // The zoom goes from 1 to 1.5 in 4 s. A quarter of the way is 1 + 0.5 * 0.25 = 1.125, and the
    // wide tolerance leaves room for easing.
    EXPECT_NEAR(image->GetTransform()->LocalScale().x, 1.0f + 0.5f * 0.25f, 0.1f);
    EXPECT_GT(image->GetTransform()->LocalScale().x, 1.0f);
    screen->Hide();
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(Active(image));
    EXPECT_FALSE(Active(back));
    EXPECT_FALSE(Active(spinner));

    // The zoom runs on after the hide.
    const float atHide = image->GetTransform()->LocalScale().x;
    // With the 8 frames before the hide this makes 40 frames or 5 s, past the 4 s zoom, so the
    // scale must rest at exactly 1.5.
    Frames(32);
    EXPECT_GT(image->GetTransform()->LocalScale().x, atHide);
    EXPECT_FLOAT_EQ(image->GetTransform()->LocalScale().y, 1.5f);
}

TEST_F(Loader, AHideDuringTheFadeInFadesOutFromTheAlphaReached)
{
    Make(1.0f, 1.0f);
    screen->Show();
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    EXPECT_FLOAT_EQ(spinner->color.a, 0.0f);
    Frames(4);
    // Four frames are half of the one-second fade, hence about 0.5. The value is kept because the
    // fade-out has to start here and not at full alpha.
    const float reached = image->color.a;
    EXPECT_NEAR(reached, 0.5f, 0.15f);
    EXPECT_NEAR(spinner->color.a, reached, 1e-4f);

    screen->Hide();
    float last = reached;
    // Seven frames are 0.875 s of the one-second fade-out, so the image is still faintly visible
    // and the hide event is still due. If the fade-in were still running, the alpha would rise in
    // one of these steps.
    for (int i = 0; i < 7; ++i) {
        Frames(1);
        EXPECT_LE(image->color.a, last) << "the fade-in is stopped";
        last = image->color.a;
    }
    EXPECT_GT(image->color.a, 0.0f);
    EXPECT_LT(back->color.a, 1.0f);
    EXPECT_EQ(hides, 0) << "not before the fade ends";
    EXPECT_TRUE(Active(image));
    Frames(2);
    EXPECT_EQ(hides, 1);
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    EXPECT_FALSE(Active(image));
    EXPECT_FALSE(Active(back));
    EXPECT_FALSE(Active(spinner));
}

TEST_F(Loader, WithoutASplashImageTheLayoutKeepsItsSizeAndTheBackdropCoversTheScreen)
{
    splash->texture = nullptr;
    Make(0.0f, 0.0f);
    imageLayout->preferredWidth = 123.0f;
    imageLayout->preferredHeight = 45.0f;
    screen->Show();
    EXPECT_TRUE(Active(image));
    EXPECT_FALSE(image->texture);
    EXPECT_EQ(imageLayout->preferredWidth, 123.0f);
    EXPECT_EQ(imageLayout->preferredHeight, 45.0f);
    EXPECT_TRUE(Active(back));
    EXPECT_EQ(backLayout->preferredWidth, 800.0f);
    EXPECT_EQ(backLayout->preferredHeight, 600.0f);
}

TEST_F(Loader, AHiddenSpinnerIsNeverShownNorFaded)
{
    Make(1.0f, 1.0f);
    // The switch is set after Make and before Show. The alpha of 0.3 serves as a marker, since
    // either fade would move it to another value.
    screen->hideSpinner = true;
    spinner->color.a = 0.3f;
    screen->Show();
    EXPECT_FALSE(Active(spinner));
    // Ten frames are 1.25 s, enough to finish a one-second fade.
    Frames(10);
    EXPECT_FLOAT_EQ(spinner->color.a, 0.3f);
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    screen->Hide();
    Frames(10);
    EXPECT_EQ(hides, 1);
    EXPECT_FLOAT_EQ(spinner->color.a, 0.3f);
    EXPECT_FALSE(Active(spinner));
}

TEST_F(Loader, DestroyOnHideRemovesTheScreenAndHandsTheSplashBack)
{
    Make(0.0f, 0.5f);
    screen->destroyOnHide = true;
    // The handle can be asked whether the object still lives after the screen destroyed it, which
    // the raw root pointer cannot tell.
    Engine::Handle<Engine::GameObject> handle(root);
    screen->Show();
    Frames(1);
    screen->Hide();
    // The fade-out lasts 0.5 s or four frames. Three frames stop short of its end, and the two
    // after them pass it.
    Frames(3);
    EXPECT_EQ(hides, 0);
    EXPECT_TRUE(handle.IsAlive());
    Frames(2);
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_FALSE(Engine::Tweens::IsTweening(screen)) << "the zoom went with the screen";
    ASSERT_EQ(splash->unloaded.size(), 1u);
    EXPECT_EQ(splash->unloaded[0], splash->texture);
}

TEST_F(Loader, WithoutDestroyOnHideItShowsAgain)
{
    Make(0.0f, 0.0f);
    screen->Show();
    screen->Hide();
    // A second Show works on the same parts and loads the splash anew, hence two loads below.
    screen->Show();
    EXPECT_TRUE(Active(image));
    EXPECT_TRUE(Active(back));
    EXPECT_EQ(splash->loads, 2);
    Engine::Handle<Engine::GameObject> handle(root);
    screen->Hide();
    EXPECT_EQ(hides, 2);
    // The frame gives a destruction put off to the end of a frame the time to happen before the
    // handle is asked.
    Frames(1);
    EXPECT_TRUE(handle.IsAlive());
}

} // namespace
