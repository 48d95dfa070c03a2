/*
 * Reads and writes two A/B test records through member tables, each entry binding a JSON name to a
 * getter and a setter. One table serves both directions, so a member added to it is both loaded
 * and saved. The advertising record runs its base class first and then its own table; the template
 * record uses its table alone.
 */
#include "game/flow/AbTestRecords.h"

#include "framework/common/MemberTable.h"

namespace Brimrock::Flow {

using Engine::Json::Value;

namespace {

// The lambdas keep `name` as a bare pointer for as long as the static table lives, so pass string
// literals, as the calls below do.
template <class T>
Corvel::MemberTable<T>& AddBool(Corvel::MemberTable<T>& table, const char* name, bool T::*member)
{
    return table.Add(
        name, [member](const T& d) { return Value(d.*member); },
        [member, name](T& d, const Value& v) { d.*member = Corvel::MemberJson::Bool(v, name); });
}

const Corvel::MemberTable<AdvertisingAbTestData>& AdvertisingMembers()
{
    // Built on the first call and shared by all records after that; the entries hold member
    // pointers, not a record's address.
    static const auto table = [] {
        Corvel::MemberTable<AdvertisingAbTestData> t;
        AddBool(t, "isNeedShowInterstitialInLevel", &AdvertisingAbTestData::isNeedShowInterstitialInLevel);
        AddBool(t, "showInLevelInterstitialAfterSuccessMatch", &AdvertisingAbTestData::showInLevelInterstitialAfterSuccessMatch);
        AddBool(t, "showInLevelInterstitialAfterFailMatch", &AdvertisingAbTestData::showInLevelInterstitialAfterFailMatch);
        return t;
    }();
    return table;
}

const Corvel::MemberTable<TemplateAbData>& TemplateMembers()
{
    static const auto table = [] {
        Corvel::MemberTable<TemplateAbData> t;
        AddBool(t, "isEnabledRateUs", &TemplateAbData::isEnabledRateUs);
        // Spelled out because AddBool takes bool members only. The name stands twice, as the key
        // and as the argument to Int32; keep the two equal.
        t.Add(
            "showFirstRateUsOnLevel", [](const TemplateAbData& d) { return Value(d.showFirstRateUsOnLevel); },
            [](TemplateAbData& d, const Value& v) { d.showFirstRateUsOnLevel = Corvel::MemberJson::Int32(v, "showFirstRateUsOnLevel"); });
        return t;
    }();
    return table;
}

} // namespace

void AdvertisingAbTestData::PopulateTestData(const Value& data, const Corvel::MemberSkipped& skipped)
{
    DefaultAdvertisingTestData::PopulateTestData(data, skipped);
    // The manifest hands objects only; the base has its own say on anything else.
    if (data.is_object()) AdvertisingMembers().PopulateEach(data, *this, skipped);
}

Value AdvertisingAbTestData::TestDataToJson() const
{
    // Starts from the base's JSON and writes this class's members into the same value.
    Value out = DefaultAdvertisingTestData::TestDataToJson();
    AdvertisingMembers().Write(*this, out);
    return out;
}

void TemplateAbData::PopulateTestData(const Value& data, const Corvel::MemberSkipped& skipped)
{
    TemplateMembers().PopulateEach(data, *this, skipped);
}

Value TemplateAbData::TestDataToJson() const { return TemplateMembers().ToJson(*this); }

} // namespace Brimrock::Flow
