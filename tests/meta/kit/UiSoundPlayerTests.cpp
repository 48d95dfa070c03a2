// The kit's UI sound player: what a play does in each mode, when it plays by itself, the
// click gate, the haptic, and missing services.
#include "meta/kit/SettingsEvents.h"
#include "meta/kit/UiSoundPlayer.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "engine/sdk/Haptics.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/types/Exceptions.h"
#include "engine/ui/Selectable.h"
#include "framework/common/SingletonComponent.h"
#include "framework/events/EventAggregator.h"
#include "framework/startup/Services.h"
#include "framework/storage/StatisticsManager.h"
#include "modules/audio/SoundManager.h"
#include "tests/support/EngineFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using Engine::GameObject;
using Engine::LogCapture;
using Engine::LogType;
using Engine::Sdk::HapticTypes;
using Modules::Audio::SoundManager;
using Modules::Quillon::UiSoundPlayer;
using Modules::Quillon::UiSoundTriggerType;
using Modules::Quillon::UiType;
using testing::ElementsAre;

namespace {

// Each test registers just the services it needs through the helpers below. A player finds them
// through the registry, so leaving a helper out is how a missing service is tested.
class UiSoundPlayerTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Modules::General::Services::ResetForTests();
        // The singleton keeps its instance outside the registry, so emptying the registry alone
        // would leave the sound manager of an earlier test in place.
        Corvel::AutoSingleton<SoundManager>::ResetForTests();
        Engine::Sdk::Haptics::Reset();
        stored = Engine::AudioClip::Create("stored", 44100, 1, 44100);
        own = Engine::AudioClip::Create("own", 44100, 1, 44100);
    }
    void TearDown() override
    {
        // The registry shares ownership of the manager, so it lets go before the engine's objects
        // are torn down.
        Modules::General::Services::ResetForTests();
        EngineTest::TearDown();
        Corvel::AutoSingleton<SoundManager>::ResetForTests();
    }

    // The registry's sound manager (as the start-up queue registers it), silenced as the
    // game's is, with "known" in its table.
    void RegisterManager()
    {
        manager = GameObject::Create("Sounds")->AddComponent<SoundManager>();
        // With this flag an unknown key starts nothing. Without it the manager throws
        // KeyNotFoundException, which a later test relies on.
        manager->silenceNoSoundExceptions = true;
        manager->AddSound("known", stored, false, -1);
        // The registry has to share the ownership that the component already has. Wrapping the raw
        // pointer in a new shared_ptr would delete the component twice. The cast is needed because
        // shared_from_this gives a pointer to a base type.
        Modules::General::Services::CreateServiceSingleton<Modules::General::ISoundManager, SoundManager>(
            std::dynamic_pointer_cast<SoundManager>(manager->shared_from_this()));
    }
    void RegisterStatistics(bool vibration)
    {
        statistics = std::make_shared<Corvel::StatisticsManager>();
        statistics->SetIsVibrationEnabled(vibration);
        Modules::General::Services::CreateServiceSingleton<Modules::General::IStatisticsManager, Corvel::StatisticsManager>(
            statistics);
    }

    // A player on an inactive object, so that its fields are set before it wakes.
    UiSoundPlayer* MakePlayer(UiType type, const std::string& key, UiSoundTriggerType trigger = UiSoundTriggerType::None,
                              Engine::Transform* parent = nullptr)
    {
        GameObject* go = GameObject::Create("Player");
        go->SetActive(false);
        // The parent is set while the object is still inactive, so the player is already below its
        // button when it wakes.
        if (parent) go->GetTransform()->SetParent(parent, false);
        auto* player = go->AddComponent<UiSoundPlayer>();
        player->uiType = type;
        player->trigger = trigger;
        player->vibrationType = HapticTypes::LightImpact;
        // The two modes read their key from different fields. The unused one stays empty, so a
        // player that read the wrong field would not play the expected clip.
        if (type == UiType::Clip) {
            player->newSoundKey = key;
            player->clip = own;
        } else {
            player->soundKey = key;
        }
        return player;
    }

    // The clips of the sounds played so far, by name.
    std::vector<std::string> PlayedClips() const
    {
        std::vector<std::string> out;
        for (const auto& h : manager->ActiveSounds())
            if (h.IsAlive() && h->Source()->clip) out.push_back(h->Source()->clip->Name());
        return out;
    }
    // The click goes straight to the player's own object and not to a button above it, so whether
    // the button is usable has to be checked by the player.
    static void Click(UiSoundPlayer* player)
    {
        Engine::PointerEventData data;
        Engine::ExecuteEvents::Execute(player->GetGameObject(), data, Engine::ExecuteEvents::pointerClickHandler);
    }

    // Owned by its game object. It is null until RegisterManager and must not be used after
    // TearDown, which does not clear it.
    SoundManager* manager = nullptr;
    std::shared_ptr<Corvel::StatisticsManager> statistics;
    std::shared_ptr<Engine::AudioClip> stored;
    std::shared_ptr<Engine::AudioClip> own;
};

TEST_F(UiSoundPlayerTest, APlayTakesTheStoredSoundOrRegistersItsOwnClipThenTheHaptic)
{
    struct Case {
        UiType type;
        const char* key;
        bool vibration;
        std::vector<std::string> played;
        const char* logLine; // nullptr: none
    };
    // In clip mode a key that the table already holds wins over the player's own clip: "known"
    // plays "stored", while "fresh" is first registered with the player's clip and then plays
    // "own".
    const Case cases[] = {
        {UiType::ExistingKey, "known", true, {"stored"}, nullptr},
        {UiType::ExistingKey, "unknown", true, {}, nullptr},
        {UiType::ExistingKey, "", false, {}, "Sound key is null or empty"},
        {UiType::Clip, "known", false, {"stored"}, nullptr},
        {UiType::Clip, "fresh", true, {"own"}, nullptr},
        {UiType::Clip, "", true, {}, "Sound key or AudioClip is null or empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.type == UiType::Clip ? "clip" : "key") << " '" << c.key << "' vibration "
                                        << c.vibration);
        // Each row gets an empty record of sounds and haptics. The test framework has already run
        // SetUp once and runs TearDown once more at the end, so tearing down first keeps the calls
        // in pairs.
        TearDown();
        SetUp();
        RegisterManager();
        RegisterStatistics(c.vibration);
        UiSoundPlayer* player = MakePlayer(c.type, c.key);
        // The capture starts after the set-up, so the count below covers just what Play logs.
        LogCapture log;
        // The player's object is still inactive here, so Play has to work without the player ever
        // having been enabled.
        player->Play();
        EXPECT_EQ(PlayedClips(), c.played);
        if (c.logLine) {
            const auto entries = log.Entries();
            EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                    [&](const Engine::LogEntry& e) { return e.type == LogType::Log && e.message == c.logLine; }),
                      1);
        }
        // The haptic follows in every case, also after a log line.
        EXPECT_EQ(Engine::Sdk::Haptics::Record(),
                  c.vibration ? std::vector<HapticTypes>{HapticTypes::LightImpact} : std::vector<HapticTypes>{});
        EXPECT_EQ(manager->FindConfig("known")->Clip(), stored) << "a held key is never replaced";
        if (c.type == UiType::Clip && std::string(c.key) == "fresh") {
            EXPECT_EQ(manager->FindConfig("fresh")->Clip(), own);
            EXPECT_EQ(manager->soundsLimiter.count("fresh"), 0u) << "no limit is set";
        }
    }
}

TEST_F(UiSoundPlayerTest, ItPlaysByItselfAtItsTriggerAndAClickOnlyThroughAUsableButton)
{
    // The button sits on the parent object. Without one a click plays, and with one it plays only
    // while the button is interactable.
    enum class Gate { NoButton, Interactable, NotInteractable };
    // Moments in order: enable, first frame, click, disable, enable again, disable, destroy.
    struct Case {
        UiSoundTriggerType trigger;
        // The number of sounds started during each of the seven moments, not a running total.
        // OnStart plays in the first frame and not when the object is enabled again.
        std::vector<int> plays;
    };
    const Case cases[] = {
        {UiSoundTriggerType::None, {0, 0, 0, 0, 0, 0, 0}},
        {UiSoundTriggerType::OnClick, {0, 0, 1, 0, 0, 0, 0}},
        {UiSoundTriggerType::OnEnable, {1, 0, 0, 0, 1, 0, 0}},
        {UiSoundTriggerType::OnDisable, {0, 0, 0, 1, 0, 1, 0}},
        {UiSoundTriggerType::OnStart, {0, 1, 0, 0, 0, 0, 0}},
        {UiSoundTriggerType::OnDestroy, {0, 0, 0, 0, 0, 0, 1}},
    };
    for (Gate gate : {Gate::NoButton, Gate::Interactable, Gate::NotInteractable})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "trigger " << static_cast<int>(c.trigger) << ", gate " << static_cast<int>(gate));
            TearDown();
            SetUp();
            RegisterManager();
            RegisterStatistics(false);
            Engine::Transform* parent = nullptr;
            if (gate != Gate::NoButton) {
                GameObject* holder = GameObject::Create("Button");
                holder->AddComponent<Engine::Button>()->interactable = gate == Gate::Interactable;
                parent = holder->GetTransform();
            }
            UiSoundPlayer* player = MakePlayer(UiType::ExistingKey, "known", c.trigger, parent);
            GameObject* go = player->GetGameObject();
            std::vector<int> plays;
            int before = 0;
            // Taking the difference to the count before the action ties each sound to its moment,
            // so one played too early or twice shows up at the right index.
            auto moment = [&](auto&& act) {
                act();
                plays.push_back(manager->StartedCount() - before);
                before = manager->StartedCount();
            };
            moment([&] { go->SetActive(true); });
            moment([&] { Engine::Runtime::Step(1.0 / 60.0); });
            moment([&] { Click(player); });
            moment([&] { go->SetActive(false); });
            moment([&] { go->SetActive(true); });
            moment([&] { go->SetActive(false); });
            // The object is already inactive when it is destroyed, so OnDisable does not play a
            // third time here, while OnDestroy still does.
            moment([&] { Engine::Destroy(go); });
            std::vector<int> expected = c.plays;
            // Index 2 is the click. The gate holds back clicks alone: the other triggers play as
            // usual below a button that cannot be used.
            if (c.trigger == UiSoundTriggerType::OnClick && gate == Gate::NotInteractable) expected[2] = 0;
            EXPECT_EQ(plays, expected);
        }
}

TEST_F(UiSoundPlayerTest, TwoPlayersOfOneNewKeyBothPlayTheClipRegisteredFirst)
{
    RegisterManager();
    UiSoundPlayer* first = MakePlayer(UiType::Clip, "coin");
    UiSoundPlayer* second = MakePlayer(UiType::Clip, "coin");
    // A clip of another name, so the list of played clips tells which of the two was used. The
    // second player finds the key taken and leaves its own clip aside.
    second->clip = Engine::AudioClip::Create("other", 100, 1, 44100);
    first->Play();
    second->Play();
    EXPECT_THAT(PlayedClips(), ElementsAre("own", "own"));
    Engine::Destroy(first->GetGameObject());
    EXPECT_TRUE(manager->ContainsSound("coin")) << "the table keeps it after the player is gone";
}

TEST_F(UiSoundPlayerTest, AMissingServiceSkipsOnlyItsOwnStep)
{
    RegisterStatistics(true);
    UiSoundPlayer* player = MakePlayer(UiType::ExistingKey, "known");
    // The kind None does not switch the haptic off. That is decided by the vibration setting in
    // the statistics service, which is on here.
    player->vibrationType = HapticTypes::None;
    EXPECT_NO_THROW(player->Play()) << "no sound manager registered";
    EXPECT_EQ(Engine::Sdk::Haptics::Record(), std::vector<HapticTypes>{HapticTypes::None})
        << "a vibration of kind None is still asked for";

    // This also removes the statistics service, but the player used it in its first play and holds
    // on to it. The sound manager was not found then, and a miss is not kept, so the player looks
    // for it again.
    Modules::General::Services::ResetForTests();
    Engine::Sdk::Haptics::Reset();
    RegisterManager();
    player->Play();
    EXPECT_THAT(PlayedClips(), ElementsAre("stored")) << "found once it is registered";
    EXPECT_EQ(Engine::Sdk::Haptics::Record().size(), 1u) << "the statistics service found first is kept";

    Engine::Sdk::Haptics::Reset();
    // A new player has kept nothing from before, so it finds the sound manager but no statistics
    // service, and the haptic step drops out.
    player = MakePlayer(UiType::ExistingKey, "known");
    player->Play();
    // Both names are listed because the sound of the earlier play is still active.
    EXPECT_THAT(PlayedClips(), ElementsAre("stored", "stored"));
    EXPECT_TRUE(Engine::Sdk::Haptics::Record().empty()) << "no statistics service";
}

TEST_F(UiSoundPlayerTest, AnUnknownKeyIsPassedOnAsTheManagerTakesIt)
{
    RegisterManager();
    // RegisterManager silences the manager, so the flag is turned back before the play. The player
    // does not catch the exception, and it reaches the caller of Play.
    manager->silenceNoSoundExceptions = false;
    UiSoundPlayer* player = MakePlayer(UiType::ExistingKey, "unknown");
    EXPECT_THROW(player->Play(), Engine::KeyNotFoundException);
}

TEST_F(UiSoundPlayerTest, EachSettingsEventCarriesTheNewValueOnTheFrameworkBus)
{
    // Both handlers write into one list, so the final comparison also shows that each event
    // reached just the handler of its own type, and in the order of dispatch.
    std::vector<std::string> heard;
    auto music = Corvel::Ioc::EventDispatcher::Subscribe<Modules::Quillon::MusicValueChanged>(
        std::function<void(const Modules::Quillon::MusicValueChanged&)>(
            [&](const auto& e) { heard.push_back(std::string("music ") + (e.isOn ? "on" : "off")); }));
    auto sound = Corvel::Ioc::EventDispatcher::Subscribe<Modules::Quillon::SoundValueChanged>(
        std::function<void(const Modules::Quillon::SoundValueChanged&)>(
            [&](const auto& e) { heard.push_back(std::string("sound ") + (e.isOn ? "on" : "off")); }));
    // The value is left as it is made, so the expected "music off" also fixes false as the
    // default. The sound event is switched on to show the other value.
    Modules::Quillon::MusicValueChanged off;
    Corvel::Ioc::EventDispatcher::Dispatch(off);
    Modules::Quillon::SoundValueChanged on;
    on.isOn = true;
    Corvel::Ioc::EventDispatcher::Dispatch(on);
    // The handlers refer to the local list, so they have to leave the bus before the test returns.
    Corvel::Ioc::EventDispatcher::Unsubscribe(music);
    Corvel::Ioc::EventDispatcher::Unsubscribe(sound);
    EXPECT_THAT(heard, ElementsAre("music off", "sound on"));
    EXPECT_EQ(Engine::TypeOf<Modules::Quillon::VibrationValueChanged>()->FullName(), "Modules.Quillon.VibrationValueChanged");
}

} // namespace
