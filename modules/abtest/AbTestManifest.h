// The A/B manifest: the remote document as the server gives it, and the manifest the
// device stores, which fixes the user's group for the life of the installation.
//
// Remote manifest (member names matched exactly first, else ignoring case; other members
// ignored):
//   {"config":  {"Version": text, "Data": {member: value, ...}},          optional
//    "ab_test": {"percent": int, "data": {group: {"distributionPercent": int, member: value, ...}}}}
// "config" -> "Data" is applied to every test-data record, then the group's members (its
// "distributionPercent" among them). A section of the wrong form makes the manifest
// unreadable (MemberTypeError naming it); nothing is ever made from a class named in it.
//
// Stored manifest, inside the service data:
//   {"ETag": text|null, "RemoteConfigVersion": text|null, "RemoteConfigData": object|null,
//    "AbTestGroupName": text|null, "AbTestData": object|null}
#pragma once

#include "framework/common/MemberTable.h"
#include "framework/startup/ModuleContracts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Modules::AbTest {

class RemoteConfigModel final : public Engine::Object, public General::IRemoteConfigModel {
public:
    const std::optional<std::string>& Version() const override { return version_; }
    void SetVersion(std::optional<std::string> value) override { version_ = std::move(value); }
    const std::optional<Engine::Json::Value>& Data() const override { return data_; }
    void SetData(std::optional<Engine::Json::Value> value) override { data_ = std::move(value); }

    // "Version" may be a text or a whole number (kept as its decimal text).
    static std::shared_ptr<RemoteConfigModel> FromJson(const Engine::Json::Value& json);
    Engine::Json::Value ToJson() const;

private:
    std::optional<std::string> version_;
    std::optional<Engine::Json::Value> data_;
};

class AbTestDataModel final : public Engine::Object, public General::IAbTestDataModel {
public:
    static constexpr const char* TestGroupPercentPropertyName = "distributionPercent";

    int Percent() const override { return percent_; }
    void SetPercent(int value) override { percent_ = value; }
    const std::optional<Engine::Json::Value>& Data() const override { return data_; }
    void SetData(std::optional<Engine::Json::Value> value) override { data_ = std::move(value); }

    // r1 = random(0, 100): no group when r1 >= Percent (so a percent below 0 lets nobody in
    // and one above 100 everybody). r2 = random(0, 100): the groups whose weight is above 0,
    // by weight ascending (ties in manifest order), are summed until r2 falls below the sum;
    // no group when it never does. No draw at all without groups.
    std::optional<DrawnGroup> GetRandomTestData(const RandomRange& random) const override;
    // The group's "distributionPercent" (exactly that name) as a whole number; 0, with a
    // log line naming the group, when the member is missing or not a whole number.
    static int GroupPercent(const std::string& group, const Engine::Json::Value& value);
    // The names of the groups, in manifest order.
    std::vector<std::string> GroupNames() const;

    static std::shared_ptr<AbTestDataModel> FromJson(const Engine::Json::Value& json);
    Engine::Json::Value ToJson() const;

private:
    int percent_ = 0;
    std::optional<Engine::Json::Value> data_;
};

class AbTestManifestModel final : public Engine::Object, public General::IAbTestManifestModel {
public:
    std::shared_ptr<RemoteConfigModel> remoteConfigModel;
    std::shared_ptr<AbTestDataModel> abTestDataModel;

    std::shared_ptr<General::IRemoteConfigModel> RemoteConfig() const override { return remoteConfigModel; }
    void SetRemoteConfig(std::shared_ptr<General::IRemoteConfigModel> value) override;
    std::shared_ptr<General::IAbTestDataModel> AbTest() const override { return abTestDataModel; }
    void SetAbTest(std::shared_ptr<General::IAbTestDataModel> value) override;

    // Corvel::MemberTypeError for a JSON that is not an object or a section of the wrong form.
    static std::shared_ptr<AbTestManifestModel> FromJson(const Engine::Json::Value& json);
    // {"config": ... | null, "ab_test": ... | null}
    Engine::Json::Value ToJson() const;
};

enum class AbTestManifestErrorStatus : int { None = 0, NoInternet = 1, TimedOut = 2, Corrupted = 3 };

// Told of each test-data member that a manifest value did not fit.
using RecordMemberSkipped =
    std::function<void(const std::string& record, const std::string& member, const std::string& reason)>;

class AbTestManifest final : public Engine::Object, public General::IAbTestManifestInfo {
public:
    static constexpr const char* FormatVersion = "2.0";
    static constexpr const char* DefaultGroupName = "hardcoded";

    std::optional<std::string> eTag;
    std::optional<std::string> remoteConfigVersion;
    std::optional<Engine::Json::Value> remoteConfigData;
    std::optional<std::string> abTestGroupName = std::string(DefaultGroupName);
    std::optional<Engine::Json::Value> abTestData;

    const std::optional<std::string>& AbTestGroupName() const override { return abTestGroupName; }
    const std::optional<std::string>& ETag() const override { return eTag; }

    // Group "hardcoded", everything else none.
    static std::shared_ptr<AbTestManifest> CreateDefault();
    // RemoteConfigVersion + "_default" when there are configuration data, else "hardcoded".
    std::string RemoteConfigAlias() const;

    // Fills each record, in order: from the configuration data, then from the group data,
    // so group values win. A value that does not fit its member is skipped and reported.
    void PopulateTestsData(const General::IAbTestService::TestDataCollection& testsData, const RecordMemberSkipped& skipped) const;

    Engine::Json::Value ToJson() const;
    // Corvel::MemberTypeError for a JSON that is not an object or a member of the wrong form.
    static std::shared_ptr<AbTestManifest> FromJson(const Engine::Json::Value& json);
};

} // namespace Modules::AbTest
