// The older sounds manager: variant picks, play rules, category volumes, the music slot
// and the table's bad input.
#include "tests/modules/audio/LegacySoundFixture.h"

#include <cmath>

using namespace LegacySoundTest;
using Engine::LogCapture;
using Engine::LogType;

namespace {

// ---------------------------------------------------------------- picks

struct PickCase {
    const char* name;
    SoundPickSubItemMode mode;
    // One weight per variant, so the length of this list also sets how many variants the item
    // gets.
    std::vector<float> probabilities;
    // Fractions of each draw's range, in order.
    std::vector<float> randoms;
    // Variant of each play, -1 for none.
    std::vector<int> picks;
};

// The shared fixture is not parameterised itself, so the parameter interface is mixed in beside
// it.
class PickTest : public LegacySoundTest, public testing::WithParamInterface<PickCase> {};

TEST_P(PickTest, PlaysTheVariantsInTheModesOrder)
{
    const PickCase& c = GetParam();
    std::vector<Variant> variants;
    for (float p : c.probabilities) variants.push_back(Variant{.probability = p});
    auto item = AddItem(effects, "hit", variants, c.mode);
    // Queues the draws the manager will consume. Modes and single-variant items that are listed
    // with an empty queue are expected to pick without relying on a prepared value.
    randoms.assign(c.randoms.begin(), c.randoms.end());
    std::vector<int> picks;
    for (std::size_t i = 0; i < c.picks.size(); ++i) {
        picks.push_back(VariantOf(SoundsManager::Play("hit"), item));
        // Two frames, 0.0625 s, get past the item's minimum time between plays; without them the
        // next play would be refused and recorded as -1.
        Frames(2);
    }
    EXPECT_EQ(picks, c.picks);
}

using Mode = SoundPickSubItemMode;
// In RandomIsCumulative the weights 1, 2, 1 add up to 4, with borders at 1 and 3. The draws 0.1,
// 0.5, 0.9 and 0.74 become 0.4, 2, 3.6 and 2.96, which fall to variants 0, 1, 2 and 1. With two
// variants, RandomNotSameTwice has one candidate left after the first pick, so it alternates
// whatever is drawn. Disabled silences an item of two variants, yet an item with a single variant
// plays in each mode listed.
INSTANTIATE_TEST_SUITE_P(
    Modes, PickTest,
    testing::Values(
        PickCase{"NotSameTwiceFirstHigh", Mode::RandomNotSameTwice, {1, 1}, {0.9f, 0.5f, 0.5f, 0.5f}, {1, 0, 1, 0}},
        PickCase{"NotSameTwiceFirstLow", Mode::RandomNotSameTwice, {1, 1}, {0.1f, 0.0f, 0.99f, 0.0f}, {0, 1, 0, 1}},
        PickCase{"RandomIsCumulative", Mode::Random, {1, 2, 1}, {0.1f, 0.5f, 0.9f, 0.74f}, {0, 1, 2, 1}},
        PickCase{"SequenceWraps", Mode::Sequence, {1, 1, 1}, {}, {0, 1, 2, 0}},
        PickCase{"DisabledPlaysNothingOfTwo", Mode::Disabled, {1, 1}, {}, {-1, -1}},
        PickCase{"AllZeroWeightsPlayTheLast", Mode::Random, {0, 0, 0}, {0.0f, 1.0f}, {2, 2}},
        PickCase{"OneVariantDisabled", Mode::Disabled, {1}, {}, {0, 0}},
        PickCase{"OneVariantRandom", Mode::Random, {1}, {}, {0, 0}},
        PickCase{"OneVariantNotSameTwice", Mode::RandomNotSameTwice, {1}, {}, {0, 0}},
        PickCase{"OneVariantSequence", Mode::Sequence, {1}, {}, {0, 0}},
        PickCase{"OneVariantSimultaneously", Mode::Simultaneously, {1}, {}, {0, 0}}),
    [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST_F(LegacySoundTest, SimultaneousVariantsStartTogetherOrApartInScaledTime)
{
    auto together = AddItem(effects, "chord", {{}, {}, {}}, Mode::Simultaneously);
    SoundObject* first = SoundsManager::Play("chord");
    // The play returns the object of the first variant; the others have to be found through the
    // list of playing objects.
    EXPECT_EQ(VariantOf(first, together), 0);
    std::vector<int> variants;
    for (SoundObject* o : SoundsManager::GetPlayingAudioObjects("chord", false)) variants.push_back(VariantOf(o, together));
    EXPECT_EQ(variants, (std::vector<int>{0, 1, 2})) << "delay -1: all three in the frame of the play";

    auto apart = AddItem(effects, "arpeggio", {{}, {}, {}}, Mode::Simultaneously);
    apart->delayBetweenSubItemsInSequence = 0.5f;
    // At half speed a frame adds 1/64 s of scaled time, so the 0.5 s gap takes 32 frames instead
    // of 16. Thirty-one frames give 0.484 s and must not start the second variant.
    Engine::Time::SetTimeScale(0.5f);
    SoundsManager::Play("arpeggio");
    auto count = [] { return SoundsManager::GetPlayingAudioObjects("arpeggio", false).size(); };
    EXPECT_EQ(count(), 1u);
    Frames(31); // 0.484 s of scaled time
    EXPECT_EQ(count(), 1u);
    Frames(1);
    EXPECT_EQ(count(), 2u);
    // The third variant is due one full gap after the second, at 1 s of scaled time.
    Frames(32);
    EXPECT_EQ(count(), 3u);
}

TEST_F(LegacySoundTest, ASimultaneousVariantWhoseParentIsGoneIsSkipped)
{
    auto item = AddItem(effects, "chord", {{}, {}, {}}, Mode::Simultaneously);
    item->delayBetweenSubItemsInSequence = 0.25f;
    Engine::GameObject* holder = Engine::GameObject::Create("Holder");
    SoundObject* first = SoundsManager::Play("chord", holder);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTransform()->Parent(), holder->GetTransform());
    // Eight frames are the 0.25 s gap, so the second variant has just started under the holder and
    // the third is still pending.
    Frames(8);
    EXPECT_EQ(SoundsManager::GetPlayingAudioObjects("chord", false).size(), 2u);
    Engine::Destroy(holder);
    // The third variant would be due 8 frames from here; 20 leave ample room for it to show up if
    // it were started without its parent.
    Frames(20);
    EXPECT_TRUE(SoundsManager::GetPlayingAudioObjects("chord", true).empty())
        << "the variants went with their parent and the third was not started elsewhere";
}

// ---------------------------------------------------------------- rules

TEST_F(LegacySoundTest, TwoPlaysWithinTheMinimumTimeGiveNoneTheSecondTime)
{
    // The item keeps its default minimum time, which lies above one frame and not above two. A
    // refused play does not restart the wait: the last play comes only one frame after a refusal
    // and still succeeds.
    AddItem(effects, "hit", {{}});
    EXPECT_NE(SoundsManager::Play("hit"), nullptr);
    EXPECT_EQ(SoundsManager::Play("hit"), nullptr) << "same frame";
    Frames(1);
    EXPECT_EQ(SoundsManager::Play("hit"), nullptr) << "0.031 s later";
    Frames(1);
    EXPECT_NE(SoundsManager::Play("hit"), nullptr) << "0.0625 s later";
}

struct LimitCase {
    const char* name;
    // True refuses the play over the limit, false makes room by stopping the oldest instance.
    bool skip;
};

class LimitTest : public LegacySoundTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, ThePlayOverTheLimitStopsTheFirstOrIsRefused)
{
    auto item = AddItem(effects, "step", {{.fadeOut = 0.25f}});
    // Two instances may play, so the third play below is the one that goes over the limit.
    item->MaxInstanceCount = 2;
    item->SkipWhenExeeded = GetParam().skip;
    SoundObject* a = SoundsManager::Play("step");
    // Spaces the plays beyond the minimum time, so that only the instance limit can refuse one.
    Frames(2);
    SoundObject* b = SoundsManager::Play("step");
    Frames(2);
    ASSERT_TRUE(a && b);
    SoundObject* c = SoundsManager::Play("step");
    if (GetParam().skip) {
        EXPECT_EQ(c, nullptr);
        EXPECT_FALSE(a->IsStopped());
        // After a refusal there is no third object, and the fade-out checks below do not apply.
        return;
    }
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(a->IsStopped());
    EXPECT_FALSE(b->IsStopped());
    EXPECT_EQ(a->Fader().fadeDuration, 0.25f) << "stopped with its variant's fade-out";
    EXPECT_EQ(a->Fader().targetValue, 0.0f);
    EXPECT_TRUE(a->IsPlaying()) << "still fading";
    // Twelve frames are 0.375 s, past the 0.25 s fade-out that the first object must finish before
    // it rests.
    Frames(12);
    EXPECT_TRUE(IsResting(a));
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitTest, testing::Values(LimitCase{"StopsTheFirst", false}, LimitCase{"Skips", true}),
                         [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(LegacySoundTest, ASilentPlayIsRefusedUnlessZeroVolumeIsAllowed)
{
    AddItem(effects, "hit", {{}});
    // The category's volume is a factor of the object's volume, so 0 here silences the item
    // whatever its other volumes are.
    effects->volume = 0.0f;
    EXPECT_EQ(SoundsManager::Play("hit"), nullptr);
    manager->PlayWithZeroVolume = true;
    Frames(2);
    SoundObject* o = SoundsManager::Play("hit");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->MasterVolume(), 0.0f);
}

TEST_F(LegacySoundTest, TheMasterVolumeIsTheProductThroughTwoParentsAndFollowsChanges)
{
    auto root = AddCategory("Root", 0.5f, "");
    // Makes the chain Effects, Master, Root, so the volume has to be gathered through two levels
    // of parents.
    master->parentCategoryName = "Root";
    master->volume = 0.5f;
    effects->volume = 0.8f;
    auto item = AddItem(effects, "hit", {{.volume = 0.5f}});
    item->Volume = 0.5f;
    SoundObject* o = SoundsManager::Play("hit");
    ASSERT_NE(o, nullptr);
    // The factors are Effects 0.8, Master 0.5, Root 0.5 and the item's 0.5, together 0.1. The
    // variant's own 0.5 is left out here and comes in at the source, which gets 0.05.
    EXPECT_FLOAT_EQ(o->MasterVolume(), 0.8f * 0.5f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(SourceOf(o)->volume, 0.5f * 0.1f) << "the source gets variant x master x fade";
    SoundsManager::SetCategoryVolume("Root", 1.0f);
    manager->SetVolume(0.5f);
    // The playing object picks up the changed volumes in its frame update, not inside the setters.
    Frames(1);
    // The manager's volume is one more factor; Root now counts as 1.
    EXPECT_FLOAT_EQ(o->MasterVolume(), 0.5f * 0.8f * 0.5f * 0.5f);
    EXPECT_FLOAT_EQ(SoundsManager::GetCategoryVolume("Root"), 1.0f);
    EXPECT_EQ(SourceOf(o)->priority, 64) << "the parameter template reaches the source";
}

TEST_F(LegacySoundTest, ADuplicateNameLogsAtEveryLookUpAndTheFirstItemWins)
{
    LogCapture capture;
    // Master comes before Effects in the search, so its item is the one found and the Effects item
    // is the reported duplicate.
    auto first = AddItem(master, "hit", {{}});
    AddItem(effects, "hit", {{}});
    SoundObject* o = SoundsManager::Play("hit");
    EXPECT_EQ(VariantOf(o, first), 0);
    Frames(2);
    SoundsManager::Play("hit");
    // One error for each of the two plays: the duplicate is noticed at the look-up, not when the
    // item is added.
    EXPECT_EQ(capture.Count(LogType::Error), 2u);
    EXPECT_TRUE(capture.Contains(LogType::Error, "hit Effects"));
}

TEST_F(LegacySoundTest, BadRequestsWarnAndGiveNone)
{
    LogCapture capture;
    AddItem(effects, "hit", {{}});
    EXPECT_EQ(SoundsManager::Play("nope"), nullptr);
    // Stopping an unknown item warns like playing one, which makes the count below 2.
    EXPECT_FALSE(SoundsManager::Stop("nope", 0.0f));
    EXPECT_EQ(capture.Count(LogType::Warning), 2u);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Audio item with name 'nope' does not exist"));
    EXPECT_EQ(SoundsManager::GetCategoryVolume("Ambience"), 0.0f);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "No audio category with name Ambience"));

    capture.Clear();
    // Removed immediately, so the listener is already gone for the plays that follow in this same
    // frame.
    Engine::DestroyImmediate(listenerObject);
    EXPECT_EQ(SoundsManager::Play("hit"), nullptr);
    EXPECT_EQ(SoundsManager::PlayMusic("hit"), nullptr);
    EXPECT_EQ(capture.Count(LogType::Warning), 2u);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "No AudioListener found in the scene"));
    // It succeeds in the frame of the refused play, so a play that fails for want of a listener
    // does not start the item's minimum time.
    EXPECT_NE(SoundsManager::Play("hit", Engine::Vector3(1, 0, 0)), nullptr) << "a play at a position needs no listener";
}

TEST_F(LegacySoundTest, AVariantWithoutATemplateForItsKindLogsTwoErrors)
{
    LogCapture capture;
    auto item = AddItem(effects, "stream", {{}});
    // The kind of a variant is worked out from what it holds. Without a direct clip the reference
    // decides, and its path in StreamingAssets makes it a streaming clip.
    item->subItems[0]->clip.reset();
    item->subItems[0]->clipref = Corvel::AssetLink("content/StreamingAssets/Music/stream.ogg");
    ASSERT_EQ(item->subItems[0]->SubItemType(), SoundClipType::StreamingClip);
    EXPECT_EQ(SoundsManager::Play("stream"), nullptr);
    // The failed play logs two errors: one names category, item and kind, and the asset's path
    // must appear as well.
    EXPECT_EQ(capture.Count(LogType::Error), 2u);
    EXPECT_TRUE(capture.Contains(LogType::Error, "missing prefab for sound : Effects/stream   with type : StreamingClip"));
    EXPECT_TRUE(capture.Contains(LogType::Error, "content/StreamingAssets/Music/stream.ogg"));

    item->subItems[0]->clip = Engine::AudioClip::Create("direct", 44100, 1, 44100);
    EXPECT_EQ(item->subItems[0]->SubItemType(), SoundClipType::Clip) << "a direct clip wins over the reference";
}

TEST_F(LegacySoundTest, ACycleOfParentCategoriesIsCutWithAWarning)
{
    LogCapture capture;
    // Effects already has Master as its parent, so this closes a loop of two categories; "Loop"
    // below is its own parent.
    master->parentCategoryName = "Effects";
    master->volume = 0.5f;
    effects->volume = 0.5f;
    auto self = AddCategory("Loop", 0.5f, "Loop");
    AddItem(effects, "hit", {{}});
    AddItem(self, "ring", {{}});
    SoundObject* hit = SoundsManager::Play("hit");
    SoundObject* ring = SoundsManager::Play("ring");
    ASSERT_TRUE(hit && ring);
    // Each category in the loop counts once: 0.5 * 0.5 = 0.25. For the category that is its own
    // parent a single 0.5 remains.
    EXPECT_FLOAT_EQ(hit->MasterVolume(), 0.25f) << "each category once";
    EXPECT_FLOAT_EQ(ring->MasterVolume(), 0.5f);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Audio category 'Effects'"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Audio category 'Loop'"));
    // A name outside the loop is the case where a walk up the parents would never end if the loop
    // were not cut.
    EXPECT_FALSE(hit->DoesBelongToCategory("Ambience"));
    EXPECT_TRUE(hit->DoesBelongToCategory("Master"));
    Frames(3);
    EXPECT_EQ(capture.Count(LogType::Warning), 2u) << "reported once per category, not every frame";
}

TEST_F(LegacySoundTest, PausesReachTheObjectsOfACategoryAndItsDescendants)
{
    AddItem(effects, "hit", {{}});
    AddItem(master, "hum", {{}});
    // An empty parent name makes a category of its own tree, out of reach of a pause on Master.
    auto other = AddCategory("Voices", 1.0f, "");
    AddItem(other, "talk", {{}});
    SoundObject* hit = SoundsManager::Play("hit");
    SoundObject* hum = SoundsManager::Play("hum");
    SoundObject* talk = SoundsManager::Play("talk");
    SoundsManager::PauseCategory("Master", "menu");
    Frames(3);
    EXPECT_TRUE(hit->IsPaused());
    EXPECT_TRUE(hum->IsPaused());
    EXPECT_FALSE(talk->IsPaused());

    // Disabling audio pauses under a source of its own, so enabling it again lifts that hold alone
    // and leaves the one of "menu" in place.
    manager->SetDisableAudio(true);
    Frames(3);
    EXPECT_TRUE(talk->IsPaused());
    EXPECT_EQ(SoundsManager::Play("talk"), nullptr) << "every play is refused while audio is disabled";
    manager->SetDisableAudio(false);
    Frames(3);
    EXPECT_FALSE(talk->IsPaused());
    EXPECT_TRUE(hit->IsPaused()) << "still held by \"menu\"";
}

// ---------------------------------------------------------------- music

TEST_F(LegacySoundTest, ANewMusicFadesTheOldOneOutWithItsOwnFadeOut)
{
    AddItem(master, "theme", {{.fadeOut = 0.5f}});
    AddItem(master, "boss", {{}});
    SoundObject* theme = SoundsManager::PlayMusic("theme");
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(theme->IsMusic());
    EXPECT_EQ(theme->GetTransform()->Position(), Engine::Vector3(0, 0, 1)) << "listener position plus its forward";
    Frames(4);
    SoundObject* boss = SoundsManager::PlayMusic("boss");
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(SoundsManager::GetCurrentMusic(), boss);
    EXPECT_TRUE(theme->IsStopped());
    EXPECT_EQ(theme->Fader().fadeDuration, 0.5f);
    // Eight frames are 0.25 s, the middle of the 0.5 s fade-out, so the value must lie strictly
    // between the ends. The 12 after that bring it to 0.625 s.
    Frames(8);
    EXPECT_GT(theme->Fader().Fade(), 0.0f);
    EXPECT_LT(theme->Fader().Fade(), 1.0f);
    Frames(12);
    EXPECT_TRUE(IsResting(theme));
    // Stopping empties the slot within the call, so the second stop finds nothing and returns
    // false.
    EXPECT_TRUE(SoundsManager::StopMusic(0.0f));
    EXPECT_FALSE(SoundsManager::StopMusic(0.0f)) << "the slot is empty";
}

TEST_F(LegacySoundTest, PausedMusicResumes)
{
    AddItem(master, "theme", {{}});
    SoundObject* theme = SoundsManager::PlayMusic("theme");
    EXPECT_FALSE(SoundsManager::UnpauseMusic(1.0f)) << "not paused";
    EXPECT_TRUE(SoundsManager::PauseMusic(0.0f));
    Frames(3);
    EXPECT_TRUE(SoundsManager::IsMusicPaused());
    EXPECT_TRUE(SourceOf(theme)->IsPaused());
    // Keeps the playback position, to show that it stands still during the pause and moves on from
    // there, not from the start.
    const float heard = SourceOf(theme)->Time();
    Frames(3);
    EXPECT_EQ(SourceOf(theme)->Time(), heard);
    EXPECT_TRUE(SoundsManager::UnpauseMusic(1.0f));
    Frames(3);
    EXPECT_FALSE(SoundsManager::IsMusicPaused());
    EXPECT_TRUE(SourceOf(theme)->IsPlaying());
    EXPECT_GT(SourceOf(theme)->Time(), heard);
}

TEST_F(LegacySoundTest, AMusicPlayThatGivesNoneEmptiesTheSlot)
{
    AddItem(master, "theme", {{}});
    ASSERT_NE(SoundsManager::PlayMusic("theme"), nullptr);
    Frames(2);
    // The failed play still replaces the current music, so the pause calls below find an empty
    // slot even though "theme" had been playing.
    EXPECT_EQ(SoundsManager::PlayMusic("missing"), nullptr);
    EXPECT_EQ(SoundsManager::GetCurrentMusic(), nullptr);
    EXPECT_FALSE(SoundsManager::PauseMusic(0.0f));
    EXPECT_FALSE(SoundsManager::IsMusicPaused());
}

} // namespace
