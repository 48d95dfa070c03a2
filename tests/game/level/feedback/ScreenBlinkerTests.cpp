// The screen flash: which hits make it, its shape over time, and what disabling does.
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/squad/HeroesGroupService.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/feedback/ScreenBlinker.h"
#include "game/services/events/CharacterDamagedInfo.h"
#include "tests/game/level/feedback/FeedbackFixture.h"

#include <memory>
#include <vector>

using namespace Engine;
using Brimrock::Character::HeroesGroupService;
using Brimrock::Character::ICharacterManager;
using Brimrock::Level::ScreenBlinker;
using Brimrock::Services::Events::CharacterDamagedInfo;
using FeedbackTest::kFrame;

namespace {

// Supplies just the root object and the hero flag; the interface's defaults serve for the rest.
// Being a component, it is owned by its game object and must not be deleted by a test.
class FakeHero final : public MonoBehaviour, public ICharacterManager {
public:
    GameObject* Root() const override { return GetGameObject(); }
    bool IsHero() const override { return true; }
};

// Each half of the flash lasts 16 frames.
constexpr float kBlinkDuration = 0.25f;
// 16 frames of 1/64 s are exactly 0.25 s, so the duration is that of one half and a whole flash
// takes 32 frames. Both numbers are exact in binary, which lets the tests check the peak and the
// end on a precise frame.
constexpr int kHalf = 16;

class BlinkerTest : public FeedbackTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        first = GameObject::Create("Hero 1")->AddComponent<FakeHero>();
        second = GameObject::Create("Hero 2")->AddComponent<FakeHero>();
        GameObject* screen = GameObject::Create("Screen");
        screen->AddComponent<Canvas>();
        GameObject* flash = GameObject::CreateWithTransform<RectTransform>("Flash", screen->GetTransform());
        image = flash->AddComponent<Image>();
        blinker = flash->AddComponent<ScreenBlinker>();
        // The resting colour is fully transparent, so a flash shows purely as alpha going from 0
        // to 1 and back.
        blinker->color = Color(1, 0, 0, 0);
        blinker->blinkDuration = kBlinkDuration;
        // The squad's first hero when the screen starts.
        blinker->SetHeroManager(first);
        // The blinker's start runs in this frame, so its colour, duration and hero have to be set
        // before it.
        Frames(1);
    }

    void Hit(ICharacterManager* target, int damage)
    {
        // The hit goes through the hub's event and not to a blinker directly, so every blinker
        // listening in a test receives it and has to decide for itself.
        auto info = std::make_shared<CharacterDamagedInfo>(nullptr, target, damage, false, Vector3::zero, nullptr,
                                                           nullptr, Brimrock::Services::Events::DamageType::None, false);
        Hub().EventsService()->CharacterEvents().DamageCharacter(info);
    }

    FakeHero* first = nullptr;
    FakeHero* second = nullptr;
    Image* image = nullptr;
    ScreenBlinker* blinker = nullptr;
};

} // namespace

TEST_F(BlinkerTest, StartPutsTheSpriteAndColourOnTheImage)
{
    EXPECT_EQ(image->color, Color(1, 0, 0, 0));
    EXPECT_EQ(blinker->HeroManager(), first);
    EXPECT_FALSE(blinker->IsBlinking());
}

TEST_F(BlinkerTest, OnlyAHitAboveZeroOnTheFirstHeroFlashes)
{
    struct Case {
        const char* name;
        bool onFirst;
        int damage;
        bool flashes;
    };
    const std::vector<Case> cases = {
        {"a hit on the first hero", true, 7, true},
        {"a push without damage on the first hero", true, 0, false},
        {"a hit on another hero", false, 50, false},
    };
    // The cases share one blinker. Each runs both halves, 32 frames, so that no flash is left over
    // for the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hit(c.onFirst ? static_cast<ICharacterManager*>(first) : second, c.damage);
        // The flash counts as running from the hit itself, before any frame has moved the alpha.
        EXPECT_EQ(blinker->IsBlinking(), c.flashes);
        Frames(kHalf);
        EXPECT_FLOAT_EQ(image->color.a, c.flashes ? 1.0f : 0.0f);
        Frames(kHalf);
        EXPECT_FLOAT_EQ(image->color.a, 0.0f);
        EXPECT_FALSE(blinker->IsBlinking());
    }
}

TEST_F(BlinkerTest, ANewHitRestartsTheFlashAndTheColourChannelsStay)
{
    Hit(first, 3);
    // 24 frames are the whole rise and half of the fall, which leaves the alpha at 0.5.
    Frames(kHalf + kHalf / 2);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-4f);
    Hit(first, 3);
    Frames(kHalf / 2);
    // The new rise covers the remaining 0.5 in a full 16 frames, so after 8 of them the alpha is
    // 0.75. A restart from zero would read 0.5 here.
    EXPECT_NEAR(image->color.a, 0.5f + 0.5f * 0.5f, 1e-4f) << "fading in again from where it was";
    EXPECT_EQ(image->color.r, 1.0f);
    EXPECT_EQ(image->color.g, 0.0f);
    Frames(kHalf / 2 + kHalf);
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
}

TEST_F(BlinkerTest, DisablingStopsTheFlashAndPutsTheColourBack)
{
    Hit(first, 10);
    Frames(kHalf / 2);
    // Without a visible flash the checks after disabling would prove nothing.
    ASSERT_GT(image->color.a, 0.0f);
    blinker->SetEnabled(false);
    EXPECT_FALSE(blinker->IsBlinking());
    EXPECT_EQ(image->color, Color(1, 0, 0, 0));
    // More frames show that nothing of the stopped flash keeps writing to the image.
    Frames(kHalf);
    EXPECT_EQ(image->color, Color(1, 0, 0, 0));
}

TEST_F(BlinkerTest, WithoutAnImageItStaysIdle)
{
    GameObject* bare = GameObject::Create("No image");
    auto* idle = bare->AddComponent<ScreenBlinker>();
    idle->SetHeroManager(first);
    Frames(1);
    Hit(first, 10);
    EXPECT_FALSE(idle->IsBlinking());
    // Disabling puts the colour back on an image, so it has to cope with there being none.
    idle->SetEnabled(false);
    // The same hit reached the fixture's blinker, so the idle one did not stay idle for want of an
    // event.
    EXPECT_TRUE(blinker->IsBlinking()) << "the one with an image flashed";
}

// The squad still empty when the screen starts: the flash takes the first hero of the
// first squad change that has one, and keeps that hero whatever the squad does later.
TEST_F(BlinkerTest, AnEmptySquadAtStartIsFollowedFromItsFirstChangeWithAHero)
{
    auto squad = std::dynamic_pointer_cast<HeroesGroupService>(Hub().HeroesGroupService());
    ASSERT_NE(squad, nullptr);
    GameObject* flash = GameObject::CreateWithTransform<RectTransform>("Late flash");
    flash->AddComponent<Image>();
    auto* late = flash->AddComponent<ScreenBlinker>();
    // This blinker is given no hero by hand, so it starts with the squad empty and has to wait for
    // a change.
    Frames(1);
    EXPECT_EQ(late->HeroManager(), nullptr);

    const auto& events = Hub().EventsService()->CharacterEvents();
    events.GroupChanged();
    EXPECT_EQ(late->HeroManager(), nullptr) << "a change that leaves the squad empty";
    // The second hero joins first, so it is the order in the squad that decides which hero is
    // taken.
    squad->AddHero(second);
    squad->AddHero(first);
    events.GroupChanged();
    EXPECT_EQ(late->HeroManager(), second);
    squad->RemoveHero(second);
    events.GroupChanged();
    EXPECT_EQ(late->HeroManager(), second) << "only the hero it took";

    // The first hero is now the only one in the squad, yet a hit on it is ignored, because the
    // blinker still follows the hero it took.
    Hit(first, 5);
    EXPECT_FALSE(late->IsBlinking());
    Hit(second, 5);
    EXPECT_TRUE(late->IsBlinking());
}
