// Settings of the build: the environment over the local file, faults of the file logged
// without their values, and the salt's form.
#include "engine/log/LogCapture.h"
#include "framework/common/BuildSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using Corvel::BuildSettings;
using Engine::LogCapture;
using Engine::LogType;

namespace {

// Each test gets a fixture of its own, with a map that stands in for the process environment and a
// path for one settings file. Nothing is read from the real environment, so variables set on the
// machine cannot change a result.
class BuildSettingsTest : public ::testing::Test {
protected:
    // Removing a file that does not exist is no error, so tests that never call WriteFile, or that
    // delete the file themselves, need no special case.
    void TearDown() override { std::filesystem::remove(path_); }

    // The temporary stream is destroyed at the end of its statement, so the text is flushed and
    // closed before the path is returned. Opening truncates, so a second call replaces the earlier
    // text.
    std::string WriteFile(const std::string& text)
    {
        std::ofstream(path_) << text;
        return path_.string();
    }
    // The returned function looks into environment_ at each call and needs the fixture alive. An
    // absent name gives nullptr, while a name set to an empty text gives a pointer to "", so a
    // test can tell the two apart.
    std::function<const char*(const char*)> Environment() const
    {
        return [this](const char* name) -> const char* {
            auto it = environment_.find(name);
            return it == environment_.end() ? nullptr : it->second.c_str();
        };
    }

    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's file.
    std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                  ("brim-settings-" + std::to_string(::getpid()) + ".json");
    std::map<std::string, std::string> environment_;
};

const char* const Salt = "abcdefghijklmnopqrstuvwxyz012345";

} // namespace

TEST_F(BuildSettingsTest, TheEnvironmentOverridesTheFile)
{
    const auto file = WriteFile(R"({"geoEndpoint": "https://geo.example/api", "geoAuthKey": "ZmlsZTprZXk=",
                                    "timeServer": "time.example", "deviceIdHashSalt": "abcdefghijklmnopqrstuvwxyz012345",
                                    "abTestEndpoint": "https://file.example/v2",
                                    "purchaseEventsEndpoint": "https://events.example", "makersWebsite": "https://file.example"})");
    // BRIM_TIME_SERVER is present but empty, so the file's value must survive, while the other
    // three variables must win over the file.
    environment_ = {{"BRIM_GEO_AUTH_KEY", "ZW52OmtleQ=="}, {"BRIM_TIME_SERVER", ""}, {"BRIM_AB_ENDPOINT", "https://ab.example/v2"},
                    {"BRIM_MAKERS_WEBSITE", "https://makers.example"}};
    LogCapture capture;
    const auto settings = BuildSettings::Read(Environment(), file, true);
    EXPECT_EQ(settings.geoEndpoint, "https://geo.example/api");
    EXPECT_EQ(settings.geoAuthKey, "ZW52OmtleQ==");
    EXPECT_EQ(settings.timeServer, "time.example") << "an empty variable counts as unset";
    EXPECT_EQ(settings.deviceIdHashSalt, Salt);
    EXPECT_EQ(settings.abTestEndpoint, "https://ab.example/v2");
    EXPECT_EQ(settings.purchaseEventsEndpoint, "https://events.example");
    EXPECT_EQ(settings.makersWebsite, "https://makers.example");
    EXPECT_EQ(capture.Size(), 0u);

    // The same environment is still set, but no file is given, so a setting without a variable,
    // such as geoEndpoint, stays empty.
    const auto bare = BuildSettings::Read(Environment(), "", false);
    EXPECT_EQ(bare.geoEndpoint, "");
    EXPECT_EQ(BuildSettings().makersWebsite, "") << "no web site is built in";
    EXPECT_EQ(bare.deviceIdHashSalt, BuildSettings::DevelopmentDeviceIdHashSalt);
    EXPECT_TRUE(BuildSettings::IsValidSalt(BuildSettings::DevelopmentDeviceIdHashSalt));
}

TEST_F(BuildSettingsTest, FaultsAreLoggedWithoutTheirValues)
{
    struct Case {
        std::string text;
        LogType type;
        std::string message;
    };
    // The marked key value stands in three of the four texts, next to a misspelt name, in cut-off
    // JSON and in an array, so a log entry that quotes its input is caught.
    const Case cases[] = {
        {"{\"geoAuthKey\": \"c2UqrxO1LaIvoVWx\", \"geoEndpont\": \"https://x\"}", LogType::Warning, "unknown setting 'geoEndpont'"},
        {"{\"geoAuthKey\": 12}", LogType::Error, "the setting 'geoAuthKey' must be a text"},
        {"{\"geoAuthKey\": \"c2UqrxO1LaIvoVWx\",", LogType::Error, "is not a JSON object"},
        {"[\"c2UqrxO1LaIvoVWx\"]", LogType::Error, "is not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh capture for each case keeps an entry of an earlier case from satisfying this
        // one's check.
        LogCapture capture;
        const auto settings = BuildSettings::Read(Environment(), WriteFile(c.text), true);
        EXPECT_TRUE(capture.Contains(c.type, c.message));
        EXPECT_FALSE(capture.ContainsAny("c2UqrxO1LaIvoVWx"));
        if (c.type == LogType::Warning) {
            EXPECT_EQ(settings.geoAuthKey, "c2UqrxO1LaIvoVWx") << "the rest still holds";
        }
    }
    LogCapture capture;
    // The last case of the loop left its file behind, and the calls below need the path to be
    // missing.
    std::filesystem::remove(path_);
    BuildSettings::Read(Environment(), path_.string(), false);
    EXPECT_EQ(capture.Size(), 0u) << "the default file may be missing";
    BuildSettings::Read(Environment(), path_.string(), true);
    EXPECT_TRUE(capture.Contains(LogType::Error, "cannot be read")) << "a file that was named must exist";
}

TEST_F(BuildSettingsTest, ASaltOfTheWrongFormGivesTheDevelopmentSalt)
{
    // In order: upper case at the right length, too short, 32 characters with a dash, and 33 valid
    // characters. Each breaks one part of the rule.
    for (const char* salt : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", "abc", "abcdefghijklmnopqrstuvwxyz01234-", "abcdefghijklmnopqrstuvwxyz0123456"}) {
        SCOPED_TRACE(salt);
        environment_ = {{"BRIM_DEVICE_ID_HASH_SALT", salt}};
        LogCapture capture;
        EXPECT_EQ(BuildSettings::Read(Environment(), "", false).deviceIdHashSalt, BuildSettings::DevelopmentDeviceIdHashSalt);
        EXPECT_TRUE(capture.Contains(LogType::Error, "must be 32 lower-case letters and digits"));
        EXPECT_FALSE(capture.ContainsAny(salt));
    }
}
