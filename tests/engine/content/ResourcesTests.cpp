/*
 * Takes fixture files from path to typed object and checks what the loader answers and logs. A
 * loaded asset is cached and shared, by later loads as well as by references from other assets. A
 * load that fails gives null and an error in the log. LogCapture objects count the messages, which
 * is how the tests show that a repeated request does not report the same thing again.
 */
#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "tests/engine/content/ContentFixture.h"
#include "tests/engine/content/TestRecords.h"

using namespace Engine;
using namespace ContentTest;

namespace {
class ResourcesTest : public FixtureContent {};
} // namespace

TEST_F(ResourcesTest, LoadsATypedRecordWithNestedPolymorphicAndReferencedValues)
{
    LogCapture capture;
    auto hero = Resources::Load<TestHero>("Fixtures/Hero");
    ASSERT_TRUE(hero);
    // A member that maps to no field is a typo the author must hear of, once, by name.
    ASSERT_EQ(capture.Count(LogType::Warning), 1u);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Hero.json: the member \"unknownFieldIsIgnored\" maps to no field"));
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
    EXPECT_EQ(hero->Name(), "Hero");
    EXPECT_EQ(hero->hp, 120);
    EXPECT_FLOAT_EQ(hero->speed, 3.5f);
    EXPECT_EQ(hero->title, "Knight");
    EXPECT_EQ(hero->tint, Color(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(hero->spawn, Vector3(1, 0, -2));
    EXPECT_FLOAT_EQ(hero->curve.Evaluate(0.5f), 0.5f);
    auto ranged = std::dynamic_pointer_cast<TestRangedSkill>(hero->skill);
    ASSERT_TRUE(ranged);
    EXPECT_FLOAT_EQ(ranged->range, 6);
    EXPECT_EQ(ranged->bullets, 3);
    EXPECT_FLOAT_EQ(ranged->cooldown, 1.0f) << "a missing field keeps its default";
    ASSERT_EQ(hero->skills.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<TestMeleeSkill>(hero->skills[0]));
    ASSERT_TRUE(hero->weapon);
    EXPECT_EQ(hero->weapon->damage, 4);
    EXPECT_EQ(hero->weapon, Resources::Load<TestWeapon>("Fixtures/Weapon")) << "a referenced asset is the cached one";
    EXPECT_EQ(hero->bonusByLevel, (std::map<int, int>{{1, 5}, {3, 9}}));
    EXPECT_EQ(hero->names.at("de"), "Ritter");
    EXPECT_EQ(hero, Resources::Load<TestHero>("Fixtures/Hero")) << "loaded once";
    // The second load of the hero came from the cache, so its file was not read again and the
    // stray member was not reported twice.
    EXPECT_EQ(capture.Count(LogType::Warning), 1u);
    EXPECT_EQ(Resources::Validate("Fixtures/Hero").size(), 1u) << "the content check counts it as a fault";
}

TEST_F(ResourcesTest, AnAssetOfAnotherClassCountsAsAbsent)
{
    EXPECT_FALSE(Resources::Load<TestWeapon>("Fixtures/Hero"));
    EXPECT_FALSE(Resources::Load<TextAsset>("Fixtures/Hero"));
    // The misses above must not be held against the path: asked for with its own class, the asset
    // is still found.
    EXPECT_TRUE(Resources::Load<TestHero>("Fixtures/Hero"));
    EXPECT_FALSE(Resources::Load<TestHero>("Fixtures/Nothing"));
}

TEST_F(ResourcesTest, TextAssetsFromJsonWithoutATypeAndFromTextFiles)
{
    auto map = Resources::Load<TextAsset>("Fixtures/Map");
    ASSERT_TRUE(map);
    EXPECT_NE(map->Text().find("\"version\": 1"), std::string::npos);
    auto notes = Resources::Load<TextAsset>("Fixtures/Notes");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->Name(), "Notes");
    // Compared as a whole with its line break, so the text must arrive untrimmed.
    EXPECT_EQ(notes->Text(), "plain text asset\n");
}

TEST_F(ResourcesTest, BadFilesAnswerMissingWithAnErrorNamingFileAndPlace)
{
    struct Case {
        const char* path;
        std::vector<const char*> mentions;
    };
    // One file for each kind of fault: broken syntax, a type that does not exist, a reference to
    // an absent asset and a value of the wrong kind. The strings beside each path must all appear
    // in its single message.
    const Case cases[] = {
        {"Fixtures/Broken", {"Broken.json", "line 2"}},
        {"Fixtures/UnknownType", {"UnknownType.json", "NoSuchRecord"}},
        {"Fixtures/DanglingRef", {"DanglingRef.json", "Fixtures/Missing"}},
        {"Fixtures/WrongField", {"WrongField.json", "damage", "whole number"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture capture;
        EXPECT_EQ(Resources::LoadObject(c.path), nullptr);
        // An assert and not an expect, because front() below needs an entry to be there.
        ASSERT_EQ(capture.Count(LogType::Error), 1u);
        const std::string message = capture.Entries().front().message;
        for (const char* m : c.mentions) EXPECT_NE(message.find(m), std::string::npos) << message;
        // Tried again on the next request, not remembered as missing, but a record read
        // every frame does not repeat the same errors.
        EXPECT_EQ(Resources::LoadObject(c.path), nullptr);
        EXPECT_EQ(Resources::LoadObject(c.path), nullptr);
        EXPECT_EQ(capture.Count(LogType::Error), 1u);
    }
}

TEST_F(ResourcesTest, LoadAllAndListingFollowPathOrder)
{
    // The folder also holds a hero, text files and the broken files, so a size of 1 shows that
    // LoadAll filters by class and that bad neighbours do not stop it.
    auto weapons = Resources::LoadAll<TestWeapon>("Fixtures");
    ASSERT_EQ(weapons.size(), 1u);
    EXPECT_EQ(weapons[0]->Name(), "Weapon");
    auto paths = Resources::ListPaths("Fixtures");
    EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end()));
    // Listed paths carry no file ending, which is the form that Load takes.
    EXPECT_NE(std::find(paths.begin(), paths.end(), "Fixtures/Notes"), paths.end());
}

TEST_F(ResourcesTest, AsyncLoadIsDoneFromTheNextFrame)
{
    auto request = Resources::LoadAsync("Fixtures/Weapon", TypeOf<TestWeapon>());
    int completed = 0;
    request->OnCompleted([&](ResourceRequest&) { ++completed; });
    // Not done within the call itself, so a caller can still attach its callback after LoadAsync
    // returns without missing the end.
    EXPECT_FALSE(request->IsDone());
    // A frame in which no time passes is enough; the request waits for a frame, not for a
    // duration.
    Runtime::Step(0.0);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<TestWeapon>(request->Asset()));
}

TEST_F(ResourcesTest, UnloadUnusedKeepsHeldAssets)
{
    auto held = Resources::Load<TestWeapon>("Fixtures/Weapon");
    // The result is dropped at once, so no pointer here holds this asset when the unload runs, in
    // contrast to the weapon.
    Resources::Load<TextAsset>("Fixtures/Notes");
    Resources::UnloadUnusedAssets();
    // Compares pointers: had the weapon been dropped from the cache, this load would build a
    // second object while held keeps the first.
    EXPECT_EQ(held, Resources::Load<TestWeapon>("Fixtures/Weapon"));
}
