#include "framework/common/ModuleRecords.h"

#include "engine/content/Serialization.h"
#include "engine/types/Exceptions.h"
#include "framework/common/Extensions.h"

namespace Modules::General {

namespace {

// Reads one member when the JSON names it; leaves the value alone otherwise.
template <class T, class Set>
void ReadMember(const Engine::Json::Value& value, const char* name, Engine::Json::ReadContext& ctx, Set set)
{
    if (!value.is_object()) return;
    auto it = value.find(name);
    if (it == value.end()) return;
    T read{};
    const std::size_t errors = ctx.errors.size();
    Engine::Json::Read(*it, read, ctx);
    if (ctx.errors.size() == errors) set(std::move(read));
}

template <class T>
Engine::Json::Value WriteMember(const T& in, Engine::Json::WriteContext& ctx)
{
    Engine::Json::Value v;
    Engine::Json::Write(v, in, ctx);
    return v;
}

} // namespace

// ---------------------------------------------------------------- remote availability

void RemoteAvailabilityAbTestData::ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx)
{
    ReadMember<bool>(value, "IsApplicationEnabled", ctx, [this](bool v) { isApplicationEnabled_ = v; });
}

void RemoteAvailabilityAbTestData::WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext&) const
{
    value = Engine::Json::Value::object();
    value["IsApplicationEnabled"] = isApplicationEnabled_;
}

// ---------------------------------------------------------------- sampling

const std::vector<std::string>& SamplingAbTestData::DefaultDropEvents()
{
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

SamplingAbTestData::SamplingAbTestData() : samplingDropEvents_(DefaultDropEvents()) {}

SamplingAbTestData::SamplingAbTestData(int dropPercent, std::vector<std::string> dropEvents)
    : samplingDropPercent_(dropPercent), samplingDropEvents_(std::move(dropEvents))
{
}

void SamplingAbTestData::ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx)
{
    ReadMember<int>(value, "SamplingDropPercent", ctx, [this](int v) { SetSamplingDropPercent(v); });
    ReadMember<std::vector<std::string>>(value, "SamplingDropEvents", ctx,
                                         [this](std::vector<std::string> v) { SetSamplingDropEvents(std::move(v)); });
}

void SamplingAbTestData::WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const
{
    value = Engine::Json::Value::object();
    value["SamplingDropPercent"] = SamplingDropPercent();
    value["SamplingDropEvents"] = WriteMember(SamplingDropEvents(), ctx);
}

ModulesSamplingAbTestData::ModulesSamplingAbTestData()
{
    perModule_.emplace(AppsFlyerModule, SamplingAbTestData());
    perModule_.emplace(FirebaseModule, SamplingAbTestData(0, {}));
}

void ModulesSamplingAbTestData::ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx)
{
    ReadMember<bool>(value, "IsSamplingMigrationAllowed", ctx, [this](bool v) { SetIsSamplingMigrationAllowed(v); });
    // A named map replaces the old one; each entry starts from the record's defaults.
    ReadMember<std::map<std::string, SamplingAbTestData>>(value, "SamplingTestDataPerModule", ctx,
                                                          [this](auto v) { SetSamplingTestDataPerModule(std::move(v)); });
}

void ModulesSamplingAbTestData::WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const
{
    value = Engine::Json::Value::object();
    value["IsSamplingMigrationAllowed"] = IsSamplingMigrationAllowed();
    value["SamplingTestDataPerModule"] = WriteMember(SamplingTestDataPerModule(), ctx);
}

// ---------------------------------------------------------------- popup versions

const Corvel::Version& AbTestPopupData::CurrentIosVersion()
{
    if (!currentIosVersion) currentIosVersion = Corvel::Version::Parse(DefaultCurrentIosVersion);
    return *currentIosVersion;
}

void AbTestPopupData::ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx)
{
    ReadMember<std::string>(value, "AttPopupTargetIosVersion", ctx, [this, &ctx](const std::string& text) {
        try {
            SetAttPopupTargetIosVersion(text);
        } catch (const std::exception& e) {
            ctx.Error(std::string("AttPopupTargetIosVersion: ") + e.what());
        }
    });
}

void AbTestPopupData::WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext&) const
{
    value = Engine::Json::Value::object();
    value["AttPopupTargetIosVersion"] = AttPopupTargetIosVersion();
}

// ---------------------------------------------------------------- rewarded video

RewardedVideoShowingAdsState AbTestRvSettings::StateForLevel(int levelNumber) const
{
    if (levelNumber < 1) throw Engine::ArgumentOutOfRangeException("levelNumber", "Levels are counted from 1.");
    const auto index = static_cast<std::size_t>(levelNumber - 1);
    if (index < RewardedMain.size()) return RewardedMain[index];
    if (RewardedLoop.empty()) return RewardedVideoShowingAdsState::None;
    return RewardedLoop[(index - RewardedMain.size()) % RewardedLoop.size()];
}

// ---------------------------------------------------------------- popup texts

void PopupContentTexts::UpdateAll(std::string header, std::string message, std::string firstButtonText, std::string secondButtonText)
{
    Header = std::move(header);
    Message = std::move(message);
    FirstButtonText = std::move(firstButtonText);
    SecondButtonText = std::move(secondButtonText);
}

PopupContentTexts& PopupContentTexts::WithHeader(std::string header)
{
    Header = std::move(header);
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
    case SystemPopupType::None: return nullptr;
    case SystemPopupType::First: return FirstSystemPopupContentTexts();
    case SystemPopupType::Second: return SecondSystemPopupContentTexts();
    }
    throw Engine::ArgumentOutOfRangeException("systemPopupType");
}

} // namespace Modules::General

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
