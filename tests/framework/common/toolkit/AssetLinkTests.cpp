/*
 * Exercises asset links from path rules up to loading, copying and background routines. A link
 * starts from a GUID, which the mapper turns into a project path using the guids table, or from a
 * path directly. The path then decides whether the asset loads as a resource, is read by URL as a
 * streaming asset, or cannot be loaded at all. The fixtures write a small content tree and reset
 * the mapper around each test, since its table is static. Asynchronous results are observed by
 * stepping the runtime frame by frame.
 */
#include "engine/content/Asset.h"
#include "engine/content/Serialization.h"
#include "engine/core/Runtime.h"
#include "engine/io/AppPaths.h"
#include "framework/common/AssetLink.h"
#include "framework/common/AsyncOperationExtension.h"
#include "framework/common/PathUtils.h"
#include "tests/framework/common/toolkit/TempContent.h"

using Corvel::AssetLink;
using Corvel::AsyncOperationExtension;
using Corvel::GUIDMapper;
using Corvel::PathUtils;
using Engine::LogCapture;
using Engine::LogType;

namespace LinkTest {

// Written inline in the JSON of its owner, unlike note and box, which are "$ref" entries. That
// difference decides what an instance copies and what it shares.
struct Part {
    int power = 0;
    BRIM_FIELDS(power)
};

struct Reward : Engine::ScriptableObject {
    int amount = 0;
    std::vector<std::string> tags;
    std::shared_ptr<Part> part;
    std::shared_ptr<Engine::TextAsset> note;
    Engine::Handle<Engine::GameObject> box;
    // Counts runs of the hook below. It is left out of BRIM_FIELDS, so it is not part of the
    // serialized state and a new copy starts again from 0.
    int afterReads = 0;
    void OnAfterDeserialize() override { ++afterReads; }
    BRIM_FIELDS(amount, tags, part, note, box)
};

} // namespace LinkTest

BRIM_ASSET(LinkTest::Reward, "LinkTest")

namespace {

constexpr const char* kReward = "0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f";
constexpr const char* kNote = "0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a0a";
constexpr const char* kBox = "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b";
constexpr const char* kRoom = "0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c";
// Listed in the table but with no file behind it, for a read that fails after a successful lookup.
constexpr const char* kGone = "0d0d0d0d0d0d0d0d0d0d0d0d0d0d0d0d";
// Listed in the table under a folder that is neither Resources nor StreamingAssets.
constexpr const char* kOutside = "0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e0e";
// Absent from the table, for a lookup that misses.
constexpr const char* kUnknown = "ffffffffffffffffffffffffffffffff";

class AssetLinks : public ToolkitTest::TempContentTest {
protected:
    std::map<std::string, std::string> Files() const override
    {
        // The table's values are project paths that begin with "content/", while the keys of this
        // map are relative to the content folder. So "content/Resources/Texts/note.txt" in the
        // table is the file "Resources/Texts/note.txt" here.
        return {
            {"StreamingAssets/guids", std::string("{") +                                     //
                                          "\"" + kNote + "\": \"content/Resources/Texts/note.txt\"," +  //
                                          "\"" + kBox + "\": \"content/Resources/Prefabs/Box.json\"," + //
                                          "\"" + kRoom + "\": \"content/StreamingAssets/Maps/room.json\"," +
                                          "\"" + kGone + "\": \"content/StreamingAssets/Maps/gone.json\"," +
                                          "\"" + kReward + "\": \"content/Resources/Data/Reward.json\"," +
                                          "\"" + kOutside + "\": \"content/Docs/readme.md\"}"},
            {"Resources/Data/Reward.json", R"({"$type": "LinkTest.Reward", "amount": 5, "tags": ["a", "b"], "part": {"power": 3},
                                               "note": {"$ref": "Texts/note"}, "box": {"$ref": "Prefabs/Box"}})"},
            {"Resources/Texts/note.txt", "hello"},
            {"Resources/Prefabs/Box.json", R"({"$type": "GameObject", "children": [{"name": "Lid"}]})"},
            {"StreamingAssets/Maps/room.json", R"({"version": 1})"},
        };
    }
    void SetUp() override
    {
        // The mapper keeps its table between calls, so it is reset before the content is set up
        // and again once it is torn down. Otherwise a link could resolve through the table of
        // another test.
        GUIDMapper::ResetForTests();
        ToolkitTest::TempContentTest::SetUp();
    }
    void TearDown() override
    {
        ToolkitTest::TempContentTest::TearDown();
        GUIDMapper::ResetForTests();
    }
};

} // namespace

// Both functions look backwards for their separator but skip the last character, and give an empty
// string when nothing is found. For "dir/sub/" the final slash is skipped, the one at index 3 is
// found and "dir" remains. For "x." the dot is the last character, so there is no match. A path
// without an extension therefore comes back empty, not unchanged.
TEST(PathUtilsRules, ExtensionAndComponentRemovalSearchFromTheSecondToLastCharacter)
{
    struct Case {
        const char* path;
        const char* withoutExtension;
        const char* withoutLastComponent;
    };
    const Case cases[] = {
        {"a.b.c", "a.b", ""},
        {".cfg", "", ""},
        {"x.", "", ""},
        {"a", "", ""},
        {"dir/file.png", "dir/file", "dir"},
        {"dir/sub/", "", "dir"},
        {"/root", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(PathUtils::RemovePathExtension(c.path), c.withoutExtension);
        EXPECT_EQ(PathUtils::RemoveLastPathComponent(c.path), c.withoutLastComponent);
    }
}

TEST(PathUtilsRules, SeparatorsAndUrlPrefixes)
{
    // Backslashes become slashes, doubled separators collapse to one, and those at both ends are
    // dropped.
    EXPECT_EQ(PathUtils::ValidatePathSeparators("/a//b\\c/"), "a/b/c");
    EXPECT_EQ(PathUtils::AppendWwwJarPrefix(PathUtils::AppendWwwFilePrefix("/data/x.json")), "jar:file:///data/x.json");
    const std::string phone = "jar:file:///data/app.apk!/assets/x.json";
    EXPECT_EQ(PathUtils::AppendWwwJarPrefix(PathUtils::AppendWwwFilePrefix(phone)), phone);
    EXPECT_EQ(PathUtils::AppendPathExtension("a/b", "csv"), "a/b.csv");
    EXPECT_EQ(PathUtils::ShellString("a b"), "\"a b\"");
    EXPECT_TRUE(PathUtils::IsDirectoryInDirectoriesPattern("/x/Resources/Icons", "Resources/Icons"));
    EXPECT_FALSE(PathUtils::IsDirectoryInDirectoriesPattern("/x/Icons", "Resources/Icons"));
    // An empty pattern matches a directory that the pattern above did not.
    EXPECT_TRUE(PathUtils::IsDirectoryInDirectoriesPattern("/x/Icons", ""));
}

TEST_F(AssetLinks, PathsDerivedFromTheProjectPath)
{
    // Expected streaming paths swap "content/StreamingAssets" for the folder the runtime reports,
    // so the table does not depend on where the test runs.
    const std::string sa = Engine::AppPaths::StreamingAssetsPath();
    struct Case {
        const char* fullPath;
        const char* resourcePath;
        std::string streamingAssetPath;
        const char* name;
    };
    const Case cases[] = {
        {"content/Resources/Icons/coin.png", "Icons/coin", "", "coin"},
        // No extension: no resource path, so no resource.
        {"content/Resources/Data/Map", "", "", ""},
        // Both folders: it loads as a resource.
        {"content/StreamingAssets/Resources/x.txt", "x", sa + "/Resources/x.txt", "x"},
        {"content/StreamingAssets/Maps/room.json", "", sa + "/Maps/room.json", "room"},
        {"content/Docs/readme.md", "", "", "readme"},
        {"plain.name.txt", "", "", "plain.name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullPath);
        AssetLink link{std::string(c.fullPath)};
        EXPECT_EQ(link.ResourcePath(), c.resourcePath);
        // Being a resource follows from having a resource path. That is why
        // "content/Resources/Data/Map" is not one: without an extension its resource path is
        // empty.
        EXPECT_EQ(link.IsResource(), std::string(c.resourcePath) != "");
        EXPECT_EQ(link.StreamingAssetPath(), c.streamingAssetPath);
        EXPECT_EQ(link.Name(), c.name);
        EXPECT_EQ(link.CachedWWWStreamingAssetPath(), c.streamingAssetPath.empty() ? "" : "jar:file://" + c.streamingAssetPath);
    }
}

TEST_F(AssetLinks, AGuidTheTableLacksGivesEmptyPathsAndLoadsNothing)
{
    LogCapture capture;
    AssetLink link = AssetLink::FromGuid(kUnknown);
    EXPECT_FALSE(link.IsAssetExists());
    EXPECT_FALSE(link.IsResource());
    EXPECT_FALSE(link.IsStreamingAsset());
    EXPECT_EQ(link.GetAsset(), nullptr);
    int calls = 0;
    link.LoadAsync([&] { ++calls; });
    link.GetAssetAsync([&](Engine::Object*) { ++calls; });
    // Three frames give a late callback time to show up before the count is checked.
    Engine::Runtime::Run(3);
    EXPECT_EQ(calls, 0) << "a link that is neither a resource nor a streaming asset never calls back";
    EXPECT_TRUE(capture.Contains(LogType::Log, std::string("GUIDMapper.Log can't find path for Guid : ") + kUnknown));
    EXPECT_EQ(capture.Count(LogType::Error), 0u) << "a miss is an information line";
    // The 6 is the number of entries in the fixture's guids table, so adding or removing an entry
    // there changes this line.
    EXPECT_TRUE(capture.Contains(LogType::Log, "GUIDMapper.Parse by : 0.0000000000 milliseconds for 6"));
}

TEST_F(AssetLinks, ResourcesLoadAtOnceOrOnALaterFrame)
{
    AssetLink note = AssetLink::FromGuid(kNote);
    // The synchronous form loads the asset as a side effect, and the callback checks further down
    // rely on the link being loaded already.
    auto text = note.GetAsset<Engine::TextAsset>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "hello");
    EXPECT_TRUE(note.IsLoaded());

    // The two asynchronous calls differ on a loaded link: LoadAsync stays silent, while
    // GetAssetAsync hands over the asset. A caller waiting on LoadAsync must check IsLoaded first.
    int loadCalls = 0;
    note.LoadAsync([&] { ++loadCalls; });
    Engine::Object* atOnce = nullptr;
    note.GetAssetAsync([&](Engine::Object* asset) { atOnce = asset; });
    EXPECT_EQ(loadCalls, 0) << "LoadAsync on a loaded link does not call back";
    EXPECT_EQ(atOnce, text.get()) << "GetAssetAsync on a loaded link calls back at once";

    // A new link that has not loaded anything, so the instance request goes through the resource
    // request and needs one frame.
    AssetLink box = AssetLink::FromGuid(kBox);
    Engine::GameObject* copy = nullptr;
    box.GetInstanceAsync([&](Corvel::AssetInstance made) { copy = made.gameObject; });
    EXPECT_EQ(copy, nullptr) << "the resource request completes on a later frame";
    Engine::Runtime::Step();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, box.GetAsset()) << "a copy, not the template";
    // The one child is "Lid" from Box.json, so the copy includes the hierarchy below the prefab.
    EXPECT_EQ(copy->GetTransform()->ChildCount(), 1);

    note.Unload();
    EXPECT_FALSE(note.IsLoaded());
}

TEST_F(AssetLinks, StreamingAssetsReadByUrl)
{
    LogCapture capture;
    AssetLink room = AssetLink::FromGuid(kRoom);
    bool calledBack = false;
    room.LoadAsync([&] { calledBack = true; });
    EXPECT_TRUE(calledBack) << "the read is done when it starts, so the routine finishes inside LoadAsync";
    ASSERT_TRUE(room.GetWWW());
    // The text is the file's raw content; the JSON is not parsed on the way.
    EXPECT_EQ(room.GetWWW()->Text(), R"({"version": 1})");
    EXPECT_EQ(room.GetAsset(), nullptr) << "a streaming asset holds no engine object";

    // The GUID resolves but the file does not exist. The failure is reported as a plain log line
    // and the link stays unloaded.
    AssetLink gone = AssetLink::FromGuid(kGone);
    gone.Load();
    EXPECT_FALSE(gone.IsLoaded());
    EXPECT_TRUE(capture.Contains(LogType::Log, "AssetLink Error WWW :: "));

    // IsAssetExists answers from the table: the entry is there although the fixture writes no
    // readme.md. Load then has no route for the path and leaves the link unloaded.
    AssetLink outside = AssetLink::FromGuid(kOutside);
    EXPECT_TRUE(outside.IsAssetExists());
    EXPECT_EQ(outside.Name(), "readme");
    outside.Load();
    EXPECT_FALSE(outside.IsLoaded());
}

TEST_F(AssetLinks, RoutinesRunOnAHiddenPersistentHostAndStayListedUntilStopped)
{
    int steps = 0;
    bool finished = false;
    // The step function returns true while there is more to do. The calls give 1 < 3, 2 < 3 and
    // then 3 < 3, which is false and triggers the finish callback.
    auto routine = AsyncOperationExtension::StartRoutine([&] { return ++steps < 3; }, [&] { finished = true; });
    EXPECT_EQ(steps, 1) << "the first step runs inside the start call";
    // Two frames would cover the remaining steps; the extra ones show that a finished routine is
    // not stepped again.
    Engine::Runtime::Run(5);
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(finished);
    Engine::GameObject* host = AsyncOperationExtension::Host()->GetGameObject();
    EXPECT_EQ(host->Name(), AsyncOperationExtension::HostName);
    EXPECT_EQ(host->GetHideFlags(), Engine::HideFlags::HideAndDontSave);
    EXPECT_EQ(AsyncOperationExtension::AllRoutines().size(), 1u) << "a finished routine stays listed";
    // Finishing does not remove the entry, so whoever starts a routine must stop it to clear the
    // list.
    AsyncOperationExtension::StopRoutine(routine);
    EXPECT_TRUE(AsyncOperationExtension::AllRoutines().empty());
}

namespace {
// Provides content without a guids table, so each lookup has to cope with the missing file.
class MissingTable : public ToolkitTest::TempContentTest {
protected:
    std::map<std::string, std::string> Files() const override { return {{"Resources/Texts/note.txt", "hello"}}; }
    void SetUp() override
    {
        GUIDMapper::ResetForTests();
        ToolkitTest::TempContentTest::SetUp();
    }
    void TearDown() override
    {
        ToolkitTest::TempContentTest::TearDown();
        GUIDMapper::ResetForTests();
    }
};
} // namespace

TEST_F(MissingTable, IsAnErrorOnceAndEveryLinkMisses)
{
    LogCapture capture;
    // The first lookup tries to read the table and logs the error. The second finds the mapper
    // already marked as parsed and does not try again, which keeps the error count at 1.
    EXPECT_EQ(GUIDMapper::GUIDToAssetPath(kNote), "");
    EXPECT_EQ(GUIDMapper::GUIDToAssetPath(kBox), "");
    EXPECT_EQ(capture.Count(LogType::Error), 1u);
    EXPECT_TRUE(capture.Contains(LogType::Error, "GUIDMapper.Error can't find file : " + Engine::AppPaths::StreamingAssetsPath() + "/guids"));
    EXPECT_TRUE(GUIDMapper::IsParsed());
}

TEST_F(AssetLinks, AnInstanceOfADataAssetIsACopyOfItsCurrentState)
{
    AssetLink link = AssetLink::FromGuid(kReward);
    // Keeps the loaded asset at hand so that each member of the copy can be compared with it.
    auto original = link.GetAsset<LinkTest::Reward>();
    ASSERT_TRUE(original);
    original->amount = 9; // a change made at run time is part of what is copied

    auto copy = link.GetInstance<LinkTest::Reward>();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->Name(), "Reward(Clone)");
    EXPECT_EQ(copy->amount, 9);
    EXPECT_EQ(copy->tags, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(copy->part);
    EXPECT_NE(copy->part, original->part) << "an embedded record is copied";
    EXPECT_EQ(copy->part->power, 3);
    EXPECT_EQ(copy->note, original->note) << "another asset stays shared";
    EXPECT_EQ(copy->box.Get(), original->box.Get()) << "so does a prefab";
    // The copy is filled by a read of its own: the counter is not copied, so 1 means the hook ran
    // once on the new object.
    EXPECT_EQ(copy->afterReads, 1);
    // Changing the copy's list leaves the original at two tags, so the vector itself is separate.
    copy->tags.push_back("c");
    EXPECT_EQ(original->tags.size(), 2u);

    // The untyped and the asynchronous forms, and a text asset.
    Corvel::AssetInstance untyped = link.GetInstance();
    // AssetInstance carries either a game object or an asset. A data asset fills the second, while
    // the prefab in the earlier test filled the first.
    EXPECT_EQ(untyped.gameObject, nullptr);
    EXPECT_TRUE(std::dynamic_pointer_cast<LinkTest::Reward>(untyped.asset));
    AssetLink note = AssetLink::FromGuid(kNote);
    std::shared_ptr<Engine::TextAsset> noteCopy;
    note.GetInstanceAsync([&](Corvel::AssetInstance made) { noteCopy = std::dynamic_pointer_cast<Engine::TextAsset>(made.asset); });
    // The note link has not been loaded, so its instance arrives one frame later.
    Engine::Runtime::Step();
    ASSERT_TRUE(noteCopy);
    EXPECT_NE(noteCopy.get(), note.GetAsset());
    EXPECT_EQ(noteCopy->Text(), "hello");

    AssetLink room = AssetLink::FromGuid(kRoom);
    EXPECT_FALSE(room.GetInstance()) << "a streaming asset has no engine object to copy";
}
