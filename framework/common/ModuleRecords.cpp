/*
 * Moves test records between JSON and their setters, and holds a few small rules for ads and
 * popups. A record's ReadJson goes through PopulateTestData to the record's member table, which
 * calls the setters; members that do not fit go to a callback, which ReadJson turns into errors of
 * its context. Writing takes the way back through TestDataToJson and the same table, so both
 * directions share one set of names. The tables are built on first use and then shared. The rest
 * picks the rewarded video state for a level, fills popup texts and registers the types.
 */
#include "framework/common/ModuleRecords.h"

#include "engine/content/Serialization.h"
#include "framework/common/MemberTable.h"
#include "engine/types/Exceptions.h"
#include "framework/common/Extensions.h"

namespace Modules::General {

namespace {

using Corvel::MemberJson::Bool;
using Corvel::MemberJson::Int32;
using Corvel::MemberJson::StringList;
using Engine::Json::Value;

// The content reader's form: each member that does not fit is an error of the read.
Corvel::MemberSkipped ToErrors(Engine::Json::ReadContext& ctx)
{
    // The member name is dropped because the reasons for wrong types already quote it. The context
    // is captured by reference, so the callback must not outlive the read; ReadJson uses it up
    // before returning.
    return [&ctx](const std::string&, const std::string& reason) { ctx.Error(reason); };
}

Value Strings(const std::vector<std::string>& list)
{
    // Starting from an array makes an empty list come out as [] rather than null.
    Value out = Value::array();
    for (const std::string& s : list) out.push_back(s);
    return out;
}

const Corvel::MemberTable<RemoteAvailabilityAbTestData>& AvailabilityMembers()
{
    // A static local is built once, on the first call, and C++ guards that step between threads.
    // Bool throws before the setter is called, so a wrong value leaves the record as it was.
    static const auto table = Corvel::MemberTable<RemoteAvailabilityAbTestData>().Add(
        "IsApplicationEnabled", [](const RemoteAvailabilityAbTestData& d) { return Value(d.IsApplicationEnabled()); },
        [](RemoteAvailabilityAbTestData& d, const Value& v) { d.SetIsApplicationEnabled(Bool(v, "IsApplicationEnabled")); });
    return table;
}

const Corvel::MemberTable<AbTestPopupData>& PopupMembers()
{
    static const auto table = Corvel::MemberTable<AbTestPopupData>().Add(
        "AttPopupTargetIosVersion", [](const AbTestPopupData& d) { return Value(d.AttPopupTargetIosVersion()); },
        [](AbTestPopupData& d, const Value& v) {
            // Read outside the try block, so that a value that is not a text keeps its own message
            // instead of being reported as a bad version number.
            const std::string text = Corvel::MemberJson::String(v, "AttPopupTargetIosVersion");
            try {
                d.SetAttPopupTargetIosVersion(text);
            } catch (const std::exception& e) {
                // PopulateEach catches only MemberTypeError. Any other exception from the setter
                // would end the whole read, so it is turned into that type here, with its text
                // kept.
                throw Corvel::MemberTypeError("'AttPopupTargetIosVersion' must be a version number: " + std::string(e.what()));
            }
        });
    return table;
}

} // namespace

// ---------------------------------------------------------------- remote availability

void RemoteAvailabilityAbTestData::PopulateTestData(const Value& data, const Corvel::MemberSkipped& skipped)
{
    // Can be called again on a filled record: members that the data does not name keep their
    // present values.
    AvailabilityMembers().PopulateEach(data, *this, skipped);
}

Value RemoteAvailabilityAbTestData::TestDataToJson() const { return AvailabilityMembers().ToJson(*this); }

void RemoteAvailabilityAbTestData::ReadJson(const Value& value, Engine::Json::ReadContext& ctx)
{
    PopulateTestData(value, ToErrors(ctx));
}

// The assignment replaces whatever the value held before; nothing is merged into it.
void RemoteAvailabilityAbTestData::WriteJson(Value& value, Engine::Json::WriteContext&) const { value = TestDataToJson(); }

// ---------------------------------------------------------------- sampling

const std::vector<std::string>& SamplingAbTestData::DefaultDropEvents()
{
    // The starting list for default-built records. A JSON list is not added to it but takes its
    // place, so data that wants one more event has to repeat these names as well.
    static const std::vector<std::string> names{
        "mopub_interstitial_availability_check", "level_finish", "sublevel_finish", "level_start", "sublevel_start",
        "mopub_interstitial_request", "mopub_interstitial_answer", "mopub_video_request", "mopub_video_answer",
        "mopub_interstitial_show", "mopub_video_show", "mopub_video_availability_check", "mopub_interstitial_click",
        "mopub_video_click", "mopub_banner_availability_check", "mopub_banner_show", "mopub_banner_click",
        "af_mopub_video_reward_placement_show", "af_mopub_video_reward", "matches_count_1", "matches_count_3",
        "matches_count_7", "matches_count_15", "matches_count_30", "sessions_count_3", "matches_count_60",
        "matches_count_80", "matches_count_100", "sessions_count_10", "sessions_count_15", "sessions_count_20",
        "sessions_count_30", "chests9_finish", "chest_finish", "lottery_finish", "upgrade_purchased",
        "collection_open_by_button", "collection_item_selected", "piggy_bank_finish", "mopub_interstitial_try_show",
        "mopub_interstitial_close", "mopub_video_try_show", "mopub_video_close", "mopub_interstitial_expire",
        "mopub_video_expire", "max_interstitial_availability_check", "max_interstitial_request",
        "max_interstitial_answer", "max_video_request", "max_video_answer", "max_interstitial_show",
        "max_video_show", "max_video_availability_check", "max_interstitial_click", "max_video_click",
        "max_banner_availability_check", "max_banner_show", "max_banner_click", "af_max_video_reward_placement_show",
        "af_max_video_reward", "max_interstitial_try_show", "max_interstitial_close", "max_video_try_show",
        "max_video_close"
    };
    return names;
}

// Takes a copy of the shared names, so a later change to this record's list does not reach other
// records.
SamplingAbTestData::SamplingAbTestData() : samplingDropEvents_(DefaultDropEvents()) {}

// Nothing is filled in from the defaults here: an empty list means no events, which the
// ModulesSamplingAbTestData constructor makes use of.
SamplingAbTestData::SamplingAbTestData(int dropPercent, std::vector<std::string> dropEvents)
    : samplingDropPercent_(dropPercent), samplingDropEvents_(std::move(dropEvents))
{
}

// Serves two callers with different strictness: PopulateTestData reads through it member by member
// and skips misfits, while the per-module map reads its entries through it with Populate, which
// throws at the first one.
const Corvel::MemberTable<SamplingAbTestData>& SamplingAbTestData::Members()
{
    static const auto table =
        Corvel::MemberTable<SamplingAbTestData>()
            .Add("SamplingDropPercent", [](const SamplingAbTestData& d) { return Value(d.SamplingDropPercent()); },
                 [](SamplingAbTestData& d, const Value& v) { d.SetSamplingDropPercent(Int32(v, "SamplingDropPercent")); })
            .Add("SamplingDropEvents", [](const SamplingAbTestData& d) { return Strings(d.SamplingDropEvents()); },
                 [](SamplingAbTestData& d, const Value& v) { d.SetSamplingDropEvents(StringList(v, "SamplingDropEvents")); });
    return table;
}

void SamplingAbTestData::PopulateTestData(const Value& data, const Corvel::MemberSkipped& skipped)
{
    Members().PopulateEach(data, *this, skipped);
}

Value SamplingAbTestData::TestDataToJson() const { return Members().ToJson(*this); }

void SamplingAbTestData::ReadJson(const Value& value, Engine::Json::ReadContext& ctx) { PopulateTestData(value, ToErrors(ctx)); }

void SamplingAbTestData::WriteJson(Value& value, Engine::Json::WriteContext&) const { value = TestDataToJson(); }

ModulesSamplingAbTestData::ModulesSamplingAbTestData()
{
    // The two starting entries differ: the first has the default event names, the second a
    // percentage of 0 and no events.
    perModule_.InsertOrAssign(AppsFlyerModule, SamplingAbTestData());
    perModule_.InsertOrAssign(FirebaseModule, SamplingAbTestData(0, {}));
}

const Corvel::MemberTable<ModulesSamplingAbTestData>& ModulesSamplingAbTestData::Members()
{
    // As a constexpr, the name can be read in the lambdas below without a capture, and the table
    // and the error texts cannot drift apart.
    constexpr const char* perModule = "SamplingTestDataPerModule";
    static const auto table =
        Corvel::MemberTable<ModulesSamplingAbTestData>()
            .Add("IsSamplingMigrationAllowed",
                 [](const ModulesSamplingAbTestData& d) { return Value(d.IsSamplingMigrationAllowed()); },
                 [](ModulesSamplingAbTestData& d, const Value& v) {
                     d.SetIsSamplingMigrationAllowed(Bool(v, "IsSamplingMigrationAllowed"));
                 })
            .Add(
                perModule,
                [](const ModulesSamplingAbTestData& d) {
                    // An empty map is written as {}. Each entry is written by its own record, so
                    // it has the form that the reader below takes back.
                    Value out = Value::object();
                    for (const auto& [module, data] : d.SamplingTestDataPerModule()) out[module] = data.TestDataToJson();
                    return out;
                },
                [](ModulesSamplingAbTestData& d, const Value& v) {
                    // A named map replaces the old one; each entry starts from the record's
                    // defaults. One entry that does not fit refuses the whole map.
                    PerModule read;
                    // Null is accepted and gives an empty map, which also removes the entries made
                    // by the constructor.
                    if (!v.is_null()) {
                        if (!v.is_object()) Corvel::MemberJson::Refuse(v, perModule, "an object of back-end names");
                        for (auto it = v.begin(); it != v.end(); ++it) {
                            // An entry that names only SamplingDropPercent, say 50, therefore gets
                            // the full default event list, even under FirebaseModule, whose
                            // constructor entry has no events.
                            SamplingAbTestData entry;
                            try {
                                // Populate is used rather than PopulateEach because a misfit has
                                // to throw: an entry that was only partly read must not get into
                                // the map.
                                SamplingAbTestData::Members().Populate(it.value(), entry);
                            } catch (const Corvel::MemberTypeError& e) {
                                // Adds the path to the inner reason, as in
                                // 'SamplingTestDataPerModule' entry 'x': 'SamplingDropPercent'
                                // must be a whole number. The type stays MemberTypeError, so the
                                // outer PopulateEach can report it and go on.
                                throw Corvel::MemberTypeError("'" + std::string(perModule) + "' entry '" + it.key() + "': " + e.what());
                            }
                            read.InsertOrAssign(it.key(), std::move(entry));
                        }
                    }
                    // Reached only when all entries were read, so a refused map leaves the old one
                    // in place.
                    d.SetSamplingTestDataPerModule(std::move(read));
                });
    return table;
}

void ModulesSamplingAbTestData::PopulateTestData(const Value& data, const Corvel::MemberSkipped& skipped)
{
    // Lenient at this level only: a bad map is reported once and skipped as a whole, while
    // IsSamplingMigrationAllowed is still read, whether it comes before or after the map.
    Members().PopulateEach(data, *this, skipped);
}

Value ModulesSamplingAbTestData::TestDataToJson() const { return Members().ToJson(*this); }

void ModulesSamplingAbTestData::ReadJson(const Value& value, Engine::Json::ReadContext& ctx)
{
    PopulateTestData(value, ToErrors(ctx));
}

void ModulesSamplingAbTestData::WriteJson(Value& value, Engine::Json::WriteContext&) const { value = TestDataToJson(); }

// ---------------------------------------------------------------- popup versions

const Corvel::Version& AbTestPopupData::CurrentIosVersion()
{
    // Parses the default only when no version is present. A version that is already there is kept,
    // and later calls return the stored one without parsing again.
    if (!currentIosVersion) currentIosVersion = Corvel::Version::Parse(DefaultCurrentIosVersion);
    return *currentIosVersion;
}

void AbTestPopupData::PopulateTestData(const Value& data, const Corvel::MemberSkipped& skipped)
{
    // A text that is no version number reaches `skipped` like a wrong JSON type does, because the
    // table's reader converts the setter's exception.
    PopupMembers().PopulateEach(data, *this, skipped);
}

Value AbTestPopupData::TestDataToJson() const { return PopupMembers().ToJson(*this); }

void AbTestPopupData::ReadJson(const Value& value, Engine::Json::ReadContext& ctx) { PopulateTestData(value, ToErrors(ctx)); }

void AbTestPopupData::WriteJson(Value& value, Engine::Json::WriteContext&) const { value = TestDataToJson(); }

// ---------------------------------------------------------------- rewarded video

RewardedVideoShowingAdsState AbTestRvSettings::StateForLevel(int levelNumber) const
{
    // Has to come before the cast: level 0 would give -1, which becomes a huge index and would
    // land somewhere in the loop list.
    if (levelNumber < 1) throw Engine::ArgumentOutOfRangeException("levelNumber", "Levels are counted from 1.");
    const auto index = static_cast<std::size_t>(levelNumber - 1);
    if (index < RewardedMain.size()) return RewardedMain[index];
    // Without a loop list, levels past the main list have no state. The test also keeps the
    // remainder below from dividing by zero.
    if (RewardedLoop.empty()) return RewardedVideoShowingAdsState::None;
    // The loop starts right after the main list and repeats without end. With 3 main and 2 loop
    // entries, level 4 has index 3 and takes loop entry 0, level 5 takes entry 1, and level 6
    // takes entry 0 again.
    return RewardedLoop[(index - RewardedMain.size()) % RewardedLoop.size()];
}

// ---------------------------------------------------------------- popup texts

void PopupContentTexts::UpdateAll(std::string header, std::string message, std::string firstButtonText, std::string secondButtonText)
{
    // All four texts are replaced, so an empty argument clears its text; the With methods change
    // one and leave the others.
    Header = std::move(header);
    Message = std::move(message);
    FirstButtonText = std::move(firstButtonText);
    SecondButtonText = std::move(secondButtonText);
}

PopupContentTexts& PopupContentTexts::WithHeader(std::string header)
{
    Header = std::move(header);
    // Returns this same object, not a copy, so calls can be chained and each one changes the
    // original.
    return *this;
}

PopupContentTexts& PopupContentTexts::WithMessage(std::string message)
{
    Message = std::move(message);
    return *this;
}

PopupContentTexts& PopupContentTexts::WithFirstButtonText(std::string text)
{
    FirstButtonText = std::move(text);
    return *this;
}

PopupContentTexts& PopupContentTexts::WithSecondButtonText(std::string text)
{
    SecondButtonText = std::move(text);
    return *this;
}

std::shared_ptr<PopupContentTexts> PrivacyPopupContentTexts::OfType(SystemPopupType systemPopupType) const
{
    switch (systemPopupType) {
    // None is a valid request with no texts, so callers have to be ready for a null pointer.
    case SystemPopupType::None: return nullptr;
    case SystemPopupType::First: return FirstSystemPopupContentTexts();
    case SystemPopupType::Second: return SecondSystemPopupContentTexts();
    }
    // Reached only by a value outside the listed ones, such as a cast integer. With no default
    // label, compilers can warn when a new enumerator is not handled above.
    throw Engine::ArgumentOutOfRangeException("systemPopupType");
}

} // namespace Modules::General

// These stand outside the namespace, so the names are written in full. The records are listed as
// implementing IAbTestData, and the enums name their values one by one, so a new enumerator has to
// be added here too if it is to be listed.
BRIM_INTERFACE(Modules::General::IAbTestData, "Modules.General")
BRIM_RECORD(Modules::General::RemoteAvailabilityAbTestData, "Modules.General", .Implements<Modules::General::IAbTestData>())
BRIM_RECORD(Modules::General::SamplingAbTestData, "Modules.General", .Implements<Modules::General::IAbTestData>())
BRIM_RECORD(Modules::General::ModulesSamplingAbTestData, "Modules.General", .Implements<Modules::General::IAbTestData>())
BRIM_RECORD(Modules::General::AbTestPopupData, "Modules.General", .Implements<Modules::General::IAbTestData>())
BRIM_ENUM(Modules::General::RewardedVideoShowingAdsState, "Modules.General", Modules::General::RewardedVideoShowingAdsState::None,
          Modules::General::RewardedVideoShowingAdsState::Rewarded, Modules::General::RewardedVideoShowingAdsState::FreeReward)
BRIM_ENUM(Modules::General::AdModule, "Modules.General", Modules::General::AdModule::None, Modules::General::AdModule::RewardedVideo,
          Modules::General::AdModule::Interstitial, Modules::General::AdModule::Banner)
BRIM_ENUM(Modules::General::SystemPopupType, "Modules.General", Modules::General::SystemPopupType::None,
          Modules::General::SystemPopupType::First, Modules::General::SystemPopupType::Second)
