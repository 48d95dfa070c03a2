// The effect service (play, place, time out, stop by parent, unknown ids) and the
// floating messages (built with the level, shown for their duration plus the fade out).
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/log/LogCapture.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Text.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/feedback/MessageService.h"
#include "game/level/feedback/VFXService.h"
#include "game/services/pool/SceneObjectPool.h"
#include "tests/game/level/feedback/FeedbackFixture.h"
#include "ui/widgets/IngameMessage.h"

#include <optional>
#include <vector>

using namespace Engine;
using Brimrock::Level::IVfxService;
using Brimrock::Level::MessageService;
using Brimrock::Level::VFXService;
using Brimrock::Services::SceneObjectPool;
using FeedbackTest::kFrame;
using FeedbackTest::kSmokePath;
using FeedbackTest::kSparkPath;

namespace {

// Holds the service by its interface, so the tests drive effects through the same calls as the
// game, and gives them a parent whose place and turn differ from the defaults.
class EffectsTest : public FeedbackTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        vfx = Hub().VfxService();
        parent = GameObject::Create("Parent")->GetTransform();
        // Away from the origin and turned a quarter, so that mixing up world and local values
        // gives a visibly different result. A parent at the origin would hide such a mistake.
        parent->SetPosition({10, 0, 5});
        parent->SetRotation(Quaternion::Euler(0, 90, 0));
    }

    // A copy is back in the pool only if it is both inactive and without a parent; one that is
    // merely hidden would still hang under its parent.
    static bool Resting(const GameObject* obj) { return !obj->ActiveSelf() && obj->GetTransform()->Parent() == nullptr; }

    std::shared_ptr<IVfxService> vfx;
    Transform* parent = nullptr;
};

// Positions may pass through the parent's rotation, so each axis is allowed a small rounding
// error.
void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

} // namespace

TEST_F(EffectsTest, HubBuildsTheRealService)
{
    // The cast gives null both for a missing service and for another implementation, so one check
    // covers the two.
    EXPECT_NE(std::dynamic_pointer_cast<VFXService>(vfx), nullptr);
}

TEST_F(EffectsTest, PlayPlacesAPooledCopyUnderTheParentAndPlaysItsParticles)
{
    // Optional fields keep "not given" apart from a given zero, which matters because each missing
    // value has its own default.
    struct Case {
        const char* name;
        std::optional<Vector3> position;
        std::optional<Quaternion> rotation;
        std::optional<Vector3> localPosition;
        std::optional<Vector3> localScale;
    };
    const Quaternion turned = Quaternion::Euler(0, 0, 45);
    const std::vector<Case> cases = {
        {"nothing given: at the parent, unturned", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"world position wins over local", Vector3(1, 2, 3), turned, Vector3(7, 7, 7), Vector3(2, 2, 2)},
        {"local position", std::nullopt, std::nullopt, Vector3(0, 1, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first true asks to play and not to stop; the second is the check-all flag, which the
        // stop tests below vary.
        GameObject* fx = vfx->PlayVFX("Spark", parent, c.position, c.rotation, 3.0f, true, true, c.localPosition,
                                      c.localScale);
        ASSERT_NE(fx, nullptr);
        EXPECT_TRUE(fx->ActiveSelf());
        Transform* t = fx->GetTransform();
        EXPECT_EQ(t->Parent(), parent);
        // The world rotation is the one given, or none at all (not the parent's).
        EXPECT_LT(Quaternion::Angle(t->Rotation(), c.rotation.value_or(Quaternion::identity)), 0.01f);
        // A given world position is checked in world space, so (1, 2, 3) must win over the local
        // (7, 7, 7). Otherwise the local value counts: (0, 1, 0) under this parent is (10, 1, 5)
        // in the world.
        if (c.position)
            ExpectNear(t->Position(), *c.position);
        else
            ExpectNear(t->LocalPosition(), c.localPosition.value_or(Vector3::zero));
        ExpectNear(t->LocalScale(), c.localScale.value_or(Vector3::one));
        auto* particles = fx->GetComponentInChildren<ParticleSystem>();
        ASSERT_NE(particles, nullptr);
        EXPECT_TRUE(particles->IsPlaying());
    }
    // Three plays while none came back: three copies of the one path.
    EXPECT_EQ(SceneObjectPool::Count(kSparkPath), 3u);
}

TEST_F(EffectsTest, TheRegulatorGivesTheEffectBackAfterItsLifetimeWhateverTheDuration)
{
    GameObject* fx = vfx->PlayVFX("Spark", parent, std::nullopt, std::nullopt, 10.0f);
    ASSERT_NE(fx, nullptr);
    // With N whole frames in the lifetime, the effect is checked after N - 1 frames and again
    // after N + 1, so the end is pinned down without depending on the exact frame.
    Frames(static_cast<int>(FeedbackTest::kSparkLifetime / kFrame) - 1);
    EXPECT_TRUE(fx->ActiveSelf());
    EXPECT_EQ(fx->GetTransform()->Parent(), parent);
    Frames(2);
    EXPECT_TRUE(Resting(fx));

    // An effect without a regulator stays until it is stopped.
    GameObject* smoke = vfx->PlayVFX("Smoke", parent);
    ASSERT_NE(smoke, nullptr);
    Frames(100);
    EXPECT_TRUE(smoke->ActiveSelf());
}

TEST_F(EffectsTest, StopVfxReturnsEveryCopyUnderTheParentAndNothingElse)
{
    Transform* other = GameObject::Create("Other")->GetTransform();
    std::vector<GameObject*> mine;
    for (int i = 0; i < 3; ++i) mine.push_back(vfx->PlayVFX("Spark", parent));
    // The same effect under another parent and another effect under the same parent: a stop that
    // matched only one of the two would take one of these as well.
    GameObject* elsewhere = vfx->PlayVFX("Spark", other);
    GameObject* smoke = vfx->PlayVFX("Smoke", parent);
    // A copy below a child of the parent does not hang under the parent itself.
    Transform* child = GameObject::Create("Child")->GetTransform();
    child->SetParent(parent, false);
    GameObject* deeper = vfx->PlayVFX("Spark", child);

    vfx->StopVfx("Spark", parent);
    for (GameObject* fx : mine) EXPECT_TRUE(Resting(fx));
    EXPECT_TRUE(elsewhere->ActiveSelf());
    EXPECT_TRUE(smoke->ActiveSelf());
    EXPECT_TRUE(deeper->ActiveSelf());

    // Every copy came back into the pool: the next plays reuse them.
    EXPECT_EQ(vfx->PlayVFX("Spark", parent), mine[0]);
    // Five copies are the three under the parent, the one under the other root and the one under
    // the child. The play just above reused a returned copy, so there is no sixth; the smoke is
    // counted under its own path.
    EXPECT_EQ(SceneObjectPool::Count(kSparkPath), 5u);
}

TEST_F(EffectsTest, AStopRequestWithoutCheckAllReturnsOnlyTheFirstAndNeverPlays)
{
    GameObject* first = vfx->PlayVFX("Spark", parent);
    GameObject* second = vfx->PlayVFX("Spark", parent);
    // The first false turns the call into a stop request and the second limits it to one copy, the
    // first played. Nothing is started, so the result is null.
    EXPECT_EQ(vfx->PlayVFX("Spark", parent, std::nullopt, std::nullopt, std::nullopt, false, false), nullptr);
    EXPECT_TRUE(Resting(first));
    EXPECT_TRUE(second->ActiveSelf());

    // A stop without a parent looks under nothing and starts nothing.
    EXPECT_EQ(vfx->PlayVFX("Spark", nullptr, std::nullopt, std::nullopt, std::nullopt, false, true), nullptr);
    // Check-all is on in the call above, yet without a parent it does not reach copies that hang
    // elsewhere.
    EXPECT_TRUE(second->ActiveSelf());
    // Still the two copies from the start, so neither stop request made a new one.
    EXPECT_EQ(SceneObjectPool::Count(kSparkPath), 2u);
}

TEST_F(EffectsTest, AnEmptyOrUnknownIdPlaysNothingAndAnUnknownOneWarnsOnce)
{
    LogCapture capture;
    // An empty id means no effect is wanted and is passed over silently, unlike an id that is not
    // known.
    EXPECT_EQ(vfx->PlayVFX("", parent), nullptr);
    EXPECT_EQ(capture.Count(LogType::Warning), 0);

    EXPECT_EQ(vfx->PlayVFX("NoSuchEffect", parent), nullptr);
    EXPECT_EQ(capture.Count(LogType::Warning), 1);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "NoSuchEffect"));
    vfx->StopVfx("NoSuchEffect", parent);
    // The warning is given per call, not once per id: the play and the stop of the same unknown
    // effect make two.
    EXPECT_EQ(capture.Count(LogType::Warning), 2);
    EXPECT_EQ(capture.Count(LogType::Error), 0);
    EXPECT_EQ(parent->ChildCount(), 0);
    // The empty id must not leave an entry behind in the pool either.
    EXPECT_FALSE(SceneObjectPool::HasPath(""));
}

// ---------------------------------------------------------------- messages

namespace {

class MessagesTest : public FeedbackTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        camera = MainCamera();
        // A tilted camera makes the facing check meaningful, since a message that never turned
        // would still look along the default axis.
        camera->GetTransform()->SetRotation(Quaternion::Euler(50, 20, 0));
        // The scene's references name the game camera the messages face.
        auto* refs = GameObject::Create("SceneRefs")->AddComponent<Brimrock::Flow::GameSceneRefs>();
        refs->gameCamera = camera;
        root = GameObject::Create("HealthBarRoot")->GetTransform();
        // Away from the origin, so a message placed at its root can be told from one that kept its
        // own world place.
        root->SetPosition({3, 2, 1});
        events = Hub().EventsService();
    }

    void Ask(const std::string& type, const std::string& text, float showDuration,
             std::optional<Vector3> position = std::nullopt)
    {
        events->MessageEvents().AskForMessage(root, type, text, showDuration, position);
    }

    Camera* camera = nullptr;
    Transform* root = nullptr;
    std::shared_ptr<Brimrock::Services::Events::IEventsService> events;
};

} // namespace

TEST_F(MessagesTest, ListensFromItsBuildingUntilItIsFinalised)
{
    // This reference belongs to the events service. The fixture's shared pointer keeps that
    // service alive, so the count can still be read after the hub is reset.
    auto& listeners = events->MessageEvents().OnMessageRequired();
    Ask("Damage", "5", 1.0f);
    EXPECT_EQ(root->ChildCount(), 0) << "no service built yet, so no one shows it";
    EXPECT_EQ(listeners.Count(), 0u);

    // What the level's start does.
    auto service = Hub().MessageService();
    EXPECT_NE(std::dynamic_pointer_cast<MessageService>(service), nullptr);
    EXPECT_EQ(listeners.Count(), 1u);
    Ask("Damage", "5", 1.0f);
    EXPECT_EQ(root->ChildCount(), 1);

    // The test's own pointer goes first; otherwise it could keep the service alive through the
    // reset.
    service.reset();
    Brimrock::Services::ServicesHub::ResetForTests();
    EXPECT_EQ(listeners.Count(), 0u);
}

TEST_F(MessagesTest, AMessageRisesAndIsVisibleForShowDurationPlusTheFadeOut)
{
    Hub().MessageService();
    const float showDuration = 1.0f;
    const Vector3 at(4, 5, 6);
    Ask("Damage", "12", showDuration, at);

    ASSERT_EQ(root->ChildCount(), 1);
    GameObject* obj = root->GetChild(0)->GetGameObject();
    auto* message = obj->GetComponent<Brimrock::Ui::IngameMessage>();
    Text* label = message->Label();
    ASSERT_NE(label, nullptr);
    // The minus sign is added on the way to the label by this fixture's set-up for the type; the
    // request carries only the number.
    EXPECT_EQ(label->text, "-12");
    ExpectNear(obj->GetTransform()->Position(), at);
    EXPECT_FLOAT_EQ(label->color.a, 0.0f);
    const Vector3 start = obj->GetTransform()->LocalPosition();
    // Up is a world direction while the start is local. They can be added because the root is
    // neither turned nor scaled.
    const Vector3 rise = obj->GetTransform()->Up() * MessageService::RiseDistance;

    // Adding 0.5 rounds to the nearest frame, so a quotient of 15.9999 gives 16 where a plain cast
    // would give 15.
    const int fadeFrames = static_cast<int>(MessageService::FadeDuration / kFrame + 0.5);
    const int showFrames = static_cast<int>(showDuration / kFrame);
    // The extra frame makes sure the fade in has ended before the label is expected to be fully
    // opaque.
    Frames(fadeFrames + 1);
    EXPECT_FLOAT_EQ(label->color.a, 1.0f);
    // The message looks the same way as the camera instead of at its position, so it lies parallel
    // to the view wherever it stands.
    ExpectNear(obj->GetTransform()->Forward(), camera->GetTransform()->Forward());

    // Takes off the frames already run, so that showFrames have passed in all: with 16 and 64, 17
    // frames ran before and 47 run now. The rise must be complete here, before the fade out.
    Frames(showFrames - fadeFrames - 1);
    ExpectNear(obj->GetTransform()->LocalPosition(), start + rise);
    EXPECT_FLOAT_EQ(label->color.a, 1.0f);

    // Fading out: still shown one frame before the end of the fade, given back after it.
    Frames(fadeFrames - 1);
    EXPECT_TRUE(obj->ActiveSelf());
    EXPECT_EQ(obj->GetTransform()->Parent(), root);
    EXPECT_GT(label->color.a, 0.0f);
    EXPECT_LT(label->color.a, 1.0f);
    // Goes from one frame before the end of the fade to one after it.
    Frames(2);
    EXPECT_FALSE(obj->ActiveSelf());
    EXPECT_EQ(obj->GetTransform()->Parent(), nullptr);
    // The label is left transparent, so the pooled copy doesn't flash its old text when it is next
    // taken.
    EXPECT_FLOAT_EQ(label->color.a, 0.0f);
}

TEST_F(MessagesTest, AMessageWithoutAPositionKeepsItsWorldPlaceAndPooledMessagesAreReused)
{
    Hub().MessageService();
    Ask("Damage", "1", 0.5f);
    GameObject* first = root->GetChild(0)->GetGameObject();
    // A resting copy sits at the scene's root at the origin: parenting keeps that place.
    ExpectNear(first->GetTransform()->Position(), Vector3::zero);
    // The whole life is the show duration plus the fade out; the two extra frames cover the
    // fraction lost in the cast and the frame that gives the copy back.
    Frames(static_cast<int>((0.5f + MessageService::FadeDuration) / kFrame) + 2);
    // The copy has to be resting before the second request, or a new one would rightly be made and
    // the reuse check would mean nothing.
    ASSERT_FALSE(first->ActiveSelf());

    Ask("Damage", "2", 0.5f);
    ASSERT_EQ(root->ChildCount(), 1);
    EXPECT_EQ(root->GetChild(0)->GetGameObject(), first);
    // The reused copy must show the new text, not the one it had before.
    EXPECT_EQ(first->GetComponent<Brimrock::Ui::IngameMessage>()->Label()->text, "-2");
}

TEST_F(MessagesTest, AnUnknownTypeOrATemplateWithoutAMessageShowsNothingAndWarns)
{
    Hub().MessageService();
    LogCapture capture;
    Ask("NoSuchType", "x", 1.0f);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "NoSuchType"));
    // This type is known but its template has no message component, so the warning names the
    // template's path where the first one names the type.
    Ask("Bare", "x", 1.0f);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Ui/Bare"));
    EXPECT_EQ(capture.Count(LogType::Warning), 2);
    EXPECT_EQ(capture.Count(LogType::Error), 0);
    // Covers the bare template too: its copy must not stay behind under the root.
    EXPECT_EQ(root->ChildCount(), 0);
}
