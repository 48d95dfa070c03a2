/*
 * Converts A/B test and remote config data between JSON and models, draws a test group, and
 * applies the resulting data to registered records. Two JSON shapes are handled: a manifest with
 * "config" and "ab_test" sections, and a flat stored form holding the config, its version, an ETag
 * and one group's name and data. Member tables pair each key with its getter and setter, so
 * reading and writing share one list. The draw works on a test section alone; applying data works
 * on the stored form alone.
 */
#include "modules/abtest/AbTestManifest.h"

#include "framework/common/CustomDebug.h"

#include <algorithm>
#include <limits>

namespace Modules::AbTest {

using Corvel::CustomDebug;
using Corvel::MemberJson::NullableObject;
using Corvel::MemberJson::NullableString;
using Engine::Json::Value;

namespace {

// Writes an absent value as an explicit JSON null instead of dropping the key.
template <class T>
Value OrNull(const std::optional<T>& value)
{
    return value ? Value(*value) : Value();
}

// A text, or a whole number kept as its decimal text; null is none.
std::optional<std::string> VersionText(const Value& value)
{
    // The number 12 becomes the text "12", and ToJson later writes it back as text, not as a
    // number.
    if (value.is_number_integer()) return value.dump();
    return NullableString(value, "Version");
}

const Corvel::MemberTable<RemoteConfigModel>& ConfigMembers()
{
    // Built on the first call and shared by all later reads and writes.
    static const auto table = Corvel::MemberTable<RemoteConfigModel>()
                                  .Add("Version", [](const RemoteConfigModel& m) { return OrNull(m.Version()); },
                                       [](RemoteConfigModel& m, const Value& v) { m.SetVersion(VersionText(v)); })
                                  .Add("Data", [](const RemoteConfigModel& m) { return OrNull(m.Data()); },
                                       [](RemoteConfigModel& m, const Value& v) { m.SetData(NullableObject(v, "Data")); });
    return table;
}

const Corvel::MemberTable<AbTestDataModel>& TestMembers()
{
    static const auto table =
        Corvel::MemberTable<AbTestDataModel>()
            .Add("percent", [](const AbTestDataModel& m) { return Value(m.Percent()); },
                 [](AbTestDataModel& m, const Value& v) { m.SetPercent(Corvel::MemberJson::Int32(v, "percent")); })
            .Add("data", [](const AbTestDataModel& m) { return OrNull(m.Data()); },
                 [](AbTestDataModel& m, const Value& v) { m.SetData(NullableObject(v, "data")); });
    return table;
}

const Corvel::MemberTable<AbTestManifestModel>& ModelMembers()
{
    static const auto table =
        Corvel::MemberTable<AbTestManifestModel>()
            .Add("config",
                 [](const AbTestManifestModel& m) { return m.remoteConfigModel ? m.remoteConfigModel->ToJson() : Value(); },
                 [](AbTestManifestModel& m, const Value& v) {
                     // A null section becomes a null pointer, which the getter above turns back
                     // into null, so absence survives a round trip.
                     m.remoteConfigModel = v.is_null() ? nullptr : RemoteConfigModel::FromJson(v);
                 })
            .Add("ab_test",
                 [](const AbTestManifestModel& m) { return m.abTestDataModel ? m.abTestDataModel->ToJson() : Value(); },
                 [](AbTestManifestModel& m, const Value& v) {
                     m.abTestDataModel = v.is_null() ? nullptr : AbTestDataModel::FromJson(v);
                 });
    return table;
}

// These keys are the format of the stored text. Renaming one breaks the match with manifests
// written earlier.
const Corvel::MemberTable<AbTestManifest>& StoredMembers()
{
    static const auto table =
        Corvel::MemberTable<AbTestManifest>()
            .Add("ETag", [](const AbTestManifest& m) { return OrNull(m.eTag); },
                 [](AbTestManifest& m, const Value& v) { m.eTag = NullableString(v, "ETag"); })
            .Add("RemoteConfigVersion", [](const AbTestManifest& m) { return OrNull(m.remoteConfigVersion); },
                 [](AbTestManifest& m, const Value& v) { m.remoteConfigVersion = NullableString(v, "RemoteConfigVersion"); })
            .Add("RemoteConfigData", [](const AbTestManifest& m) { return OrNull(m.remoteConfigData); },
                 [](AbTestManifest& m, const Value& v) { m.remoteConfigData = NullableObject(v, "RemoteConfigData"); })
            .Add("AbTestGroupName", [](const AbTestManifest& m) { return OrNull(m.abTestGroupName); },
                 [](AbTestManifest& m, const Value& v) { m.abTestGroupName = NullableString(v, "AbTestGroupName"); })
            .Add("AbTestData", [](const AbTestManifest& m) { return OrNull(m.abTestData); },
                 [](AbTestManifest& m, const Value& v) { m.abTestData = NullableObject(v, "AbTestData"); });
    return table;
}

// The section's own errors name the section.
template <class T>
void PopulateSection(const Corvel::MemberTable<T>& table, const Value& json, T& target, const char* section)
{
    // Only type errors gain the section prefix, so a bad percent is reported under "ab_test";
    // other exceptions pass through unchanged.
    try {
        table.Populate(json, target);
    } catch (const Corvel::MemberTypeError& e) {
        throw Corvel::MemberTypeError("\"" + std::string(section) + "\": " + e.what());
    }
}

} // namespace

// ---------------------------------------------------------------- remote models

std::shared_ptr<RemoteConfigModel> RemoteConfigModel::FromJson(const Value& json)
{
    auto model = std::make_shared<RemoteConfigModel>();
    PopulateSection(ConfigMembers(), json, *model, "config");
    return model;
}

Value RemoteConfigModel::ToJson() const { return ConfigMembers().ToJson(*this); }

int AbTestDataModel::GroupPercent(const std::string& group, const Value& value)
{
    // Stays null both when the value is not an object and when the member is missing; the two
    // cases share one error and a weight of 0.
    const Value* percent = nullptr;
    if (value.is_object())
        if (auto it = value.find(TestGroupPercentPropertyName); it != value.end()) percent = &*it;
    if (!percent) {
        CustomDebug::LogError("[ABTest] The data of group '" + group + "' has no \"" + TestGroupPercentPropertyName + "\" member");
        return 0;
    }
    // A percent of the wrong type is logged and counted as 0 instead of thrown, so one malformed
    // group does not stop the draw for the others.
    try {
        return Corvel::MemberJson::Int32(*percent, TestGroupPercentPropertyName);
    } catch (const Corvel::MemberTypeError& e) {
        CustomDebug::LogError("[ABTest] The data of group '" + group + "': " + e.what());
        return 0;
    }
}

std::vector<std::string> AbTestDataModel::GroupNames() const
{
    std::vector<std::string> names;
    if (data_)
        for (auto it = data_->begin(); it != data_->end(); ++it) names.push_back(it.key());
    return names;
}

// Uses two draws: the first decides whether the user enters the test at all, the second picks the
// group. No result means no data, a failed entry, or a second draw beyond the groups' total.
std::optional<General::IAbTestDataModel::DrawnGroup> AbTestDataModel::GetRandomTestData(const RandomRange& random) const
{
    if (!data_ || data_->empty()) return std::nullopt;
    const int r1 = random(0, 100);
    // With percent_ 40, draws 0 to 39 enter and 40 or more stay out; a percent_ of 0 admits
    // nobody.
    if (r1 >= percent_) return std::nullopt;
    const int r2 = random(0, 100);

    // Points into data_ rather than copying each group's JSON; the pointers are used only within
    // this call.
    struct Weighted {
        int percent;
        std::string name;
        const Value* data;
    };
    std::vector<Weighted> groups;
    for (auto it = data_->begin(); it != data_->end(); ++it) {
        const int percent = GroupPercent(it.key(), it.value());
        // Drops zero, negative and unreadable weights, so they take no share of the range.
        if (percent > 0) groups.push_back({percent, it.key(), &it.value()});
    }
    // Ascending weight fixes which numbers belong to which group; being stable, the sort leaves
    // equal weights in the order data_ lists them.
    std::stable_sort(groups.begin(), groups.end(), [](const Weighted& a, const Weighted& b) { return a.percent < b.percent; });
    long long sum = 0;
    for (const Weighted& group : groups) {
        sum += group.percent;
        // Each group owns the numbers below the running sum. With weights 30 and 50, a draw of 45
        // fails 45 < 30, passes 45 < 80 and picks the second group; 85 picks none. If weights
        // total more than 100, the largest groups, sorted last, lose the excess.
        if (r2 < sum) return DrawnGroup{group.name, *group.data};
    }
    return std::nullopt;
}

std::shared_ptr<AbTestDataModel> AbTestDataModel::FromJson(const Value& json)
{
    auto model = std::make_shared<AbTestDataModel>();
    PopulateSection(TestMembers(), json, *model, "ab_test");
    return model;
}

Value AbTestDataModel::ToJson() const { return TestMembers().ToJson(*this); }

void AbTestManifestModel::SetRemoteConfig(std::shared_ptr<General::IRemoteConfigModel> value)
{
    // Null clears the section, while a model of another class is ignored and the current one
    // stays.
    if (!value) remoteConfigModel.reset();
    else if (auto typed = std::dynamic_pointer_cast<RemoteConfigModel>(value)) remoteConfigModel = std::move(typed);
}

void AbTestManifestModel::SetAbTest(std::shared_ptr<General::IAbTestDataModel> value)
{
    if (!value) abTestDataModel.reset();
    else if (auto typed = std::dynamic_pointer_cast<AbTestDataModel>(value)) abTestDataModel = std::move(typed);
}

std::shared_ptr<AbTestManifestModel> AbTestManifestModel::FromJson(const Value& json)
{
    auto model = std::make_shared<AbTestManifestModel>();
    ModelMembers().Populate(json, *model);
    return model;
}

Value AbTestManifestModel::ToJson() const { return ModelMembers().ToJson(*this); }

// ---------------------------------------------------------------- stored manifest

std::shared_ptr<AbTestManifest> AbTestManifest::CreateDefault() { return std::make_shared<AbTestManifest>(); }

std::string AbTestManifest::RemoteConfigAlias() const
{
    // Version "12" gives "12_default"; data without a version gives just "_default". Without
    // config data the version is not consulted.
    return remoteConfigData ? remoteConfigVersion.value_or(std::string()) + "_default" : std::string(DefaultGroupName);
}

void AbTestManifest::PopulateTestsData(const General::IAbTestService::TestDataCollection& testsData,
                                       const RecordMemberSkipped& skipped) const
{
    for (const auto& [type, record] : testsData) {
        // Null records are passed over; a null type still gets its record filled, under a
        // placeholder name in the reports.
        if (!record) continue;
        const std::string name = type ? type->Name() : std::string("(unregistered)");
        // Captures by reference, including this iteration's name, so a record must not keep the
        // callback after its call returns.
        const Corvel::MemberSkipped report = [&](const std::string& member, const std::string& reason) {
            if (skipped) skipped(name, member, reason);
        };
        // The config is applied first and the test group's data second, so the order matters for
        // members present in both.
        if (remoteConfigData) record->PopulateTestData(*remoteConfigData, report);
        if (abTestData) record->PopulateTestData(*abTestData, report);
    }
}

Value AbTestManifest::ToJson() const { return StoredMembers().ToJson(*this); }

std::shared_ptr<AbTestManifest> AbTestManifest::FromJson(const Value& json)
{
    // Filled before it is returned, so if Populate throws, the caller receives no half-read
    // manifest.
    auto manifest = std::make_shared<AbTestManifest>();
    StoredMembers().Populate(json, *manifest);
    return manifest;
}

} // namespace Modules::AbTest

BRIM_TYPE(Modules::AbTest::RemoteConfigModel, "Modules.AbTest")
BRIM_TYPE(Modules::AbTest::AbTestDataModel, "Modules.AbTest")
BRIM_TYPE(Modules::AbTest::AbTestManifestModel, "Modules.AbTest")
BRIM_TYPE(Modules::AbTest::AbTestManifest, "Modules.AbTest")
