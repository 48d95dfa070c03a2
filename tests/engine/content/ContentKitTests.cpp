// Loads every file of the repository's content folder; any error fails the test.
#include "engine/content/Resources.h"
#include "engine/content/Json.h"
#include "engine/core/Scene.h"
#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "framework/common/BuildSettings.h"
#include "platform/native/NativeSimulation.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {
class ContentKit : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The scenes start the module services: a developer's geo endpoint or time server
        // stays out of them.
        Corvel::BuildSettings::SetCurrentForTests(Corvel::BuildSettings{});
        // ... and the attribution back-end among them needs the phone's native library.
        ZunKit::StartNativeSimulator();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Corvel::BuildSettings::SetCurrentForTests(std::nullopt);
    }
};

// A queued service's Warning is its own outcome (the geo lookup without an endpoint), not
// an error of the content.
bool IsServiceWarning(const std::string& message)
{
    return message.starts_with("Error occured while initializing service") && message.ends_with("status: Warning");
}
} // namespace

TEST_F(ContentKit, EveryResourceLoadsWithoutErrors)
{
    LogCapture capture;
    const auto paths = Resources::ListPaths("");
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        auto errors = Resources::Validate(path);
        for (const auto& e : errors) ADD_FAILURE() << e;
    }
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
}

TEST_F(ContentKit, EveryJsonFileParsesAndEverySceneLoads)
{
    LogCapture capture;
    for (const std::string& file : Directory::GetFiles(AppPaths::ContentPath(), "*.json", true)) {
        Json::Value v;
        std::string error;
        EXPECT_TRUE(Json::Parse(File::ReadAllText(file), v, error)) << error;
    }
    for (const std::string& file : Directory::GetFiles(AppPaths::ContentPath() + "/Scenes", "*.json", false)) {
        std::string name = file.substr(file.rfind('/') + 1);
        name = name.substr(0, name.size() - 5);
        SCOPED_TRACE(name);
        SceneManager::LoadScene(name);
    }
    for (const auto& e : capture.Entries())
        if (e.type == LogType::Error && !IsServiceWarning(e.message)) ADD_FAILURE() << e.message;
}

TEST_F(ContentKit, TheAssetIdTableCoversTheResources)
{
    std::string text;
    ASSERT_TRUE(StreamingAssets::TryReadText("guids", text)) << "the build writes content/StreamingAssets/guids";
    Json::Value table;
    std::string error;
    ASSERT_TRUE(Json::Parse(text, table, error)) << error;
    std::size_t resources = 0;
    for (auto it = table.begin(); it != table.end(); ++it) {
        EXPECT_EQ(it.key().size(), 32u);
        const std::string path = it.value().get<std::string>();
        if (path.find("Resources/") != std::string::npos) ++resources;
        EXPECT_TRUE(File::Exists(AppPaths::ContentPath() + "/../" + path)) << path;
    }
    EXPECT_EQ(resources, Resources::ListPaths("").size());
}
