/*
 * Checks the build information read from a JSON text asset and the choice of store settings by
 * Android target. The build tests supply their own content, with or without the JSON, and look
 * values up by key. The store tests use the repository's content and switch targets through a
 * replaceable source function. Both groups reset static state around each test, because the
 * classes under test are reached through static calls.
 */
#include "framework/common/BuildInfo.h"
#include "tests/framework/common/toolkit/TempContent.h"

using Corvel::AndroidTarget;
using Corvel::BuildInfo;
using Corvel::TargetSettings;

namespace {

class BuildInformation : public ToolkitTest::TempContentTest {
protected:
    std::map<std::string, std::string> Files() const override
    {
        // "Extra" has no constant of its own and the commit hash is left out, so the test can show
        // that any key in the file is readable and an absent one is empty.
        return {{"Resources/jenkins_build_info.json", R"({"BuildNumber": "412", "GitBranch": "release/2", "Extra": "x"})"}};
    }
    void SetUp() override
    {
        // Drops what an earlier test has read before the new content is in place; the teardown
        // does the same in the opposite order.
        BuildInfo::ResetForTests();
        ToolkitTest::TempContentTest::SetUp();
    }
    void TearDown() override
    {
        ToolkitTest::TempContentTest::TearDown();
        BuildInfo::ResetForTests();
    }
};

// Inherits the resets and changes the content alone, so a key left over from the fixture above
// would show up as a failure.
class MissingBuildInformation : public BuildInformation {
protected:
    std::map<std::string, std::string> Files() const override { return {}; }
};

// The repository's content: its store-target settings.
class StoreTargets : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        TargetSettings::ResetInstanceForTests();
    }
    void TearDown() override
    {
        // The test installs a lambda that holds a reference to its loop variable. Clearing the
        // source here drops it before later code can ask for the target.
        TargetSettings::SetStoreTargetSource(nullptr);
        TargetSettings::ResetInstanceForTests();
        BrimTest::EngineTest::TearDown();
    }
};

} // namespace

TEST_F(BuildInformation, KeysReadFromTheTextAssetAndAbsentKeysAreEmpty)
{
    EXPECT_EQ(BuildInfo::GetInfoByKey(BuildInfo::BuildNumberKey), "412");
    EXPECT_EQ(BuildInfo::GetInfoByKey(BuildInfo::BranchKey), "release/2");
    EXPECT_EQ(BuildInfo::GetInfoByKey("Extra"), "x");
    EXPECT_EQ(BuildInfo::GetInfoByKey(BuildInfo::GitCommitHashKey), "") << "an absent key reads as the empty string";
    // Still three entries after the lookup of the absent commit hash, so asking for a key does not
    // add it.
    EXPECT_EQ(BuildInfo::BuildInfoDictionary().size(), 3u);
}

TEST_F(MissingBuildInformation, EveryKeyReadsEmpty)
{
    Engine::LogCapture capture;
    EXPECT_EQ(BuildInfo::GetInfoByKey(BuildInfo::BuildNumberKey), "");
    EXPECT_TRUE(BuildInfo::BuildInfoDictionary().empty());
    // A build without the information file is a normal case and must not log an error.
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 0u);
}

TEST_F(StoreTargets, EachTargetChoosesItsRecordAndTheOthersAreNotImplemented)
{
    struct Case {
        AndroidTarget target;
        const char* identifier; // nullptr: the error
    };
    const Case cases[] = {
        {AndroidTarget::GooglePlay, "com.brimrock.game"},
        {AndroidTarget::Amazon, "com.brimrock.game.amazon"},
        {AndroidTarget::Huawei, "com.brimrock.game.huawei"},
        {AndroidTarget::Samsung, nullptr},
        {AndroidTarget::None, nullptr},
    };
    // Read before a source is installed, so this is the default target.
    EXPECT_EQ(TargetSettings::StoreTarget(), AndroidTarget::GooglePlay) << "this build's target";
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.target));
        // The settings follow the source on later calls, so each row switches the target without a
        // reset. Samsung and None have no record and throw instead of falling back to another
        // store.
        TargetSettings::SetStoreTargetSource([&c] { return c.target; });
        if (c.identifier) {
            EXPECT_EQ(TargetSettings::ApplicationIdentifier(), c.identifier);
            EXPECT_EQ(TargetSettings::ApplicationName(), "Brimrock");
        } else {
            EXPECT_THROW(TargetSettings::ApplicationIdentifier(), Corvel::NotImplementedException);
        }
    }
}
