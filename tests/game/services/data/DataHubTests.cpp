// The data hub over a content folder of the test's own: records load once and stay, a
// missing or wrongly typed record is looked for again on every read.
#include "game/services/data/DataHub.h"

#include "engine/log/LogCapture.h"
#include "tests/support/EngineFixture.h"

#include <filesystem>
#include <fstream>

using namespace Brimrock::Data;
namespace fs = std::filesystem;

namespace {

// The hub is one object for the whole process, so it is reset before and after each test;
// otherwise records loaded by one test would still answer in the next.
class DataHubTest : public BrimTest::EngineTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        // The content folder sits beside the data folder, with "-content" added to its name. It is
        // emptied first, so files left by a run that broke off cannot be found by a test that
        // expects a record to be missing.
        content_ = dataDir_ + "-content";
        fs::remove_all(content_);
        fs::create_directories(content_ + "/Resources");
        config.contentDir = content_;
        DataHub::ResetForTests();
    }
    void TearDown() override
    {
        // The hub drops its records before the base tear-down, and the folder is deleted only
        // after it, so the files stay in place until the engine part is finished.
        DataHub::ResetForTests();
        BrimTest::EngineTest::TearDown();
        fs::remove_all(content_);
    }
    // Takes a resource path without its extension, as the constants in DataPaths give it, and
    // creates the folders in between.
    void WriteResource(const std::string& path, const std::string& json)
    {
        fs::path file = fs::path(content_) / "Resources" / (path + ".json");
        fs::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the test's next read.
        std::ofstream(file) << json;
    }

    std::string content_;
};

} // namespace

TEST_F(DataHubTest, OneHubForTheProcessAndOneRecordPerProperty)
{
    WriteResource(DataPaths::ComboData, R"({"$type": "ComboData", "timer": 3})");
    EXPECT_EQ(&DataHub::Instance(), &DataHub::Instance());

    auto first = DataHub::Instance().ComboData();
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->timer, 3.0f);
    // Comparing the pointers and not the values shows that the second read returned the same
    // record instead of loading an equal one.
    EXPECT_EQ(DataHub::Instance().ComboData(), first);

    // The record stays even when the resources forget it.
    Engine::Resources::Unload(DataPaths::ComboData);
    EXPECT_EQ(DataHub::Instance().ComboData(), first);
}

// A run that plays on without a record must not change silently, nor fill the log when
// the record is read every frame: one warning names the path.
TEST_F(DataHubTest, AMissingRecordIsLookedForOnEveryReadAndWarnedAboutOnce)
{
    Engine::LogCapture capture;
    EXPECT_EQ(DataHub::Instance().Chests(), nullptr);
    EXPECT_EQ(DataHub::Instance().Chests(), nullptr);
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 1u);
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "[DataHub] No record at \"Data/Chests/Data_Chest\": the game goes on without it"));

    WriteResource(DataPaths::Chests, R"({"$type": "ChestsData", "chestSlotsCount": 2})");
    auto chests = DataHub::Instance().Chests();
    ASSERT_NE(chests, nullptr) << "the read after the file appeared loads it";
    EXPECT_EQ(chests->chestSlotsCount, 2);
    EXPECT_EQ(capture.Count(Engine::LogType::Warning), 1u);
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 0u);
}

TEST_F(DataHubTest, ARecordOfAnotherTypeAtThePathCountsAsMissing)
{
    // The file exists and names a known type, so the null comes from the type not matching the one
    // the property asks for.
    WriteResource(DataPaths::Ui, R"({"$type": "ComboData"})");
    EXPECT_EQ(DataHub::Instance().Ui(), nullptr);
    EXPECT_EQ(DataHub::Instance().Ui(), nullptr);
}
