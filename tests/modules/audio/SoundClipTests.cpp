// Clips by link (blocking, asynchronous, failing, shared, preloaded), the sound table as
// content, and the manager as a start-up queue service.
#include "tests/modules/audio/SoundFixture.h"

#include "framework/startup/InitializationQueue.h"
#include "framework/storage/StatisticsManager.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace SoundTest;
using Engine::LogCapture;
using Engine::LogType;
using testing::ElementsAre;

namespace {

// Tests that rebuild the fixture inside a loop get a new manager each time, so a key such as
// "broken" can be added again without meeting the earlier configuration.
class SoundClipTest : public SoundTestBase {};

TEST_F(SoundClipTest, ADirectOrBlockingClipPlaysAtOnce)
{
    AddClip("direct", 1.0f);
    AddLinked("blocking", "Sounds/clip_a", false);
    // "direct" holds a ready clip and "blocking" has to read its file inside Play, yet both are
    // checked with no frame in between. That is what separates them from the asynchronous link.
    for (const char* key : {"direct", "blocking"}) {
        SCOPED_TRACE(key);
        auto* instance = Wrapper(manager->Play(key, nullptr));
        ASSERT_TRUE(instance);
        ASSERT_TRUE(instance->Source()->clip);
        EXPECT_TRUE(instance->Source()->IsPlaying());
    }
    // Index 1 is the second play of the loop, because active sounds are listed in the order they
    // were started. No frame has run, so nothing can have been reaped and shifted the index.
    EXPECT_EQ(manager->FindConfig("blocking")->LoadedClip(), Wrapper(manager->ActiveSounds()[1].Get())->Source()->clip)
        << "the loaded clip is kept on the configuration";
}

TEST_F(SoundClipTest, AnAsynchronousClipStartsWhenItArrivesAndIsSharedOnceLoaded)
{
    auto config = AddLinked("async", "Sounds/clip_a", true);
    // Two plays before the clip exists: both instances must wait for the same load, and each must
    // be handed its result when it completes.
    auto* first = Wrapper(manager->Play("async", nullptr));
    auto* second = Wrapper(manager->Play("async", nullptr));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->Source()->clip) << "on its way";
    EXPECT_FALSE(first->Source()->IsPlaying());
    // While the load is pending the request and the real state differ: the wrapper wants to play,
    // but its source is not playing. IsDone must not read that silence as the end, or the
    // per-frame pass would reap the instance before its clip came.
    EXPECT_TRUE(first->IsPlayingRequested());
    EXPECT_FALSE(first->IsDone()) << "a pending load is not an end";

    // Three frames let the load finish but are just 0.05 s, far less than the 0.5 s of clip_a, so
    // the instances are still playing when they are checked.
    Frames(3);
    ASSERT_TRUE(config->LoadedClip());
    EXPECT_EQ(first->Source()->clip, config->LoadedClip());
    EXPECT_EQ(second->Source()->clip, config->LoadedClip()) << "one clip for every instance";
    EXPECT_TRUE(first->Source()->IsPlaying());
    EXPECT_TRUE(first->DidStart() || first->Time() > 0.0f);

    // Now cached: a play has its clip before it returns.
    auto* third = Wrapper(manager->Play("async", nullptr));
    EXPECT_EQ(third->Source()->clip, config->LoadedClip());
    EXPECT_TRUE(third->Source()->IsPlaying());

    // A configuration with its direct clip set reports that one.
    auto direct = Engine::AudioClip::Create("direct", 100, 1, 44100);
    // The configuration still holds the clip it loaded by link, so this shows the order of choice:
    // a directly set clip wins over a loaded one.
    config->clip = direct;
    EXPECT_EQ(config->Clip(), direct);
}

TEST_F(SoundClipTest, AClipThatCannotLoadEndsItsSoundWithAWarningAndItsCallback)
{
    struct Case {
        const char* name;
        const char* resource;
        bool async;
        bool loop;
    };
    const Case cases[] = {
        {"asynchronous, missing file", "Sounds/missing", true, false},
        {"asynchronous, looping", "Sounds/missing", true, true},
        {"blocking, missing file", "Sounds/missing", false, true},
        {"not a clip", "Sounds/not_a_clip", true, false},
    };
    WriteResource("Sounds/not_a_clip.json", R"({"$type": "Modules.Sound.SoundConfig"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteResource("Sounds/not_a_clip.json", R"({"$type": "Modules.Sound.SoundConfig"})");
        AddLinked("broken", c.resource, c.async, c.loop);
        int finished = 0;
        LogCapture log;
        auto* instance = manager->Play("broken", [&](IAudioSourceWrapper*) { ++finished; });
        ASSERT_TRUE(instance);
        const SoundHandle handle(instance);
        Frames(4);
        EXPECT_TRUE(log.Contains(LogType::Warning, "SoundConfig with key broken: clip load failed: "));
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(handle.IsAlive()) << "reaped, no place held";
        EXPECT_TRUE(manager->ActiveSounds().empty());
    }
}

TEST_F(SoundClipTest, ALinkWithNothingBehindItFailsAtOnceInsteadOfWaiting)
{
    // The configuration is used on its own, without being added to the manager, so the result
    // comes from the load itself and not from the per-frame pass.
    auto config = std::make_shared<SoundConfig>();
    config->isAddressableAsset = true;
    config->addressableClip = Corvel::AssetLink::FromGuid("0123456789abcdef0123456789abcdef");
    auto load = config->LoadAddressableAsync();
    // Checked before any frame runs. A load that stayed pending here would keep its sound waiting,
    // since a pending load does not count as an end.
    ASSERT_TRUE(load.IsCompleted());
    EXPECT_TRUE(load.IsFaulted());
    EXPECT_TRUE(load.Exception());
    // The blocking form reports the same failure by throwing, while the asynchronous form above
    // stores it in the returned load.
    EXPECT_THROW(config->LoadAddressable(), std::runtime_error);
    // Having the flag and a link set is not enough: the configuration has a clip source only if
    // the link leads somewhere.
    EXPECT_FALSE(config->HasClipSource());
}

TEST_F(SoundClipTest, PreloadsStartOnlyWhenTheQueueInitializesTheManager)
{
    auto config = AddLinked("theme", "Sounds/theme", true, true);
    config->shouldUsePreload = true;
    auto plain = AddLinked("plain", "Sounds/clip_a", true);
    // The same number of frames is enough for the load further down, so an empty clip here means
    // that no load was started, not that it is late.
    Frames(3);
    EXPECT_FALSE(config->LoadedClip()) << "creation preloads nothing";

    int completed = 0;
    manager->InitializeService(nullptr, [&] { ++completed; }, [&](auto*, auto) { ADD_FAILURE() << "no error"; });
    // Completion is reported before InitializeService returns, with no frame in between.
    EXPECT_EQ(completed, 1);
    Frames(3);
    EXPECT_TRUE(config->LoadedClip());
    EXPECT_FALSE(plain->LoadedClip()) << "only what is marked";
}

TEST_F(SoundClipTest, TheManagerReadsTheSwitchesAtCreationAndAgainAtItsStart)
{
    auto statistics = std::make_shared<Corvel::StatisticsManager>();
    statistics->SetIsMusicEnabled(false);
    // The fixture created the manager before this service was registered, so at creation it found
    // no stored switches and left music on.
    Modules::General::Services::CreateServiceSingleton<Modules::General::IStatisticsManager, Corvel::StatisticsManager>(
        statistics);
    EXPECT_TRUE(manager->IsMusicEnabled()) << "made before the statistics were there";
    // Null callbacks are accepted. This second reading picks up the stored value, and music goes
    // from on to off.
    manager->InitializeService(nullptr, nullptr, nullptr);
    EXPECT_FALSE(manager->IsMusicEnabled());
    EXPECT_TRUE(manager->IsSoundEnabled());
    EXPECT_EQ(manager->StatisticsService(), statistics);
    // The switches flow one way, from the statistics to the manager; a change made on the manager
    // is not written back.
    manager->SetIsMusicEnabled(true);
    EXPECT_FALSE(statistics->IsMusicEnabled()) << "the manager stores no switch";
}

// ---------------------------------------------------------------- content

TEST_F(SoundClipTest, TheSoundTableLoadsInOrderAndSkipsWhatItCannotRead)
{
    // The instance prefab is written before the prefab that refers to it is loaded, so the
    // reference can be resolved.
    WriteResource("Prefabs/Instance.json", R"({"$type": "GameObject", "name": "Instance", "components": [
        {"$type": "AudioSource", "playOnAwake": false},
        {"$type": "Modules.Sound.AudioSourceWrapper", "source": {"$path": ""}}]})");
    // The keys are deliberately not alphabetical: a table that sorted them would give alpha before
    // zeta and fail below. The four bad entries differ in kind: a field of the wrong type, a
    // number, a null and an object of another type.
    WriteResource("Prefabs/Sounds.json", R"({"$type": "GameObject", "name": "Sounds", "components": [
        {"$type": "Modules.Sound.SoundManager", "silenceNoSoundExceptions": true, "maxSoundsCount": 4,
         "audioSourceWrapperTemplate": {"$ref": "Prefabs/Instance"},
         "soundsLimiter": {"zeta": 2},
         "soundConfigs": {
           "zeta": {"$type": "Modules.Sound.SoundConfig", "volume": 0.5,
                    "clip": {"$type": "AudioClip", "length": 1, "channels": 1, "frequency": 44100}},
           "broken": {"$type": "Modules.Sound.SoundConfig", "volume": "loud"},
           "alpha": {"$type": "Modules.Sound.SoundConfig", "soundType": 1, "loop": true,
                     "clip": {"$type": "AudioClip", "length": 2, "channels": 1, "frequency": 44100}},
           "number": 5,
           "nothing": null,
           "stranger": {"$type": "AudioClip", "length": 1}
         }}]})");
    LogCapture log;
    Engine::GameObject* prefab = Engine::Resources::LoadPrefab("Prefabs/Sounds");
    ASSERT_TRUE(prefab) << "one broken sound does not cost the table";
    const auto* loaded = prefab->GetComponent<SoundManager>();
    ASSERT_TRUE(loaded);
    std::vector<std::string> keys;
    for (const auto& [key, config] : loaded->soundConfigs.entries) keys.push_back(key);
    EXPECT_THAT(keys, ElementsAre("zeta", "alpha")) << "in the file's order";
    for (const char* where : {"soundConfigs.broken.volume", "soundConfigs.number", "soundConfigs.nothing", "soundConfigs.stranger"})
        EXPECT_TRUE(log.Contains(LogType::Warning, where)) << where;
    EXPECT_TRUE(log.Contains(LogType::Warning, "Sounds.json")) << "the file is named";
    EXPECT_TRUE(log.Contains(LogType::Warning, "; the sound is skipped"));
    EXPECT_EQ(log.Count(LogType::Error), 0u);

    // A copy of the template is a working manager.
    Modules::General::Services::ResetForTests();
    Corvel::AutoSingleton<SoundManager>::ResetForTests();
    // The fixture's manager must be gone before the copy is made, so that the singleton resolves
    // to the copy. From here on the fixture's manager pointer is dead and the test uses copy
    // instead.
    Engine::DestroyImmediate(manager->GetGameObject());
    Corvel::AutoSingleton<SoundManager>::ResetForTests();
    auto* copy = Engine::Instantiate(prefab)->GetComponent<SoundManager>();
    EXPECT_EQ(SoundManager::Instance(), copy);
    // Playing needs an instance template, so a non-null result also shows that the reference to
    // Prefabs/Instance came through loading and copying.
    auto* alpha = Wrapper(copy->Play("alpha", nullptr));
    ASSERT_TRUE(alpha);
    // The file's "soundType": 1 is read as Music.
    EXPECT_EQ(alpha->TypeOfSound(), SoundType::Music);
    EXPECT_TRUE(alpha->Loop());
    EXPECT_EQ(alpha->GetGameObject()->Name(), "alpha");
    EXPECT_EQ(copy->soundsLimiter.at("zeta"), 2);
    EXPECT_EQ(copy->maxSoundsCount, 4);
}

TEST_F(SoundClipTest, TheQueueMakesRegistersAndStartsTheManagerFromItsTemplate)
{
    WriteResource("Prefabs/Instance.json", R"({"$type": "GameObject", "components": [
        {"$type": "AudioSource", "playOnAwake": false},
        {"$type": "Modules.Sound.AudioSourceWrapper", "source": {"$path": ""}}]})");
    WriteResource("Prefabs/Sounds.json", R"({"$type": "GameObject", "components": [
        {"$type": "Modules.Sound.SoundManager", "audioSourceWrapperTemplate": {"$ref": "Prefabs/Instance"},
         "soundConfigs": {"hit": {"$type": "Modules.Sound.SoundConfig",
                                   "clip": {"$type": "AudioClip", "length": 1, "channels": 1, "frequency": 44100}}}}]})");
    // The queue has to create the manager itself, so the fixture's is removed first and its
    // pointer must not be used again in this test.
    Engine::DestroyImmediate(manager->GetGameObject());
    Corvel::AutoSingleton<SoundManager>::ResetForTests();
    // The queue is a singleton that outlives a test, so it is reset here and at the end to keep
    // services and callbacks from passing between tests. The callback below refers to a local
    // variable.
    Modules::General::InitializationQueue::ResetForTests();
    LogCapture log;
    bool complete = false;
    Modules::General::InitializationQueue::Instance()
        .SetOnComplete([&] { complete = true; })
        .AddService<SoundManager>(Engine::Resources::LoadPrefab("Prefabs/Sounds"))
        .Apply();
    // No frame has run since Apply, so the whole start-up, from creation to completion, happens
    // within that call.
    EXPECT_TRUE(complete);
    auto registered = Modules::General::Services::SoundManager();
    ASSERT_TRUE(registered);
    // The component is cast to the interface so that both sides are compared as the same pointer
    // type; the registry must hold this very instance and not a second one.
    EXPECT_EQ(registered.get(), static_cast<Modules::General::ISoundManager*>(SoundManager::InstanceIfExist()));
    EXPECT_TRUE(registered->ContainsSound("hit"));
    EXPECT_EQ(log.Count(LogType::Warning), 0u) << "one manager, made once";
    Modules::General::InitializationQueue::ResetForTests();
}

} // namespace
