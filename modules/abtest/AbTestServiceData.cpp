/*
 * Converts the stored service data to JSON and back through one member table, so that reading and
 * writing share the same member names. The manifest inside is kept as plain JSON and turned into a
 * typed manifest only when GetManifestInfo asks for it, which lets the outer data load even if
 * that manifest is malformed.
 */
#include "modules/abtest/AbTestServiceData.h"

#include "framework/common/CustomDebug.h"
#include "framework/common/MemberTable.h"
#include "modules/abtest/AbTestManifest.h"

namespace Modules::AbTest {

using Corvel::CustomDebug;
using Engine::Json::Value;

namespace {

const Corvel::MemberTable<AbTestServiceData>& Members()
{
    static const auto table =
        Corvel::MemberTable<AbTestServiceData>()
            .Add("ManifestVersion", [](const AbTestServiceData& d) { return d.manifestVersion ? Value(*d.manifestVersion) : Value(); },
                 [](AbTestServiceData& d, const Value& v) { d.manifestVersion = Corvel::MemberJson::NullableString(v, "ManifestVersion"); })
            .Add("ManifestData", [](const AbTestServiceData& d) { return d.manifestData ? *d.manifestData : Value(); },
                 [](AbTestServiceData& d, const Value& v) { d.manifestData = Corvel::MemberJson::NullableObject(v, "ManifestData"); });
    return table;
}

} // namespace

std::shared_ptr<General::IAbTestManifestInfo> AbTestServiceData::GetManifestInfo() const
{
    if (!manifestData) return nullptr;
    // FromJson throws for a manifest of the wrong form. Turned into null here, damaged data looks
    // to the caller just like absent data.
    try {
        return AbTestManifest::FromJson(*manifestData);
    } catch (const std::exception& e) {
        CustomDebug::LogError(std::string("[ABTest] The stored manifest cannot be read: ") + e.what());
        return nullptr;
    }
}

Value AbTestServiceData::ToJson() const { return Members().ToJson(*this); }

std::shared_ptr<AbTestServiceData> AbTestServiceData::FromJson(const Value& json)
{
    auto data = std::make_shared<AbTestServiceData>();
    // The new object starts with both members none and unmodified, so a rejected member stays none
    // and loading alone does not trigger a save.
    Members().PopulateEach(json, *data, [](const std::string& member, const std::string& reason) {
        CustomDebug::LogError("[ABTest] The stored service data: " + (member.empty() ? std::string() : member + ": ") + reason);
    });
    return data;
}

} // namespace Modules::AbTest

BRIM_TYPE(Modules::AbTest::AbTestServiceData, "Modules.AbTest")
