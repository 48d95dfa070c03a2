// Plain records of the framework's abstraction layer that the A/B-test service, the
// analytics sampling, the ad manager, the privacy popups and the local notifications
// pass around. They carry data and defaults, not behaviour.
//
// A/B records (IAbTestData) are filled in place from the remote test configuration
// through their member tables (MemberTable.h): each JSON member sets the property of the
// same name (an exact match first, else ignoring case), members the record lacks are
// ignored, members the JSON does not name keep their values, and a list or map the JSON
// names replaces the old one whole. A member that does not fit its property is skipped and
// reported; the others still fill. The readers set only the members they know and never
// make objects by a type name taken from the remote text.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/DateTime.h"
#include "engine/core/Signal.h"
#include "engine/types/Object.h"
#include "framework/common/Extensions.h"
#include "framework/common/MemberTable.h"
#include "framework/common/OrderedMap.h"
#include "framework/events/EventAggregator.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::General {

// The test-data objects that the A/B-test service fills.
class IAbTestData {
public:
    virtual ~IAbTestData() = default;
    // Sets the members that `data` names (MemberTable::PopulateEach); each member that does
    // not fit is left as it was and reported. A record without members takes nothing.
    virtual void PopulateTestData(const Engine::Json::Value& /*data*/, const Corvel::MemberSkipped& /*skipped*/) {}
    // The members as a JSON object, in table order.
    virtual Engine::Json::Value TestDataToJson() const { return Engine::Json::Value::object(); }
};

// The regional availability gate: false tells the start-up that the application must
// not run for this user.
class RemoteAvailabilityAbTestData : public Engine::Object, public IAbTestData {
public:
    bool IsApplicationEnabled() const { return isApplicationEnabled_; }
    void SetIsApplicationEnabled(bool value) { isApplicationEnabled_ = value; }

    void PopulateTestData(const Engine::Json::Value& data, const Corvel::MemberSkipped& skipped) override;
    Engine::Json::Value TestDataToJson() const override;
    void ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx);
    void WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const;

private:
    bool isApplicationEnabled_ = true;
};

// Which analytics events are dropped for a sampled user.
class SamplingAbTestData : public Engine::Object, public IAbTestData {
public:
    static const std::vector<std::string>& DefaultDropEvents(); // the 64 default names

    SamplingAbTestData();
    SamplingAbTestData(int dropPercent, std::vector<std::string> dropEvents);

    // Chance in percent that a user joins the sampling (the listed events are dropped).
    virtual int SamplingDropPercent() const { return samplingDropPercent_; }
    virtual void SetSamplingDropPercent(int value) { samplingDropPercent_ = value; }
    virtual const std::vector<std::string>& SamplingDropEvents() const { return samplingDropEvents_; }
    virtual void SetSamplingDropEvents(std::vector<std::string> value) { samplingDropEvents_ = std::move(value); }

    static const Corvel::MemberTable<SamplingAbTestData>& Members();
    void PopulateTestData(const Engine::Json::Value& data, const Corvel::MemberSkipped& skipped) override;
    Engine::Json::Value TestDataToJson() const override;
    void ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx);
    void WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const;

private:
    int samplingDropPercent_ = 95;
    std::vector<std::string> samplingDropEvents_;
};

// Sampling per analytics back-end, keyed by the back-end's class name, in the order the
// configuration lists them (the order decides which back-end a migration redraws).
class ModulesSamplingAbTestData : public Engine::Object, public IAbTestData {
public:
    using PerModule = Corvel::OrderedMap<std::string, SamplingAbTestData>;

    static constexpr const char* AppsFlyerModule = "Modules.AppsFlyer.AppsFlyerAnalyticsServiceImplementor";
    static constexpr const char* FirebaseModule = "Modules.Firebase.FirebaseAnalyticsServiceImplementor";

    ModulesSamplingAbTestData();

    virtual bool IsSamplingMigrationAllowed() const { return isSamplingMigrationAllowed_; }
    virtual void SetIsSamplingMigrationAllowed(bool value) { isSamplingMigrationAllowed_ = value; }
    virtual const PerModule& SamplingTestDataPerModule() const { return perModule_; }
    virtual void SetSamplingTestDataPerModule(PerModule value) { perModule_ = std::move(value); }

    static const Corvel::MemberTable<ModulesSamplingAbTestData>& Members();
    void PopulateTestData(const Engine::Json::Value& data, const Corvel::MemberSkipped& skipped) override;
    Engine::Json::Value TestDataToJson() const override;
    void ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx);
    void WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const;

private:
    bool isSamplingMigrationAllowed_ = false;
    PerModule perModule_;
};

// The tracking-consent popup gate by OS version: the consent popup shows from the
// target version on, the privacy popup below it.
class AbTestPopupData : public Engine::Object, public IAbTestData {
public:
    static constexpr const char* DefaultTargetIosVersion = "14.5";
    static constexpr const char* DefaultCurrentIosVersion = "1.0";

    std::string AttPopupTargetIosVersion() const { return targetIosVersion.ToString(); }
    // Throws FormatException for a text that is not a version number.
    void SetAttPopupTargetIosVersion(const std::string& text) { targetIosVersion = Corvel::Version::Parse(text); }

    bool IsShowAttPopup() { return CurrentIosVersion() >= targetIosVersion; }
    bool IsShowGdprPopup() { return CurrentIosVersion() < targetIosVersion; }

    Corvel::Version targetIosVersion = Corvel::Version::Parse(DefaultTargetIosVersion);
    // Absent until first read; nothing sets it to anything but 1.0.
    std::optional<Corvel::Version> currentIosVersion;

    void PopulateTestData(const Engine::Json::Value& data, const Corvel::MemberSkipped& skipped) override;
    Engine::Json::Value TestDataToJson() const override;
    void ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx);
    void WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const;

private:
    const Corvel::Version& CurrentIosVersion();
};

enum class RewardedVideoShowingAdsState : int { None = 0, Rewarded = 1, FreeReward = 2 };

// The rewarded-video schedule of one placement by level.
struct AbTestRvSettings {
    std::vector<RewardedVideoShowingAdsState> RewardedMain{RewardedVideoShowingAdsState::None, RewardedVideoShowingAdsState::FreeReward,
                                                           RewardedVideoShowingAdsState::None, RewardedVideoShowingAdsState::Rewarded};
    std::vector<RewardedVideoShowingAdsState> RewardedLoop{RewardedVideoShowingAdsState::Rewarded, RewardedVideoShowingAdsState::None};
    float RewardValue = 50.0f;

    // The state for a level counted from 1: the main list first, then the loop over and
    // over (None for an empty loop). Levels below 1 are an argument error.
    RewardedVideoShowingAdsState StateForLevel(int levelNumber) const;

    BRIM_FIELDS(RewardedMain, RewardedLoop, RewardValue)
};

class RvPlacementAbTestData {
public:
    RvPlacementAbTestData(std::string placementName, AbTestRvSettings rvSettings)
        : placementName_(std::move(placementName)), rvSettings_(std::move(rvSettings)) {}
    const std::string& PlacementName() const { return placementName_; }
    const AbTestRvSettings& RvSettings() const { return rvSettings_; }

private:
    std::string placementName_;
    AbTestRvSettings rvSettings_;
};

// What one rewarded-video offer shows and pays.
struct RewardedVideoPlacementSettings {
    RewardedVideoShowingAdsState showAdsState = RewardedVideoShowingAdsState::Rewarded;
    float reward = 0.0f;
    BRIM_FIELDS(showAdsState, reward)
};

// Bit flags.
enum class AdModule : int { None = 0, RewardedVideo = 1, Interstitial = 2, Banner = 4 };

// The outcome of an ad load, show, hide or request. Analytics carry the value's name.
enum class AdActionResultType : int { Error = 0, Success = 1, Skip = 2, NoInternet = 3, NotAvailable = 4 };
constexpr AdModule operator|(AdModule a, AdModule b) { return static_cast<AdModule>(static_cast<int>(a) | static_cast<int>(b)); }
constexpr AdModule operator&(AdModule a, AdModule b) { return static_cast<AdModule>(static_cast<int>(a) & static_cast<int>(b)); }

using PlacementRule = std::function<bool(const std::string& placementName)>;

// A named availability rule of the ad manager.
class AdAvailabilityParameter {
public:
    AdAvailabilityParameter(AdModule module, std::string name, PlacementRule rule, int priority = 0)
        : module_(module), name_(std::move(name)), rule_(std::move(rule)), priority_(priority) {}

    AdModule ParameterModule() const { return module_; }
    const std::string& ParameterName() const { return name_; }
    int Priority() const { return priority_; }
    bool IsAvailable(const std::string& placement) const { return rule_(placement); }

private:
    AdModule module_;
    std::string name_;
    PlacementRule rule_;
    int priority_;
};

// An ad placement as the game declares it.
class AdPlacementModel {
public:
    AdPlacementModel(AdModule module, std::string name, std::vector<std::string> ruleNames, PlacementRule checker)
        : module_(module), name_(std::move(name)), ruleNames_(std::move(ruleNames)), checker_(std::move(checker)) {}
    AdPlacementModel(AdModule module, std::string name, std::string existedPlacementName, std::vector<std::string> ruleNames,
                     PlacementRule checker)
        : module_(module), name_(std::move(name)), existedPlacementName_(std::move(existedPlacementName)),
          ruleNames_(std::move(ruleNames)), checker_(std::move(checker)) {}

    AdModule PlacementModule() const { return module_; }
    const std::string& PlacementName() const { return name_; }
    // Absent when the placement is not derived from another.
    const std::optional<std::string>& ExistedPlacementName() const { return existedPlacementName_; }
    const std::vector<std::string>& AvailabilityParametersKeys() const { return ruleNames_; }
    const PlacementRule& PlacementAvailabilityChecker() const { return checker_; }

private:
    AdModule module_;
    std::string name_;
    std::optional<std::string> existedPlacementName_;
    std::vector<std::string> ruleNames_;
    PlacementRule checker_;
};

// The standard placement names.
struct AdPlacementType {
    static constexpr const char* GalleryOpen = "GalleryOpen";
    static constexpr const char* GalleryClose = "GalleryClose";
    static constexpr const char* SettingsOpen = "SettingsOpen";
    static constexpr const char* SettingsClose = "SettingsClose";
    static constexpr const char* Background = "Background";
    static constexpr const char* Inactivity = "Inactivity";
    static constexpr const char* BeforeResult = "BeforeResult";
    static constexpr const char* AfterResult = "AfterResult";
    static constexpr const char* InGameRestart = "InGameRestart";
    static constexpr const char* NineChests = "9ChestInterstitial";
    static constexpr const char* NextLevelSegment = "NextLevelSegment";
    static constexpr const char* DefaultPlacement = "Default";
    static constexpr const char* DefaultPlacementWithoutTimeAndMinLevelLimit = "Default_WithoutTimeAndMinLevelLimit";
    static constexpr const char* DefaultCrossPromoPlacement = "DefaultCrossPromo";
};

// ------------------------------------------------------------------ privacy popups

class PopupContentTexts {
public:
    PopupContentTexts() = default;
    PopupContentTexts(std::string header, std::string message, std::string firstButtonText, std::string secondButtonText)
        : Header(std::move(header)), Message(std::move(message)), FirstButtonText(std::move(firstButtonText)),
          SecondButtonText(std::move(secondButtonText)) {}

    std::string Header;
    std::string Message;
    std::string FirstButtonText;
    std::string SecondButtonText;

    void UpdateAll(std::string header, std::string message, std::string firstButtonText, std::string secondButtonText);
    PopupContentTexts& WithHeader(std::string header);
    PopupContentTexts& WithMessage(std::string message);
    PopupContentTexts& WithFirstButtonText(std::string text);
    PopupContentTexts& WithSecondButtonText(std::string text);
};

enum class SystemPopupType : int { None = 0, First = 1, Second = 2 };

class IPrivacyPopupContentTexts {
public:
    virtual ~IPrivacyPopupContentTexts() = default;
    virtual Engine::Signal<>& OnSystemPopupsContentTextsChanged() = 0;
    virtual std::shared_ptr<PopupContentTexts> FirstSystemPopupContentTexts() const = 0;
    virtual std::shared_ptr<PopupContentTexts> SecondSystemPopupContentTexts() const = 0;
    virtual std::shared_ptr<PopupContentTexts> OfType(SystemPopupType systemPopupType) const = 0;
};

// The notification and the two getters are the subclasses' (none exists in this system).
class PrivacyPopupContentTexts : public IPrivacyPopupContentTexts {
public:
    // None gives nothing; a value outside the enumeration is an argument-out-of-range error.
    std::shared_ptr<PopupContentTexts> OfType(SystemPopupType systemPopupType) const override;
};

// Events of the framework's event bus, without fields.
struct PrivacyFirstGdprPopupReadyToShow final : Corvel::Ioc::IEvent {};
struct PrivacyPersonalDataDeletingDetected final : Corvel::Ioc::IEvent {};

// ------------------------------------------------------------------ notifications

// One local notification request.
struct NotificationData {
    NotificationData() = default;
    NotificationData(std::string notificationId, std::string notificationText, Engine::DateTime fireDate, int notificationShowCount,
                     std::string notificationTitle, std::string intentData)
        : notificationId(std::move(notificationId)), notificationTitle(std::move(notificationTitle)),
          notificationText(std::move(notificationText)), fireDate(fireDate), notificationShowCount(notificationShowCount),
          intentData(std::move(intentData)) {}

    std::string notificationId;
    std::string notificationTitle;
    std::string notificationText;
    Engine::DateTime fireDate;
    // On how many days in a row it is shown.
    int notificationShowCount = 0;
    // Handed back to the application when the notification opens it.
    std::string intentData;
};

} // namespace Modules::General
