// The older sound module's streaming clip buffer, streaming and native sound objects and the
// native sound bridge. The streaming-assets folder is a temporary copy of the fixtures, so a
// test may add a file after a failed read; the bridge's back-end is empty, so its calls are
// watched through its test recorder and its reports raised by hand.
#include "LegacySoundFixture.h"

#include "engine/content/Resources.h"
#include "engine/core/Application.h"
#include "framework/common/AssetLink.h"
#include "modules/audio/NativeSoundObject.h"
#include "modules/audio/StreamingAudioBuffer.h"
#include "modules/audio/StreamingSoundObject.h"
#include "modules/audio/ZuSoundManager.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>

namespace LegacySoundTest {
namespace {

namespace fs = std::filesystem;
using Engine::AudioClip;
using Engine::AudioDataLoadState;
using Engine::LogCapture;
using Engine::LogType;

// The folder comes from the build as a macro. Tests only read from it and write to their own copy.
const fs::path kFixtures = BRIM_LEGACY_SOUND_FIXTURES;

// The path names the StreamingAssets folder, behind which the buffer cuts it to build the file's
// URL.
std::string ProjectPath(const std::string& file) { return "Assets/StreamingAssets/Sounds/" + file + ".ogg"; }

// Runs the older module against real files. Each test gets its own content folder, fresh settings
// and a streaming template; the helpers request clips from the manager's buffer and run frames
// until the answers are in.
class LegacyStreamingTest : public LegacySoundTest {
protected:
    // Called during the base SetUp, before the engine reads its configuration, which is why SetUp
    // can use contentDir right after the base call.
    void Configure(Engine::RuntimeConfig& config) override
    {
        contentDir = BrimTest::FreshDataDir("legacy-streaming-content");
        fs::create_directories(contentDir);
        fs::copy(kFixtures / "StreamingAssets", fs::path(contentDir) / "StreamingAssets", fs::copy_options::recursive);
        // Three files of one size, for the budget cases.
        for (const char* copy : {"A", "B", "C", "D"})
            fs::copy_file(kFixtures / "StreamingAssets/Sounds/Short.ogg",
                          fs::path(contentDir) / "StreamingAssets/Sounds" / (std::string(copy) + ".ogg"));
        config.contentDir = contentDir;
    }

    void SetUp() override
    {
        LegacySoundTest::SetUp();
        // Settings, bridge and native objects keep static state that would carry over from an
        // earlier test in the same process.
        ZuSoundsSettings::ResetInstanceForTests();
        ZuSoundManager::ResetForTests();
        NativeSoundObject::ResetForTests();
        // What one A-sized clip counts for in the buffer, in MB. Budgets are written as multiples
        // of it, so the cases do not depend on the fixture's actual size.
        unit = static_cast<float>(fs::file_size(fs::path(contentDir) / "StreamingAssets/Sounds/A.ogg")) *
               StreamingAudioBuffer::MB_MULTIPLIER;

        Engine::GameObject* templates = Engine::GameObject::Create("StreamingTemplates");
        // The holder is switched off first, so the template placed under it is not active in the
        // scene while its components are added.
        templates->SetActive(false);
        Engine::GameObject* streaming = Engine::GameObject::Create("StreamingTemplate");
        streaming->GetTransform()->SetParent(templates->GetTransform(), false);
        auto* source = streaming->AddComponent<Engine::AudioSource>();
        source->playOnAwake = false;
        // The source is wired by hand, as the object has no scene asset to take it from.
        streaming->AddComponent<StreamingSoundObject>()->source = source;
        streaming->AddComponent<Corvel::PoolObjectMarker>();
        manager->StreamingSoundTemplate = streaming->GetComponent<StreamingSoundObject>();
        // Owned by the manager, so this pointer is good only as long as the manager lives.
        buffer = manager->StreamingBuffer();
    }

    void TearDown() override
    {
        // The engine goes down first: resetting the statics or deleting the folder earlier would
        // pull them from under running objects and reads.
        LegacySoundTest::TearDown();
        ZuSoundsSettings::ResetInstanceForTests();
        ZuSoundManager::ResetForTests();
        NativeSoundObject::ResetForTests();
        // With an error code, remove_all reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(contentDir, ignored);
    }

    // Limits in units of one A-sized clip, with the default spacing unless given.
    static void Limits(float maxBuffer, float toUnload, float delay = 0.5f)
    {
        // Changes the shared instance, so the limits hold from the next load on. If no instance
        // exists yet, this call creates it and logs the warning about defaults.
        auto settings = ZuSoundsSettings::Instance();
        settings->maxBufferSize = maxBuffer;
        settings->clipsSizeToUnload = toUnload;
        settings->delayToUnloadClip = delay;
    }

    // Frames with a short real pause each: the "file://" reads finish on the web thread.
    static bool FramesUntil(const std::function<bool()>& done, int maxFrames = 3000)
    {
        // The condition is checked before each frame, so nothing runs if it already holds. The cap
        // of 3000 frames with at least 0.3 ms each allows about a second or more of real time
        // before the wait gives up.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        // One last look, for an answer that came in the final frame.
        return done();
    }

    // Keeps "answered" apart from the clip, because a null clip is a valid answer to a failed
    // read.
    struct Answer {
        bool answered = false;
        std::shared_ptr<AudioClip> clip;
    };

    // Starts a load and returns without waiting. The answer may already be filled in on return, as
    // with a cached clip or a disabled buffer.
    std::shared_ptr<Answer> Request(const std::string& name, const std::string& path = {})
    {
        auto answer = std::make_shared<Answer>();
        // The callback shares ownership of the answer, so a reply that comes after the test has
        // dropped its copy still writes to live memory.
        buffer->LoadClip(name, path.empty() ? ProjectPath(name) : path, false, [answer](std::shared_ptr<AudioClip> clip) {
            answer->answered = true;
            answer->clip = std::move(clip);
        });
        return answer;
    }

    // Waits for the clip and returns it, or null if the read failed. A timeout is reported with
    // the name and also returns null.
    std::shared_ptr<AudioClip> Load(const std::string& name)
    {
        auto answer = Request(name);
        EXPECT_TRUE(FramesUntil([&] { return answer->answered; })) << name;
        return answer->clip;
    }

    std::shared_ptr<SoundItem> AddStreamingItem(const std::string& name, const std::string& file)
    {
        auto item = std::make_shared<SoundItem>();
        item->Name = name;
        // Only the reference is set and no direct clip, which makes the variant a streaming one.
        auto sub = std::make_shared<SoundSubItem>();
        sub->clipref = Corvel::AssetLink(ProjectPath(file));
        item->subItems.push_back(sub);
        effects->AudioItems.push_back(item);
        return item;
    }

    StreamingSoundObject* PlayStreaming(const std::string& itemName)
    {
        // Plays at a position, so no listener is involved. The cast gives null both for a refused
        // play and for an object of another kind.
        return dynamic_cast<StreamingSoundObject*>(SoundsManager::Play(itemName, Engine::Vector3{}));
    }

    bool Cached(const std::string& name) const { return buffer->CachedClips().count(name) != 0; }

    std::string contentDir;
    float unit = 0.0f;
    StreamingAudioBuffer* buffer = nullptr;
};

// ---------------------------------------------------------------- settings

TEST_F(LegacyStreamingTest, SettingsWithoutAnAssetWarnAndTakeTheDefaults)
{
    // The capture has to be in place before the first Instance() call, since the warning is logged
    // while the instance is created.
    LogCapture capture;
    auto settings = ZuSoundsSettings::Instance();
    EXPECT_TRUE(capture.Contains(LogType::Warning, "No instance of ZuSoundsSettings found, using default values"));
    EXPECT_FLOAT_EQ(settings->MaxBufferSize(), 10.0f);
    EXPECT_FLOAT_EQ(settings->ClipsSizeToUnload(), 5.0f);
    EXPECT_FLOAT_EQ(settings->DelayToUnloadClip(), 0.5f);
}

TEST_F(LegacyStreamingTest, SettingsOutOfRangeAreWarnedAboutAndTakeTheirDefault)
{
    // NaN is false in every ordered comparison, so a plain "less than 0" test would let it
    // through; the infinities cover both ends of the range.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float bad : {-1.0f, nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        ZuSoundsSettings settings;
        settings.maxBufferSize = bad;
        // The one valid value among the three. It must stay and must not warn, so exactly two
        // warnings are left for the fields set to the bad value.
        settings.clipsSizeToUnload = 0.0f;
        settings.delayToUnloadClip = bad;
        LogCapture capture;
        // Called by hand, as this local object is not read from an asset.
        settings.OnAfterDeserialize();
        EXPECT_FLOAT_EQ(settings.maxBufferSize, 10.0f);
        EXPECT_FLOAT_EQ(settings.clipsSizeToUnload, 0.0f) << "0 is a limit, not an error";
        EXPECT_FLOAT_EQ(settings.delayToUnloadClip, 0.5f);
        EXPECT_EQ(capture.Count(LogType::Warning), 2u);
        EXPECT_TRUE(capture.Contains(LogType::Warning, "maxBufferSize"));
    }
}

// Uses a content folder that holds a settings asset. The folder is fixed when the engine starts,
// so these tests need a fixture of their own.
class LegacyStreamingSettingsContent : public BrimTest::EngineTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override { config.contentDir = (kFixtures / "SettingsContent").string(); }
};

TEST_F(LegacyStreamingSettingsContent, ANegativeBudgetInTheAssetFallsBackAndTheRestIsKept)
{
    ZuSoundsSettings::ResetInstanceForTests();
    LogCapture capture;
    auto settings = ZuSoundsSettings::Instance();
    EXPECT_TRUE(capture.Contains(LogType::Warning, "maxBufferSize"));
    EXPECT_FLOAT_EQ(settings->MaxBufferSize(), 10.0f);
    // Differs from the default of 5, as the delay below differs from 0.5, so both show that the
    // asset's valid values were read and kept.
    EXPECT_FLOAT_EQ(settings->ClipsSizeToUnload(), 2.0f);
    EXPECT_FLOAT_EQ(settings->DelayToUnloadClip(), 0.25f);
    // Drops the instance read from this asset, which would otherwise stay for a later test in the
    // same process.
    ZuSoundsSettings::ResetInstanceForTests();
}

// ---------------------------------------------------------------- buffer: loading

TEST_F(LegacyStreamingTest, ClipPathsAreTakenAfterTheStreamingAssetsFolderOrWhole)
{
    const std::string folder = buffer->StreamingAssetsPath();
    EXPECT_EQ(folder, "file://" + Engine::Application::StreamingAssetsPath());
    EXPECT_EQ(buffer->UrlFor("Assets/StreamingAssets/Sounds/A.ogg"), folder + "/Sounds/A.ogg");
    EXPECT_EQ(buffer->UrlFor("/Sounds/A.ogg"), folder + "/Sounds/A.ogg");
    EXPECT_EQ(buffer->UrlFor("Sounds/A.ogg"), folder + "Sounds/A.ogg") << "appended whole, no separator added";

    // A path without the folder name is read as given.
    auto clip = Load("Short");
    // The name is only the key and the clip's name; the file comes from the path, so the two may
    // differ.
    auto whole = Request("Whole", "/Sounds/Stereo.ogg");
    ASSERT_TRUE(FramesUntil([&] { return whole->answered; }));
    ASSERT_NE(whole->clip, nullptr);
    EXPECT_EQ(whole->clip->Channels(), 2);
    EXPECT_EQ(whole->clip->Name(), "Whole");
}

TEST_F(LegacyStreamingTest, ALoadedClipIsCachedWithItsSizeAndACacheHitAnswersWithinTheRequest)
{
    auto clip = Load("Long");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Name(), "Long");
    EXPECT_EQ(clip->Frequency(), 8000);
    const float size = static_cast<float>(fs::file_size(fs::path(contentDir) / "StreamingAssets/Sounds/Long.ogg")) *
                       9.7e-7f;
    // The size is reckoned from the bytes of the file, not from the decoded samples: a file of
    // 100000 bytes would count as 0.097.
    EXPECT_FLOAT_EQ(buffer->CachedClips().at("Long").MemorySize, size);
    EXPECT_FLOAT_EQ(buffer->CurrentBufferSize(), size);
    EXPECT_TRUE(buffer->LoadingClips().empty());

    // No frame runs between the request and the check, so the answer has to come from inside
    // LoadClip.
    auto hit = Request("Long");
    EXPECT_TRUE(hit->answered) << "a cached clip is answered at once";
    EXPECT_EQ(hit->clip, clip);
    EXPECT_FLOAT_EQ(buffer->CurrentBufferSize(), size) << "a hit counts nothing again";
}

TEST_F(LegacyStreamingTest, RequestsDuringOneLoadAreAllAnsweredByIt)
{
    auto first = Request("Short");
    // The name is already loading, so this request joins the first one: the list below holds the
    // name once, and one read answers both.
    auto second = Request("Short");
    EXPECT_EQ(buffer->LoadingClips(), std::vector<std::string>{"Short"});
    ASSERT_TRUE(FramesUntil([&] { return first->answered && second->answered; }));
    ASSERT_NE(first->clip, nullptr);
    EXPECT_EQ(second->clip, first->clip);
    EXPECT_EQ(buffer->CachedClips().size(), 1u);
    EXPECT_TRUE(buffer->LoadingClips().empty());
}

TEST_F(LegacyStreamingTest, AFileThatCannotBeReadIsAnsweredNoneAndTriedAgainByTheNextRequest)
{
    // A file that does not exist and two that give no clip are handled alike. Both waiting
    // requests get a null answer, and neither the cache nor the size keeps a trace of the name.
    for (const char* name : {"Missing", "NotOgg", "Empty"}) {
        SCOPED_TRACE(name);
        auto first = Request(name);
        auto second = Request(name);
        ASSERT_TRUE(FramesUntil([&] { return first->answered && second->answered; }));
        EXPECT_EQ(first->clip, nullptr);
        EXPECT_EQ(second->clip, nullptr);
        EXPECT_TRUE(buffer->LoadingClips().empty()) << "a failed name is free again";
        EXPECT_FALSE(Cached(name));
        EXPECT_FLOAT_EQ(buffer->CurrentBufferSize(), 0.0f);
    }
    // The file turns up: the next request reads it.
    fs::copy_file(fs::path(contentDir) / "StreamingAssets/Sounds/Short.ogg",
                  fs::path(contentDir) / "StreamingAssets/Sounds/Missing.ogg");
    // This would fail if the earlier failure were remembered, or if the name were still listed as
    // loading.
    auto again = Load("Missing");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Cached("Missing"));
}

TEST_F(LegacyStreamingTest, ADisabledBufferLeavesNoRequestWaiting)
{
    auto during = Request("Short");
    // Disabling answers the open request with null inside the call, so whoever waits for a clip is
    // not left hanging.
    buffer->SetEnabled(false);
    EXPECT_TRUE(during->answered) << "its load went with the component";
    EXPECT_EQ(during->clip, nullptr);
    EXPECT_TRUE(buffer->LoadingClips().empty());

    LogCapture capture;
    // With the buffer disabled the request is turned down within the call and starts no load.
    auto after = Request("Long");
    EXPECT_TRUE(after->answered);
    EXPECT_EQ(after->clip, nullptr);
    EXPECT_TRUE(buffer->LoadingClips().empty());
    // Leaves time for the abandoned read to come in late; it must not fill the cache.
    Frames(3);
    EXPECT_FALSE(Cached("Short"));
}

// ---------------------------------------------------------------- buffer: unloading

TEST_F(LegacyStreamingTest, AClipLargerThanTheWholeBudgetIsUnloadedAtOnceWhenUnused)
{
    // 12 MB into 10 MB, freeing 5: A is "12 MB" here.
    Limits(unit * 10.0f / 12.0f, unit * 5.0f / 12.0f);
    // One clip weighs 12/10 of the budget, so its own arrival triggers the pass, and as nothing
    // plays it, it is the clip that goes.
    auto clip = Load("A");
    ASSERT_NE(clip, nullptr) << "the caller still gets it";
    EXPECT_FALSE(Cached("A"));
    EXPECT_NEAR(buffer->CurrentBufferSize(), 0.0f, 1e-9f);
    EXPECT_FALSE(buffer->IsBufferUnloadingAssets());
    // The clip leaves the cache at once, but its data is destroyed by a frame. The first clip of a
    // pass waits for no delay.
    Frames(1);
    EXPECT_EQ(clip->LoadState(), AudioDataLoadState::Unloaded) << "destroyed 0 s later";
}

TEST_F(LegacyStreamingTest, UnusedClipsOverTheBudgetGoOneAfterAnotherDelayApart)
{
    // Three "2 MB" clips, budget and amount to free scaled from 10 and 5 MB down to 5 and 5.
    Limits(unit * 2.5f, unit * 2.5f);
    auto a = Load("A");
    // A frame between the loads gives each clip its own time of last use, which fixes the order A,
    // B, C for the pass.
    Frames(1);
    auto b = Load("B");
    Frames(1);
    EXPECT_TRUE(Cached("A") && Cached("B"));
    // The sum goes from 2 to 3 units and passes the budget of 2.5. Taking A and B frees 2, not yet
    // above the 2.5 to free, so C is taken too.
    auto c = Load("C");
    EXPECT_TRUE(buffer->CachedClips().empty()) << "the pass takes clips until the sum is above the amount";
    EXPECT_NEAR(buffer->CurrentBufferSize(), 0.0f, 1e-6f);

    // Cache entries go together, the data one by one: A at once, B after 0.5 s and C after 1 s.
    // The frame counts below look shortly before and after those times.
    Frames(1);
    EXPECT_EQ(a->LoadState(), AudioDataLoadState::Unloaded);
    EXPECT_EQ(b->LoadState(), AudioDataLoadState::Loaded);
    Frames(13); // 0.4375 s
    EXPECT_EQ(b->LoadState(), AudioDataLoadState::Loaded);
    Frames(4); // 0.5625 s
    EXPECT_EQ(b->LoadState(), AudioDataLoadState::Unloaded);
    EXPECT_EQ(c->LoadState(), AudioDataLoadState::Loaded);
    Frames(16); // 1.0625 s
    EXPECT_EQ(c->LoadState(), AudioDataLoadState::Unloaded);
}

TEST_F(LegacyStreamingTest, TheLeastRecentlyUsedClipIsUnloadedFirst)
{
    // Three clips fit into 3.5 units and the fourth starts a pass. One clip frees 1 unit, which is
    // above 0.5, so the pass stops after a single one.
    Limits(unit * 3.5f, unit * 0.5f);
    auto a = Load("A");
    Frames(2);
    Load("B");
    Frames(2);
    Load("C");
    Frames(2);
    // Moves A to the end of the order, which is now B, C, A. Without this hit A would be the one
    // unloaded.
    EXPECT_TRUE(Request("A")->answered) << "a hit makes A the most recent";
    Frames(2);
    Load("D");
    EXPECT_FALSE(Cached("B")) << "B is now the oldest";
    EXPECT_TRUE(Cached("A") && Cached("C") && Cached("D"));
    EXPECT_EQ(a->LoadState(), AudioDataLoadState::Loaded);
}

// ---------------------------------------------------------------- streaming objects

TEST_F(LegacyStreamingTest, AStreamingObjectWaitsPausedThenPlaysTheArrivedClip)
{
    AddStreamingItem("Step", "Long");
    StreamingSoundObject* object = PlayStreaming("Step");
    ASSERT_NE(object, nullptr);
    // The object could be destroyed or returned if it were taken for finished, so the handle is
    // checked before the pointer is used again.
    Engine::Handle<StreamingSoundObject> held(object);
    EXPECT_TRUE(object->WaitForLoading());
    // While it waits, the object counts as paused and not finished; otherwise the silent source
    // would look like a sound that has ended.
    EXPECT_TRUE(object->IsPaused());
    EXPECT_FALSE(object->IsFinish());
    Frames(3);
    ASSERT_TRUE(held.Get()) << "a waiting object is not finished";
    EXPECT_FALSE(IsResting(object));

    ASSERT_TRUE(FramesUntil([&] { return !object->WaitForLoading(); }));
    // The arrival ends the waiting; the frame lets the object start its source.
    Frames(1);
    EXPECT_FALSE(object->IsPaused());
    Engine::AudioSource* source = SourceOf(object);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->clip, nullptr);
    EXPECT_EQ(source->clip->Name(), "Long");
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(SoundsManager::IsPlaying("Step"));

    // The clip of a playing object survives a pass that would take everything else.
    Limits(0.0f, unit * 100.0f);
    // With a budget of 0 any load starts a pass, and 100 units can never be freed, so the pass
    // tries every clip. Being in use is then all that keeps "Long".
    Load("A");
    EXPECT_TRUE(Cached("Long")) << "in use";
    EXPECT_FALSE(Cached("A"));
}

TEST_F(LegacyStreamingTest, ObjectsAskingForOneClipDuringItsLoadAllPlay)
{
    AddStreamingItem("Step", "Long");
    StreamingSoundObject* first = PlayStreaming("Step");
    Frames(2); // past the item's minimum time between plays
    // Played while the clip is still loading, so the second object has to be served by the load
    // the first one began.
    StreamingSoundObject* second = PlayStreaming("Step");
    ASSERT_TRUE(first && second && first != second);
    ASSERT_TRUE(FramesUntil([&] { return !first->WaitForLoading() && !second->WaitForLoading(); }));
    Frames(1);
    EXPECT_TRUE(SourceOf(first)->IsPlaying());
    EXPECT_TRUE(SourceOf(second)->IsPlaying());
    EXPECT_EQ(SourceOf(first)->clip, SourceOf(second)->clip);
}

TEST_F(LegacyStreamingTest, NoClipEndsTheObjectWhichGoesBackToItsPool)
{
    AddStreamingItem("Ghost", "Missing");
    bool stopped = false;
    StreamingSoundObject* object = PlayStreaming("Ghost");
    ASSERT_NE(object, nullptr);
    // Set after the play but before any frame has run, so the failed load has not yet ended the
    // object.
    object->SetCallback([&] { stopped = true; });
    LogCapture capture;
    // The missing clip must end the wait; an object that stayed waiting would never rest and would
    // keep its place out of the pool.
    ASSERT_TRUE(FramesUntil([&] { return IsResting(object); }));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Loaded audio clip is null. Name : Missing"));
    EXPECT_TRUE(stopped) << "a finished streaming object calls its stop callback";
    EXPECT_FALSE(SoundsManager::IsPlaying("Ghost"));
}

TEST_F(LegacyStreamingTest, AnAnswerForAnObjectThatIsGoneOrReusedChangesNothing)
{
    AddStreamingItem("Far", "Long");
    AddStreamingItem("Near", "Short");
    AddStreamingItem("Gone", "Stereo");

    StreamingSoundObject* destroyed = PlayStreaming("Gone");
    ASSERT_NE(destroyed, nullptr);
    // Destroyed while its load is under way, so the answer will find no object and must not touch
    // the old one.
    Engine::DestroyImmediate(destroyed->GetGameObject());

    // Stopped while it waits, back in the pool, then taken again for another clip: the first
    // clip's answer must not start it.
    StreamingSoundObject* object = PlayStreaming("Far");
    ASSERT_NE(object, nullptr);
    // Stopped while waiting; the load of "Long" goes on without it.
    object->Stop(0.0f);
    ASSERT_TRUE(FramesUntil([&] { return IsResting(object); }));
    // The same object now waits for "Short" while the answer for "Long" may still come, so an
    // answer has to be matched to the request the object currently waits for.
    StreamingSoundObject* reused = PlayStreaming("Near");
    ASSERT_EQ(reused, object) << "the pool hands the same object out again";

    ZuSoundsSettings::Instance(); // its own warning aside
    LogCapture capture;
    // Waits for the three loads, including the two nobody needs any more, so that late answers had
    // their chance to do harm.
    ASSERT_TRUE(FramesUntil([&] { return buffer->LoadingClips().empty(); }));
    Frames(2);
    ASSERT_NE(SourceOf(reused)->clip, nullptr);
    EXPECT_EQ(SourceOf(reused)->clip->Name(), "Short");
    EXPECT_EQ(reused->SoundID(), "Near");
    EXPECT_TRUE(Cached("Stereo")) << "the load of a destroyed object still fills the cache";
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
    EXPECT_EQ(capture.Count(LogType::Warning), 0u);
}

// ---------------------------------------------------------------- native objects

class LegacyNativeTest : public LegacyStreamingTest {
protected:
    void SetUp() override
    {
        LegacyStreamingTest::SetUp();
        // Set after the base SetUp, which resets the bridge.
        ZuSoundManager::SetCallRecorderForTests([this](const ZuSoundCall& call) { calls.push_back(call); });
        sub = std::make_shared<SoundSubItem>();
        // The guid becomes the first part of the unique ids that the tests expect, such as
        // "9f0c__1".
        sub->clipref = Corvel::AssetLink::FromGuid("9f0c");
    }

    // Builds the object directly, without the manager or a pool, so when it finishes it is
    // destroyed and not kept for reuse.
    NativeSoundObject* MakeNative(const Engine::Vector3& position)
    {
        Engine::GameObject* go = Engine::GameObject::Create("Native");
        go->GetTransform()->SetPosition(position);
        auto* object = go->AddComponent<NativeSoundObject>();
        object->SetSubItem(sub);
        return object;
    }

    // Returns a copy of the calls made so far, so it has to be fetched again after further frames.
    std::vector<ZuSoundCall> Calls(const std::string& operation) const
    {
        std::vector<ZuSoundCall> out;
        for (const auto& c : calls)
            if (c.operation == operation) out.push_back(c);
        return out;
    }

    // Shared by the objects of a test, so their ids differ only in the number.
    std::shared_ptr<SoundSubItem> sub;
    // Each call the bridge reported, in order; tests clear it to count from a certain moment.
    std::vector<ZuSoundCall> calls;
};

TEST_F(LegacyNativeTest, APlayHandsTheBridgeAUniqueIdAndTheParameters)
{
    NativeSoundObject* first = MakeNative({1, 2, 3});
    NativeSoundObject* second = MakeNative({4, 5, 6});
    second->SetOverrideZAxis(true);
    second->SetZAxisPosition(-7.0f);
    second->SetPitch(1.5f);
    second->SetMinDistance(2.0f);
    second->SetMaxDistance(40.0f);
    second->SetLoop(true);
    // The id is given at the play: guid, two underscores and a running number. SetUp resets the
    // native objects, so the count starts at 1 for each test.
    first->Play(0.0f, 0.0f);
    second->Play(0.0f, 0.0f);

    EXPECT_EQ(first->UniqueID(), "9f0c__1");
    EXPECT_EQ(second->UniqueID(), "9f0c__2");
    // A playing object is registered under its id, which is how a report from the bridge finds its
    // way back.
    EXPECT_EQ(NativeSoundObject::PlayingSound("9f0c__1"), first);
    EXPECT_EQ(NativeSoundObject::PlayingSound("9f0c__2"), second);
    const auto plays = Calls("PlaySound");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].position, (Engine::Vector3{1, 2, 3}));
    EXPECT_EQ(plays[1].uid, "9f0c__2");
    EXPECT_EQ(plays[1].position, (Engine::Vector3{4, 5, -7})) << "the z override";
    EXPECT_FLOAT_EQ(plays[1].pitch, 1.5f);
    EXPECT_FLOAT_EQ(plays[1].minDistance, 2.0f);
    EXPECT_FLOAT_EQ(plays[1].maxDistance, 40.0f);
    EXPECT_TRUE(plays[1].looped);
    EXPECT_EQ(plays[1].rolloff, Engine::AudioRolloffMode::Logarithmic);
    EXPECT_FLOAT_EQ(plays[1].volume, second->TotalVolume());
}

TEST_F(LegacyNativeTest, TheBridgeIsUpdatedOnlyWhenTheObjectMovedOrChanged)
{
    NativeSoundObject* object = MakeNative({1, 0, 0});
    object->SetOverrideZAxis(true);
    object->SetZAxisPosition(9.0f);
    object->Play(0.0f, 0.0f);
    Frames(3); // the first frame sees a new position; the fade-in routine marks the object too
    // Forgets the updates of the start, so that what follows counts only changes made from here
    // on.
    calls.clear();
    Frames(3);
    EXPECT_TRUE(Calls("UpdateSound").empty()) << "still and unchanged";

    object->GetTransform()->SetPosition({5, 6, 7});
    Frames(1);
    auto updates = Calls("UpdateSound");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].uid, object->UniqueID());
    // The new x and y go through, while z stays at the override of 9 instead of the transform's 7.
    EXPECT_EQ(updates[0].position, (Engine::Vector3{5, 6, 9}));
    // The move is reported once; a further frame at the same place adds no call.
    Frames(1);
    EXPECT_EQ(Calls("UpdateSound").size(), 1u);

    // A changed parameter alone is enough for an update, with the object standing still.
    object->SetVolume(0.25f);
    Frames(1);
    updates = Calls("UpdateSound");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_FLOAT_EQ(updates[1].volume, 0.25f);
}

TEST_F(LegacyNativeTest, PauseAndStopGoThroughTheBridge)
{
    NativeSoundObject* object = MakeNative({});
    object->Play(0.0f, 0.0f);
    // Copied before the stop, to look up the call and the registration after the object has ended.
    const std::string id = object->UniqueID();
    object->Pause(true, "Ad", 0.0f);
    Frames(3);
    auto pauses = Calls("PauseSound");
    // A single call although three frames ran: the bridge hears of the change, not of the state in
    // each frame.
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].uid, id);
    EXPECT_TRUE(pauses[0].pause);
    object->Pause(false, "Ad", 0.0f);
    Frames(3);
    pauses = Calls("PauseSound");
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_FALSE(pauses[1].pause);

    object->Stop(0.0f);
    // Checked without a frame in between: a stop without fade-out reaches the bridge and removes
    // the registration within the call.
    const auto stops = Calls("StopSound");
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].uid, id);
    EXPECT_EQ(NativeSoundObject::PlayingSound(id), nullptr);
}

TEST_F(LegacyNativeTest, TheStoppedReportEndsARegisteredObject)
{
    NativeSoundObject* object = MakeNative({});
    int callbacks = 0;
    object->SetCallback([&] { ++callbacks; });
    object->Play(0.0f, 0.0f);
    Frames(2);
    // The object is destroyed once it has finished, so afterwards only the handle may be asked.
    Engine::Handle<NativeSoundObject> held(object);
    const std::string id = object->UniqueID();

    // Makes sure the bridge holds its callbacks, which are then called here in place of the native
    // back-end.
    ZuSoundManager::Initialize();
    ZuSoundManager::StopCallback()("nobody__1"); // an unknown id changes nothing
    EXPECT_EQ(callbacks, 0);
    // The report ends the object and runs its callback before returning; the object itself goes in
    // the following frames.
    ZuSoundManager::StopCallback()(id.c_str());
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(object->IsPlaying());
    Frames(2);
    EXPECT_EQ(held.Get(), nullptr) << "finished, it went (no pool holds it)";
    EXPECT_EQ(NativeSoundObject::PlayingSound(id), nullptr);
    EXPECT_EQ(NativeSoundObject::PlayingSoundsCount(), 0u);
}

TEST_F(LegacyNativeTest, TheStoppedHandlerIsHeldOnceHoweverManyObjectsPlay)
{
    NativeSoundObject* a = MakeNative({});
    NativeSoundObject* b = MakeNative({});
    int callbacks = 0;
    a->SetCallback([&] { ++callbacks; });
    a->Play(0.0f, 0.0f);
    b->Play(0.0f, 0.0f);
    // If each play added a handler of its own, this one report would reach the callback twice.
    ZuSoundManager::OnStoppedSoundCallback(a->UniqueID());
    EXPECT_EQ(callbacks, 1);
}

// ---------------------------------------------------------------- bridge

TEST_F(LegacyNativeTest, EachPublicOperationSetsTheBridgeUpOnce)
{
    // One entry per public operation, each with arguments that are merely valid; the test looks at
    // the set-up, not at the sound.
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"PlaySound", [] { ZuSoundManager::PlaySound("u", "p", 1, 1, false, {}, 1, 500, Engine::AudioRolloffMode::Logarithmic); }},
        {"PlaySound(file)", [] { ZuSoundManager::PlaySound("file.ogg"); }},
        {"UpdateSound", [] { ZuSoundManager::UpdateSound("u", 1, 1, false, {}, 1, 500, Engine::AudioRolloffMode::Linear); }},
        {"StopSound", [] { ZuSoundManager::StopSound("u"); }},
        {"PauseSound", [] { ZuSoundManager::PauseSound("u", true); }},
        {"SetListenerPosition", [] { ZuSoundManager::SetListenerPosition({1, 2, 3}); }},
    };
    for (const auto& [name, run] : operations) {
        SCOPED_TRACE(name);
        // Reset for each entry, or only the first operation would ever meet a bridge that is not
        // set up.
        ZuSoundManager::ResetForTests();
        EXPECT_FALSE(ZuSoundManager::IsInitialized());
        EXPECT_EQ(ZuSoundManager::StopCallback(), nullptr);
        run();
        EXPECT_TRUE(ZuSoundManager::IsInitialized());
        const auto stop = ZuSoundManager::StopCallback();
        const auto error = ZuSoundManager::ErrorCallback();
        EXPECT_NE(stop, nullptr);
        EXPECT_NE(error, nullptr);
        // A second run on a bridge already set up must leave the registered callback as it was.
        run();
        EXPECT_EQ(ZuSoundManager::StopCallback(), stop);
    }
}

TEST_F(LegacyNativeTest, TheErrorReportIsLoggedAndRaised)
{
    std::vector<std::string> raised;
    // The event is static while the handler refers to the local list, so it is cleared below,
    // before the list goes out of scope.
    ZuSoundManager::OnErrorSound.Add([&](const std::string& e) { raised.push_back(e); });
    ZuSoundManager::Initialize();
    LogCapture capture;
    ZuSoundManager::ErrorCallback()("decoder lost");
    EXPECT_TRUE(capture.Contains(LogType::Log, "decoder lost"));
    EXPECT_EQ(raised, std::vector<std::string>{"decoder lost"});

    // No handlers: logged all the same.
    ZuSoundManager::OnErrorSound.Clear();
    // Raised directly and without handlers, the report still has to reach the log.
    ZuSoundManager::OnErrorSoundCallback("second");
    EXPECT_TRUE(capture.Contains(LogType::Log, "second"));
}

TEST(LegacySoundBridgeEvents, HandlersComeAndGoFromOtherThreadsWhileOneRaises)
{
    // Needs no engine, hence a plain TEST. Two threads add and remove handlers while a third
    // raises; the lasting handler must neither miss a raise nor see one twice.
    LockFreeEvent<const std::string&> event;
    std::atomic<int> kept{0};
    event.Add([&](const std::string&) { kept.fetch_add(1); });
    std::atomic<bool> stop{false};
    // Not checked, because how often a short-lived handler is hit depends on the threads' timing.
    // It only gives those handlers something to do.
    std::atomic<int> transientCalls{0};
    auto churn = [&] {
        for (int i = 0; i < 2000; ++i) {
            // The token identifies this registration, so each thread removes its own handler and
            // not the other's.
            const auto token = event.Add([&](const std::string&) { transientCalls.fetch_add(1); });
            EXPECT_TRUE(event.Remove(token));
        }
    };
    std::thread t1(churn);
    std::thread t2(churn);
    // A plain int is enough: only the raising thread writes it, and it is read after that thread
    // has been joined.
    int raises = 0;
    std::thread raiser([&] {
        while (!stop.load()) {
            event.Raise("x");
            ++raises;
        }
    });
    // The adding threads finish first and the raiser is stopped after them, so raising can go on
    // until their last change.
    t1.join();
    t2.join();
    stop.store(true);
    raiser.join();
    EXPECT_EQ(kept.load(), raises) << "the lasting handler saw every raise, once";
    EXPECT_TRUE(event.HasHandlers());
    // With the threads gone, one more raise shows that the lasting handler is still registered,
    // and registered once.
    event.Raise("y");
    EXPECT_EQ(kept.load(), raises + 1);
    EXPECT_FALSE(event.Remove(12345)) << "an unknown token";
}

} // namespace
} // namespace LegacySoundTest
