// The mana HUD: the mana bar follows the squad's ultimate charge with its sound and its
// full-charge effect, hides when mana is off, and empties at a level start; the effect
// plays while the charge is full; the ultimate button bounces on new values below 1.
#include "devtools/game/UaService.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/common/SingletonComponent.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "modules/audio/SoundManager.h"
#include "tests/ui/widgets/WidgetFixture.h"
#include "ui/widgets/UltimateBar.h"
#include "ui/widgets/UltimateButton.h"
#include "ui/widgets/UltimateVfx.h"

#include <memory>

using namespace Engine;
using namespace Brimrock::Ui;
using Brimrock::Services::ServicesHub;
using Brimrock::Services::Events::UltimateActivationType;
using Brimrock::Services::Events::UltimateInfo;

namespace {

// The tests build real HUD widgets on bare objects, send them events through the fixture's bus and
// read the outcome from the objects themselves. Parts are wired while the owner is inactive, so
// the widget finds its fields set when it wakes. Most checks come straight after the event, which
// means the widget must react inside the call; frames are run only where an animation has to
// advance. The bar and the effect measure the charge against its maximum, while the button
// compares the raw charge with 1.
constexpr double kFrame = BrimTest::WidgetFixture::kFrame;

class ManaHud : public BrimTest::WidgetFixture {
protected:
    // The base runs first and the sound manager is taken after it. The progress sound needs a
    // registered clip under its own name, or the bar would have nothing to start and the count
    // could not show it.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        sounds = Modules::Audio::SoundManager::Instance();
        auto config = std::make_shared<Modules::Audio::SoundConfig>();
        config->clip = AudioClip::Create(UltimateBar::ProgressSound, 44100, 1, 44100);
        sounds->AddSound(UltimateBar::ProgressSound, config, false, -1);
    }
    // The tests expect absolute sound counts such as 0, 1 and 2, so a manager must not carry
    // starts over from another test. It is dropped ahead of the base reset, and SetUp fetches the
    // instance again.
    void Reset() override
    {
        Corvel::AutoSingleton<Modules::Audio::SoundManager>::ResetForTests();
        WidgetFixture::Reset();
    }
    // The cast reaches the concrete service, whose gameplay settings can be changed. The result is
    // dereferenced at once, so the hub must already hold a UaService.
    static Brimrock::Ua::UaService& Ua()
    {
        return *std::dynamic_pointer_cast<Brimrock::Ua::UaService>(ServicesHub::Instance().UaService());
    }

    // Progress and maximum travel separately and undivided, so each widget decides for itself what
    // counts as full.
    void Charge(float progress, float max) const
    {
        bus->CharacterUltimateEvents().ChangeUltimateProgress(std::make_shared<UltimateInfo>(progress, max));
    }
    // Started, whether still playing or played out and reaped.
    int SoundsPlayed() const { return sounds->StartedCount(); }

    // A mana bar as the in-game screen holds it, started by one frame.
    UltimateBar* MakeBar()
    {
        GameObject* go = GameObject::CreateWithTransform<RectTransform>("ManaBar");
        // Kept inactive until the progress bar and the effect are assigned, so that the first
        // activation already sees both.
        go->SetActive(false);
        auto* bar = go->AddComponent<UltimateBar>();
        GameObject* barObject = GameObject::CreateWithTransform<RectTransform>("Bar", go->GetTransform());
        auto* progress = barObject->AddComponent<ProgressBar>();
        progress->fillTime = 0.5f;
        progress->fillImage = GameObject::CreateWithTransform<RectTransform>("Fill", barObject->GetTransform())->AddComponent<Image>();
        bar->progressBar = progress;
        bar->vfx = GameObject::CreateWithTransform<RectTransform>("FullCharge", go->GetTransform());
        // Switched off here, so an effect found active later was switched on by the bar.
        bar->vfx->SetActive(false);
        go->SetActive(true);
        Runtime::Step(kFrame);
        return bar;
    }

    Modules::Audio::SoundManager* sounds = nullptr;
};

} // namespace

TEST_F(ManaHud, TheBarIsHiddenWhenTheSkillsPanelOrManaIsOff)
{
    struct Case {
        bool skillsPanel, manaDisabled, shown;
    };
    // The first row has everything on; each of the others changes one flag, so a wrong result
    // points to that flag.
    for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.skillsPanel << c.manaDisabled);
        // Both settings are in place before MakeBar, because the bar is checked after its first
        // frame with no later event to correct it.
        Brimrock::Data::DataHub::Instance().Ui()->isSkillsPanelEnabled = c.skillsPanel;
        Ua().Gameplay().SetIsManaDisabled(c.manaDisabled);
        UltimateBar* bar = MakeBar();
        EXPECT_EQ(bar->GetGameObject()->ActiveSelf(), c.shown);
    }
}

TEST_F(ManaHud, TheBarFollowsTheChargeWithOneSoundPerPositiveChange)
{
    UltimateBar* bar = MakeBar();
    ProgressBar* progress = bar->progressBar.Get();
    Charge(0.0f, 5.0f);
    EXPECT_EQ(SoundsPlayed(), 0) << "no sound for an empty charge";
    Charge(2.0f, 5.0f);
    EXPECT_EQ(SoundsPlayed(), 1);
    EXPECT_FLOAT_EQ(progress->Progress(), 2.0f);
    EXPECT_FALSE(bar->vfx->ActiveSelf());
    Frames(40);
    // Progress() holds the raw 2, while the fill's width is the fraction: 2 / 5 = 0.4. The 40
    // frames let the 0.5 s fill finish.
    EXPECT_FLOAT_EQ(progress->fillImage->GetTransform()->LocalScale().x, 0.4f);

    Charge(5.0f, 5.0f);
    EXPECT_EQ(SoundsPlayed(), 2);
    EXPECT_TRUE(bar->vfx->ActiveSelf()) << "full charge";
    Frames(40);
    EXPECT_FLOAT_EQ(progress->fillImage->GetTransform()->LocalScale().x, 1.0f);

    // The drop to zero is a change too, but not to a positive charge, so the count stays at 2.
    Charge(0.0f, 5.0f);
    EXPECT_EQ(SoundsPlayed(), 2);
    EXPECT_FALSE(bar->vfx->ActiveSelf()) << "the spell was cast";
}

TEST_F(ManaHud, ALevelStartEmptiesTheBarAtOnce)
{
    UltimateBar* bar = MakeBar();
    Charge(5.0f, 5.0f);
    Frames(10);
    // No frame runs between this event and the checks. An animated fill would still show some
    // width, so a scale of exactly 0 means it was set directly.
    bus->LevelEvents().StartLevel(nullptr);
    ProgressBar* progress = bar->progressBar.Get();
    EXPECT_FLOAT_EQ(progress->Progress(), 0.0f);
    EXPECT_FLOAT_EQ(progress->fillImage->GetTransform()->LocalScale().x, 0.0f) << "without animation";
    EXPECT_FALSE(bar->vfx->ActiveSelf());
}

TEST_F(ManaHud, TheEffectPlaysExactlyWhileTheChargeIsFull)
{
    GameObject* go = GameObject::Create("Vfx");
    go->SetActive(false);
    auto* vfx = go->AddComponent<UltimateVfx>();
    auto* particles = go->AddComponent<ParticleSystem>();
    // Otherwise activating the object could start the particles by itself and hide whether the
    // charge did it.
    particles->main.playOnAwake = false;
    vfx->vfx = particles;
    go->SetActive(true);
    Runtime::Step(kFrame);

    Charge(4.0f, 5.0f);
    EXPECT_FALSE(particles->IsPlaying());
    Charge(5.0f, 5.0f);
    EXPECT_TRUE(particles->IsPlaying());
    Charge(0.0f, 5.0f);
    EXPECT_FALSE(particles->IsPlaying());
}

namespace {

// Wires an ultimate button to the parts it switches and keeps the two that the tests inspect. The
// bounce target is a separate object, so its scale changes only through the button.
struct ButtonFixture {
    UltimateButton* button = nullptr;
    Transform* bounce = nullptr;

    ButtonFixture()
    {
        GameObject* go = GameObject::CreateWithTransform<RectTransform>("Ultimate");
        go->SetActive(false);
        button = go->AddComponent<UltimateButton>();
        button->button = go->AddComponent<Button>();
        button->fillImage = GameObject::CreateWithTransform<RectTransform>("Fill", go->GetTransform())->AddComponent<Image>();
        // The root is the button's own object: hiding the root also deactivates the button
        // component.
        button->root = go;
        button->activeRoot = GameObject::Create("Active");
        button->inactiveRoot = GameObject::Create("Inactive");
        bounce = GameObject::Create("Bounce")->GetTransform();
        button->bounceRoot = bounce;
        go->SetActive(true);
    }
    bool Bouncing() const { return bounce->LocalScale().x > 1.0f; }
};

} // namespace

TEST_F(ManaHud, TheUltimateButtonBouncesOnceForARepeatedValueAndNotWhenFull)
{
    ButtonFixture f;
    EXPECT_FALSE(f.button->activeRoot->ActiveSelf());
    EXPECT_TRUE(f.button->inactiveRoot->ActiveSelf());

    Charge(0.5f, 5.0f); // the raw charge is compared with 1
    Runtime::Step(kFrame);
    EXPECT_TRUE(f.Bouncing());
    // The maximum of 5 plays no part here: the fill is 0.5, not 0.5 / 5 = 0.1.
    EXPECT_FLOAT_EQ(f.button->fillImage->FillAmount(), 0.5f);
    Frames(40);
    const Vector3 after = f.bounce->LocalScale();
    Charge(0.5f, 5.0f);
    Frames(5);
    EXPECT_EQ(f.bounce->LocalScale(), after) << "the same value does not bounce again";

    // Back to scale 1, so that Bouncing() judges the next charge alone and not what the earlier
    // bounce left.
    f.bounce->SetLocalScale(Vector3::one);
    // 1 of 5 is already full for the button, though the mana bar would show it as one fifth.
    Charge(1.0f, 5.0f);
    Runtime::Step(kFrame);
    EXPECT_TRUE(f.button->activeRoot->ActiveSelf());
    EXPECT_FALSE(f.button->inactiveRoot->ActiveSelf());
    EXPECT_FALSE(f.Bouncing()) << "a full charge shows itself without a bounce";
    EXPECT_FLOAT_EQ(f.button->fillImage->FillAmount(), 1.0f);
}

TEST_F(ManaHud, OneClickIsOneRequestHoweverOftenTheButtonWasEnabled)
{
    ButtonFixture f;
    int clicks = 0;
    auto subscription = bus->CharacterUltimateEvents().UltimateUiClicked()->Subscribe([&clicks](Unit) { ++clicks; });
    // With the first activation this makes four enables. A listener added on each one and never
    // removed would turn a single press into four clicks.
    for (int i = 0; i < 3; ++i) {
        f.button->GetGameObject()->SetActive(false);
        f.button->GetGameObject()->SetActive(true);
    }
    f.button->button->Press();
    EXPECT_EQ(clicks, 1);

    // An automatic ultimate stays visible but cannot be pressed; with no activation type the whole
    // root is hidden.
    f.button->OnActivationTypeUpdated(UltimateActivationType::AutoInstant);
    EXPECT_FALSE(f.button->button->interactable);
    EXPECT_TRUE(f.button->root->ActiveSelf());
    f.button->OnActivationTypeUpdated(UltimateActivationType::None);
    EXPECT_FALSE(f.button->root->ActiveSelf());
    // The handler refers to the local counter, so it must be gone before the test returns.
    subscription->Dispose();
}
