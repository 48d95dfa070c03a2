/*
 * Maps the ad settings record to and from JSON through one table that pairs each member's name
 * with a getter and a setter. PopulateTestData and TestDataToJson both hand that table the record,
 * so reading and writing share the same names. Numbers and flags use the typed JSON readers
 * directly, while the availability map has its own reader and writer that translate between JSON
 * keys and AdModule values. The table calls the record's virtual accessors, so an override in a
 * derived record takes effect in both directions.
 */
#include "meta/ads/DefaultAdvertisingTestData.h"

#include "engine/types/TypeRegistry.h"
#include "framework/common/MemberTable.h"
#include "meta/ads/AdvertisingService.h"

#include <charconv>

namespace Modules::Advertising {

namespace {

using Corvel::MemberJson::Bool;
using Corvel::MemberJson::Float;
using Corvel::MemberJson::Int32;
using Data = DefaultAdvertisingTestData;
using Engine::Json::Value;

// ModuleFromKey searches only this list, so a module left out of it is refused both by name and by
// number.
constexpr AdModule kModules[] = {AdModule::None, AdModule::RewardedVideo, AdModule::Interstitial, AdModule::Banner};

AdModule ModuleFromKey(const std::string& key)
{
    // Names are tried before numbers and ASCII case is ignored, so "banner" and "Banner" give the
    // same module.
    for (AdModule m : kModules)
        if (Corvel::EqualsIgnoringAsciiCase(ToString(m), key)) return m;
    int number = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
    // The whole key must be a number: "4" gives Banner, but "4x" stops early and fails the end
    // check. An empty key or one too large for an int sets the error instead. A number that
    // matches no listed module also falls through to the throw.
    if (error == std::errc() && end == key.data() + key.size())
        for (AdModule m : kModules)
            if (static_cast<int>(m) == number) return m;
    throw Corvel::MemberTypeError("'advertisingAvailabilityEventInfo' has a key that names no ad module: \"" + key + "\"");
}

Data::AvailabilityEventInfo ReadEventInfo(const Value& v)
{
    if (!v.is_object()) Corvel::MemberJson::Refuse(v, "advertisingAvailabilityEventInfo", "an object");
    // The map is built apart from the record, so a bad key or value that throws halfway leaves the
    // record's current map as it was.
    Data::AvailabilityEventInfo out;
    // The keys "Banner" and "4" name the same module; if both are present, the one visited later
    // wins.
    for (auto it = v.begin(); it != v.end(); ++it)
        out[ModuleFromKey(it.key())] = Float(it.value(), "advertisingAvailabilityEventInfo");
    return out;
}

Value WriteEventInfo(const Data::AvailabilityEventInfo& info)
{
    Value out = Value::object();
    // Keys are written as names, so a map read from the key "4" is written back with "Banner".
    for (const auto& [module, seconds] : info) out[ToString(module)] = seconds;
    return out;
}

template <class Get, class Set>
void AddBool(Corvel::MemberTable<Data>& t, const char* name, Get get, Set set)
{
    // The setter keeps the name as a bare pointer for its error text, so the name must live as
    // long as the table. The string literals passed by Members do.
    t.Add(
        name, [get](const Data& d) { return Value((d.*get)()); },
        [set, name](Data& d, const Value& v) { (d.*set)(Bool(v, name)); });
}

const Corvel::MemberTable<Data>& Members()
{
    // Built once, on the first call, and then shared by all records; the lambdas therefore take
    // the record as an argument and hold no record of their own.
    static const auto table = [] {
        Corvel::MemberTable<Data> t;
        t.Add(
            "advertisingAvailabilityEventInfo", [](const Data& d) { return WriteEventInfo(d.advertisingAvailabilityEventInfo()); },
            [](Data& d, const Value& v) { d.SetAdvertisingAvailabilityEventInfo(ReadEventInfo(v)); });
        t.Add(
            "minLevelForBannerShowing", [](const Data& d) { return Value(d.minLevelForBannerShowing()); },
            [](Data& d, const Value& v) { d.SetMinLevelForBannerShowing(Int32(v, "minLevelForBannerShowing")); });
        t.Add(
            "minLevelForInterstitialShowing", [](const Data& d) { return Value(d.minLevelForInterstitialShowing()); },
            [](Data& d, const Value& v) { d.SetMinLevelForInterstitialShowing(Int32(v, "minLevelForInterstitialShowing")); });
        t.Add(
            "delayBetweenInterstitials", [](const Data& d) { return Value(d.delayBetweenInterstitials()); },
            [](Data& d, const Value& v) { d.SetDelayBetweenInterstitials(Float(v, "delayBetweenInterstitials")); });
        AddBool(t, "isNeedShowInterstitialBeforeResult", &Data::isNeedShowInterstitialBeforeResult,
                &Data::SetIsNeedShowInterstitialBeforeResult);
        AddBool(t, "isNeedShowInterstitialAfterResult", &Data::isNeedShowInterstitialAfterResult,
                &Data::SetIsNeedShowInterstitialAfterResult);
        AddBool(t, "isNeedShowInterstitialAfterBackground", &Data::isNeedShowInterstitialAfterBackground,
                &Data::SetIsNeedShowInterstitialAfterBackground);
        AddBool(t, "isNeedShowInactivityInterstitial", &Data::isNeedShowInactivityInterstitial,
                &Data::SetIsNeedShowInactivityInterstitial);
        t.Add(
            "delayBetweenInactivityInterstitials", [](const Data& d) { return Value(d.delayBetweenInactivityInterstitials()); },
            [](Data& d, const Value& v) {
                d.SetDelayBetweenInactivityInterstitials(Float(v, "delayBetweenInactivityInterstitials"));
            });
        AddBool(t, "isNeedShowSettingsOpenInterstitials", &Data::isNeedShowSettingsOpenInterstitials,
                &Data::SetIsNeedShowSettingsOpenInterstitials);
        AddBool(t, "isNeedShowSettingsCloseInterstitials", &Data::isNeedShowSettingsCloseInterstitials,
                &Data::SetIsNeedShowSettingsCloseInterstitials);
        AddBool(t, "isNeedShowGalleryOpenInterstitials", &Data::isNeedShowGalleryOpenInterstitials,
                &Data::SetIsNeedShowGalleryOpenInterstitials);
        AddBool(t, "isNeedShowGalleryCloseInterstitials", &Data::isNeedShowGalleryCloseInterstitials,
                &Data::SetIsNeedShowGalleryCloseInterstitials);
        AddBool(t, "isNeedShowInGameRestartInterstitial", &Data::isNeedShowInGameRestartInterstitial,
                &Data::SetIsNeedShowInGameRestartInterstitial);
        AddBool(t, "isNeedShow9ChestInterstitial", &Data::isNeedShow9ChestInterstitial,
                &Data::SetIsNeedShow9ChestInterstitial);
        AddBool(t, "isNeedShowInterstitialAfterSegment", &Data::isNeedShowInterstitialAfterSegment,
                &Data::SetIsNeedShowInterstitialAfterSegment);
        return t;
    }();
    return table;
}

} // namespace

void DefaultAdvertisingTestData::PopulateTestData(const Value& data, const Corvel::MemberSkipped& skipped)
{
    Members().PopulateEach(data, *this, skipped);
}

Value DefaultAdvertisingTestData::TestDataToJson() const { return Members().ToJson(*this); }

} // namespace Modules::Advertising

BRIM_TYPE(Modules::Advertising::DefaultAdvertisingTestData, "Modules.Advertising",
          .Implements<Modules::General::IInGameAdvertisingAbTestData>())
