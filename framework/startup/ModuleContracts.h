// The module service interfaces that the framework declares and the modules
// implement (sound, A/B tests, analytics, advertising, notifications, store, system
// popups, event sampling, statistics). Most members arrive with the modules that
// implement them (the registry only needs their identities); the framework's own
// start-up already calls the A/B test data, the system popup and the statistics, and
// the game sends its analytics through the analytics facade's logger contracts.
#pragma once

#include "engine/core/AnswerSignal.h"
#include "engine/core/DateTime.h"
#include "engine/core/Signal.h"
#include "engine/math/Vector3.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/ModuleRecords.h"
#include "framework/startup/Initialization.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {
class AudioClip;
class AudioMixerGroup;
class AudioSource;
enum class AudioRolloffMode;
} // namespace Engine

// ---------------------------------------------------------------- sound

namespace Modules::Audio {

// Which switch a sound follows: the sound switch (Common) or the music switch (Music).
enum class SoundType : int { Common = 0, Music = 1 };

// One sound instance of the sound manager: an engine audio source with the manager's
// bookkeeping. Callers keep it (as the manager's handle of one play: the manager reuses or
// destroys the instances it owns once they end) to stop, pause, mute or fade it.
class IAudioSourceWrapper {
public:
    using FinishCallback = std::function<void(IAudioSourceWrapper*)>;

    virtual ~IAudioSourceWrapper() = default;
    // The engine audio source is still there.
    virtual bool IsValid() const = 0;
    // Played to its end: not looping, started once, and its playback time back at 0. An
    // instance whose clip could not be had counts as done as well, looping or not.
    virtual bool IsDone() const = 0;
    // What the manager calls when it reaps the instance (may be empty).
    virtual const FinishCallback& FinishPlayCallback() const = 0;
    // The engine audio source that plays the sound; none once it is gone.
    virtual Engine::AudioSource* Source() const = 0;
    // Seconds into the clip.
    virtual float Time() const = 0;
    virtual bool IsMuted() const = 0;
    virtual void SetIsMuted(bool value) = 0;
    virtual float Volume() const = 0;
    virtual void SetVolume(float value) = 0;
    virtual bool Loop() const = 0;
    virtual void SetLoop(bool value) = 0;
};

// One sound's clip and audio-source settings. Volumes, pitches and the other numbers are
// passed to the source as they are (no clamping).
class ISoundConfig {
public:
    virtual ~ISoundConfig() = default;
    virtual std::shared_ptr<Engine::AudioClip> Clip() const = 0;
    virtual void SetClip(std::shared_ptr<Engine::AudioClip> value) = 0;
    virtual std::shared_ptr<Engine::AudioMixerGroup> OutputGroup() const = 0;
    virtual void SetOutputGroup(std::shared_ptr<Engine::AudioMixerGroup> value) = 0;
    virtual bool Loop() const = 0;
    virtual void SetLoop(bool value) = 0;
    virtual int Priority() const = 0;
    virtual void SetPriority(int value) = 0;
    virtual float Volume() const = 0;
    virtual void SetVolume(float value) = 0;
    virtual float Pitch() const = 0;
    virtual void SetPitch(float value) = 0;
    virtual float StereoPan() const = 0;
    virtual void SetStereoPan(float value) = 0;
    virtual float SpatialBlend() const = 0;
    virtual void SetSpatialBlend(float value) = 0;
    virtual float DopplerLevel() const = 0;
    virtual void SetDopplerLevel(float value) = 0;
    virtual int Spread() const = 0;
    virtual void SetSpread(int value) = 0;
    virtual Engine::AudioRolloffMode RolloffMode() const = 0;
    virtual void SetRolloffMode(Engine::AudioRolloffMode value) = 0;
    virtual float MinDistance() const = 0;
    virtual void SetMinDistance(float value) = 0;
    virtual float MaxDistance() const = 0;
    virtual void SetMaxDistance(float value) = 0;
    // Sets the direct clip.
    virtual void Initialize(std::shared_ptr<Engine::AudioClip> currentClip) = 0;
};

} // namespace Modules::Audio

// ---------------------------------------------------------------- store

namespace Modules::InAppPurchase {

class IStoreItem;
class IPurchaseItemResult;
class IRestorePurchasesResult;

// The kinds of subscription a catalogue item can be.
enum class SubscriptionType : int { None = 0, Weekly = 1, Monthly = 2, Yearly = 3 };
// Whether an item holds the store's own data: Outdated until the store has started.
enum class StoreItemStatus : int { None = 0, Actual = 1, Outdated = 2, Invalid = 3 };
enum class PurchaseItemResultCode : int { Ok = 0, Failed = 1, InvalidState = 3 };
enum class PurchaseTransactionState : int { Failed = 0, Purchased = 1, RePurchased = 2, Restored = 3 };
enum class RestorePurchasesResultCode : int { Ok = 0, Failed = 1, InvalidState = 2 };

const char* ToString(SubscriptionType type);
const char* ToString(StoreItemStatus status);
const char* ToString(PurchaseItemResultCode code);
const char* ToString(PurchaseTransactionState state);
const char* ToString(RestorePurchasesResultCode code);

using StoreItemPtr = std::shared_ptr<IStoreItem>;
using PurchaseItemResultPtr = std::shared_ptr<IPurchaseItemResult>;
using RestorePurchasesResultPtr = std::shared_ptr<IRestorePurchasesResult>;
// Answers true when the purchase may be finished now; false keeps it pending.
using PurchaseItemCallback = std::function<bool(const PurchaseItemResultPtr&)>;
using RestorePurchasesCallback = std::function<void(const RestorePurchasesResultPtr&)>;

// What the store knows of a subscription the user bought.
class ISubscriptionInfo {
public:
    virtual ~ISubscriptionInfo() = default;
    // When the subscription was bought (UTC).
    virtual Engine::DateTime PurchaseDate() const = 0;
    // The subscription runs.
    virtual bool IsSubscribed() const = 0;
};

// The outcome of one purchase: a refusal (InvalidState), a failure with its reason, or a
// transaction the platform delivered. The item may be none when the platform names a
// product outside the catalogue.
class IPurchaseItemResult {
public:
    virtual ~IPurchaseItemResult() = default;
    virtual PurchaseItemResultCode ResultCode() const = 0;
    // The reason of a failure; empty for none.
    virtual const std::string& Message() const = 0;
    virtual StoreItemPtr StoreItem() const = 0;
    // The store's transaction id; empty for a failure.
    virtual const std::string& TransactionId() const = 0;
    virtual PurchaseTransactionState TransactionState() const = 0;
    bool IsSucceeded() const { return ResultCode() == PurchaseItemResultCode::Ok; }
};

// The outcome of a restore, with the items it restored (each once, in restoring order).
class IRestorePurchasesResult {
public:
    virtual ~IRestorePurchasesResult() = default;
    virtual RestorePurchasesResultCode ResultCode() const = 0;
    virtual const std::string& Message() const = 0;
    virtual const std::vector<StoreItemPtr>& StoreItems() const = 0;
    bool IsSucceeded() const { return ResultCode() == RestorePurchasesResultCode::Ok; }
};

// One product of the catalogue, as the rest of the system holds it. Until the store has
// started it shows its tier price and empty store texts.
class IStoreItem {
public:
    virtual ~IStoreItem() = default;
    // The store's product data arrived.
    virtual Engine::Signal<>& DataReceived() = 0;
    // Every finished purchase of the item; a handler answers true when it may be finished.
    virtual Engine::AnswerSignal<const PurchaseItemResultPtr&>& PurchaseComplete() = 0;
    // Every restored transaction of the item.
    virtual Engine::Signal<const PurchaseItemResultPtr&>& PurchaseRestored() = 0;
    // The id inside the application.
    virtual const std::string& Identifier() const = 0;
    // The id the store knows.
    virtual const std::string& ProductId() const = 0;
    // Empty for none.
    virtual const std::string& ParentProductId() const = 0;
    virtual bool HasParentProduct() const = 0;
    virtual int Tier() const = 0;
    virtual float TierPrice() const = 0;
    virtual StoreItemStatus Status() const = 0;
    // The store's texts; empty until its data arrived.
    virtual std::string LocalizedPrice() const = 0;
    // The store's price in the invariant culture ("4.99").
    virtual std::string RealPrice() const = 0;
    virtual std::string CurrencyCode() const = 0;
    virtual std::string Title() const = 0;
    virtual std::string Description() const = 0;
    virtual bool IsConsumable() const = 0;
    virtual bool IsNonConsumable() const = 0;
    virtual bool IsSubscription() const = 0;
    virtual bool IsPriceActual() const = 0;
    // Whether the user owns it, as the store answers.
    virtual bool IsPurchased() const = 0;
    // None until the store said anything about a subscription.
    virtual std::shared_ptr<ISubscriptionInfo> SubscriptionInfo() const = 0;
    virtual InAppPurchase::SubscriptionType SubscriptionType() const = 0;
    virtual bool IsIdentifierEqualsTo(const std::string& identifier) const = 0;
    virtual bool IsProductIdEqualsTo(const std::string& productId) const = 0;
    // Buys the item through the store that made it.
    virtual void Purchase(PurchaseItemCallback callback) = 0;
};

} // namespace Modules::InAppPurchase

namespace Modules::General {

// The keyed sound service: a sound is played by a key that names its configuration, and
// each play makes one instance. Two switches (sound for Common sounds, music for Music
// ones) and a block (while an ad shows) decide what is heard; pause and mute requests
// carry a reason, and the same reason lifts them. Operations that take an instance do
// nothing (Stop answers false) for none or for an instance of another kind. Main thread.
class ISoundManager {
public:
    using IAudioSourceWrapper = Audio::IAudioSourceWrapper;
    using FinishPlayCallback = Audio::IAudioSourceWrapper::FinishCallback;

    static constexpr const char* SoundNotFoundFormat = "Sound with key {0} not found";
    static constexpr const char* SoundWithoutClipFormat = "SoundConfig with key {0} has no sound";

    virtual ~ISoundManager() = default;

    // The switch, and false while blocked. Setting one mutes or unmutes the active
    // instances that follow it; the manager never stores the switches anywhere.
    virtual bool IsSoundEnabled() const = 0;
    virtual void SetIsSoundEnabled(bool value) = 0;
    virtual bool IsMusicEnabled() const = 0;
    virtual void SetIsMusicEnabled(bool value) = 0;
    // True mutes every active instance (no reason recorded); false applies both switches
    // again. Nothing is stored.
    virtual void SetIsMutedGlobally(bool value) = 0;
    // Adds the key when it is absent and replaces its configuration only when asked; then a
    // limiter above 0 sets the key's limit of active sounds. A configuration that is none
    // or of another kind is ignored.
    virtual void AddSound(const std::string& key, std::shared_ptr<Audio::ISoundConfig> config, bool replaceIfExists,
                          int limiter) = 0;
    // As above with a new configuration of that clip and every default.
    virtual void AddSound(const std::string& key, std::shared_ptr<Engine::AudioClip> clip, bool replaceIfExists,
                          int limiter) = 0;
    virtual bool ContainsSound(const std::string& key) const = 0;
    // One instance at the position, neither started nor active: its caller owns it.
    // Throws KeyNotFoundException (SoundNotFoundFormat) for a key without configuration
    // and NullReferenceException (SoundWithoutClipFormat) for a configuration without any
    // clip, unless the manager silences both; a silenced missing key gives none.
    virtual IAudioSourceWrapper* InstantiateSound(const std::string& key, const Engine::Vector3& position,
                                                  FinishPlayCallback finishPlayCallback) = 0;
    // At the manager's own position.
    virtual IAudioSourceWrapper* Play(const std::string& key, FinishPlayCallback finishPlayCallback) = 0;
    // Registers the clip under the key when the key is absent, then plays the key.
    virtual IAudioSourceWrapper* AddSoundAndPlay(const std::string& key, std::shared_ptr<Engine::AudioClip> soundClip,
                                                 FinishPlayCallback finishPlayCallback) = 0;
    // The limits first (the global one, then the key's), then a new instance, started and
    // active: the manager reaps it once done and calls its callback then.
    virtual IAudioSourceWrapper* Play(const std::string& key, const Engine::Vector3& position,
                                      FinishPlayCallback finishPlayCallback) = 0;
    // Starts the instance and raises its volume from 0 to the target over `duration`
    // seconds of real time; the callback runs once, when the fade ends. No limit applies
    // and the instance does not become active.
    virtual void PlaySoundWithFade(IAudioSourceWrapper* instance, float targetVolume, float duration,
                                   FinishPlayCallback finishPlayCallback) = 0;
    // Lowers the volume to 0 over `duration` seconds of real time, then queues the
    // instance for removal and calls back. An instance the manager does not own is left
    // to its owner, silent.
    virtual void StopSoundWithFade(IAudioSourceWrapper* instance, float duration,
                                   std::function<void()> callbackSoundFinishFadeOut) = 0;
    // Starts an instance the caller owns, after the global limit.
    virtual void Play(IAudioSourceWrapper* instance) = 0;
    virtual void Pause(IAudioSourceWrapper* instance, const std::string& reason) = 0;
    virtual void PauseAll(const std::string& reason) = 0;
    virtual void Unpause(IAudioSourceWrapper* instance, const std::string& reason) = 0;
    virtual void UnpauseAll(const std::string& reason) = 0;
    virtual void Mute(IAudioSourceWrapper* instance, const std::string& reason) = 0;
    virtual void MuteAll(const std::string& reason) = 0;
    virtual void Unmute(IAudioSourceWrapper* instance, const std::string& reason) = 0;
    virtual void UnmuteAll(const std::string& reason) = 0;
    // True when the instance was active and is now queued for removal at the next frame.
    virtual bool Stop(IAudioSourceWrapper* instance) = 0;
    virtual void StopAll() = 0;
    virtual void SetMuted(IAudioSourceWrapper* instance, bool isMuted, const std::string& reason) = 0;
    virtual void SetMutedAll(bool isMuted, const std::string& reason) = 0;
    // Sets the sound switch.
    virtual void ToggleSoundAvailability(bool isEnabled) = 0;
    // While blocked both switches read false; true mutes every active instance with the
    // reason, false lifts that reason again.
    virtual void SetBlocked(bool isBlocked, const std::string& reason) = 0;
};

// The ad manager: may an ad of a kind show for a placement now, show it, and what a
// rewarded-video placement offers. Every request's callback hears exactly one answer.
// Main thread only. The manager's own start (`Initialize` with its services, rules and
// placements) and its typed service lookup belong to the ad module, not to this contract.
class IAdvertisingManager : public IInitializationResultNotifier {
public:
    using AdCallback = std::function<void(AdActionResultType)>;
    // Raised before the manager's own reactions to a controller's result.
    using AdResultSignal = Engine::Signal<AdModule, AdActionResultType>;
    using AdClickSignal = Engine::Signal<AdModule>;

    virtual ~IAdvertisingManager() = default;

    virtual AdResultSignal& OnAdRespond() = 0;
    virtual AdResultSignal& OnAdShow() = 0;
    virtual AdResultSignal& OnAdHide() = 0;
    virtual AdClickSignal& OnAdClick() = 0;

    // Checks and shows; the callback, when given, hears one result, now or when the ad ends.
    virtual void TryShowAdByModule(AdModule module, const std::string& adShowingPlacement, AdCallback callback = {}) = 0;
    // Hides a banner. A full-screen ad cannot be hidden from outside: the callback hears
    // Error and the call throws.
    virtual void TryHideAdByModule(AdModule module, AdCallback callback = {}) = 0;
    virtual bool IsAdModuleByPlacementAvailable(AdModule module, const std::string& placementName) = 0;
    // What the rewarded-video placement offers at the player's current level. Throws
    // for a placement without rewarded-video settings.
    virtual RewardedVideoPlacementSettings GetPlacementSettings(const std::string& placement) = 0;
    // One lock reason more or less; a module with any reason is unavailable. Only Banner,
    // Interstitial and RewardedVideo take locks; another module throws.
    virtual void LockAd(AdModule adModule, const std::string& reason) = 0;
    virtual void UnlockAd(AdModule adModule, const std::string& reason) = 0;
    // True while a subscription offer is open: the banner and the interstitial rules
    // follow it. Setting the value it already has changes nothing.
    virtual bool IsSubscriptionShowing() const = 0;
    virtual void SetIsSubscriptionShowing(bool value) = 0;
    // A rewarded video, an interstitial or a cross-promotion interstitial is showing.
    virtual bool IsFullScreenAdShowing() const = 0;
    // Arms the inactivity interstitial: asked for on every frame the condition allows.
    virtual void CreateInactivityTimer(std::function<bool()> checkCondition) = 0;
};

// The ad module's tuning objects: the A/B-test service fills them, the ad manager
// matches each one by the sub-interfaces below that it implements.
class IAdvertisingAbTestData : public IAbTestData {};

// The in-game ad tuning. Every availability rule reads the current value when it runs.
// Delays are in seconds; levels count from 1 and are compared strictly ("level above").
// Nothing is clamped: a negative delay or level simply passes its comparison.
class IInGameAdvertisingAbTestData : public IAdvertisingAbTestData {
public:
    // Seconds per module; nothing in the ad module reads it.
    using AvailabilityEventInfo = std::map<AdModule, float>;

    virtual const AvailabilityEventInfo& advertisingAvailabilityEventInfo() const = 0;
    virtual void SetAdvertisingAvailabilityEventInfo(AvailabilityEventInfo value) = 0;
    virtual int minLevelForBannerShowing() const = 0;
    virtual void SetMinLevelForBannerShowing(int value) = 0;
    virtual int minLevelForInterstitialShowing() const = 0;
    virtual void SetMinLevelForInterstitialShowing(int value) = 0;
    virtual float delayBetweenInterstitials() const = 0;
    virtual void SetDelayBetweenInterstitials(float value) = 0;
    virtual bool isNeedShowInterstitialBeforeResult() const = 0;
    virtual void SetIsNeedShowInterstitialBeforeResult(bool value) = 0;
    virtual bool isNeedShowInterstitialAfterResult() const = 0;
    virtual void SetIsNeedShowInterstitialAfterResult(bool value) = 0;
    virtual bool isNeedShowInterstitialAfterBackground() const = 0;
    virtual void SetIsNeedShowInterstitialAfterBackground(bool value) = 0;
    virtual bool isNeedShowInactivityInterstitial() const = 0;
    virtual void SetIsNeedShowInactivityInterstitial(bool value) = 0;
    virtual float delayBetweenInactivityInterstitials() const = 0;
    virtual void SetDelayBetweenInactivityInterstitials(float value) = 0;
    virtual bool isNeedShowSettingsOpenInterstitials() const = 0;
    virtual void SetIsNeedShowSettingsOpenInterstitials(bool value) = 0;
    virtual bool isNeedShowSettingsCloseInterstitials() const = 0;
    virtual void SetIsNeedShowSettingsCloseInterstitials(bool value) = 0;
    virtual bool isNeedShowGalleryOpenInterstitials() const = 0;
    virtual void SetIsNeedShowGalleryOpenInterstitials(bool value) = 0;
    virtual bool isNeedShowGalleryCloseInterstitials() const = 0;
    virtual void SetIsNeedShowGalleryCloseInterstitials(bool value) = 0;
    virtual bool isNeedShowInGameRestartInterstitial() const = 0;
    virtual void SetIsNeedShowInGameRestartInterstitial(bool value) = 0;
    virtual bool isNeedShow9ChestInterstitial() const = 0;
    virtual void SetIsNeedShow9ChestInterstitial(bool value) = 0;
    virtual bool isNeedShowInterstitialAfterSegment() const = 0;
    virtual void SetIsNeedShowInterstitialAfterSegment(bool value) = 0;
};

// The cross-promotion interstitial's tuning (no class implements it here).
class ICrossPromoAdvertisingAbTestData : public IAdvertisingAbTestData {
public:
    virtual int xPromoIntersititalPresentationOffset() const = 0;
    virtual void SetXPromoIntersititalPresentationOffset(int value) = 0;
    virtual int xPromoInterstitialMaxPerDay() const = 0;
    virtual void SetXPromoInterstitialMaxPerDay(int value) = 0;
    virtual int xPromoFirstInterstitialShowNumber() const = 0;
    virtual void SetXPromoFirstInterstitialShowNumber(int value) = 0;
};

// Rewarded-video settings per placement (no class implements it here).
class IAbTestRewardSettingsData : public IAdvertisingAbTestData {
public:
    virtual std::vector<RvPlacementAbTestData> GetRewardsSettings() const = 0;
};

// The player's privacy choices and the address of the terms and privacy page. No class
// implements it here, so Services::PrivacyManager() is always none and personal data never
// counts as deleted.
class IPrivacyManager {
public:
    // Heard once, with (isSuccess, url).
    using TermsAndPolicyCallback = std::function<void(bool isSuccess, const std::string& url)>;
    virtual ~IPrivacyManager() = default;
    virtual bool IsPrivacyButtonAvailable() const = 0;
    virtual void GetTermsAndPolicyURI(TermsAndPolicyCallback callback) = 0;
    virtual bool WasPersonalDataDeleted() const = 0;
};

#define BRIM_MODULE_CONTRACT(Name)     \
    class Name {                       \
    public:                            \
        virtual ~Name() = default;     \
    };

BRIM_MODULE_CONTRACT(IAdvertisingManagerSettings)
BRIM_MODULE_CONTRACT(IAtTrackingManager)

#undef BRIM_MODULE_CONTRACT

// ---------------------------------------------------------------- store

// The in-app store over the platform's purchase service: one purchase or one restore at a
// time, every answer as a result record to the item, the store's listeners and the
// caller; never an exception for an operation that cannot run (a result with its
// message instead). Main thread.
class IStoreManager {
public:
    using IStoreItem = InAppPurchase::IStoreItem;
    using StoreItemPtr = InAppPurchase::StoreItemPtr;
    using PurchaseItemResultPtr = InAppPurchase::PurchaseItemResultPtr;
    using RestorePurchasesResultPtr = InAppPurchase::RestorePurchasesResultPtr;
    using PurchaseItemCallback = InAppPurchase::PurchaseItemCallback;
    using RestorePurchasesCallback = InAppPurchase::RestorePurchasesCallback;

    virtual ~IStoreManager() = default;

    // Once per catalogue item when the platform has started.
    virtual Engine::Signal<const StoreItemPtr&>& ItemDataReceived() = 0;
    // Every finished purchase; a handler answers true when it may be finished now.
    virtual Engine::AnswerSignal<const PurchaseItemResultPtr&>& PurchaseComplete() = 0;
    virtual Engine::Signal<const RestorePurchasesResultPtr&>& RestorePurchasesComplete() = 0;
    // The callback (may be empty) hears the outcome once, whatever it is.
    virtual void PurchaseItem(const StoreItemPtr& item, PurchaseItemCallback callback) = 0;
    virtual void PurchaseItem(const std::string& identifier, PurchaseItemCallback callback) = 0;
    virtual bool IsRestorePurchasesImplemented() const = 0;
    virtual void RestorePurchases(RestorePurchasesCallback callback) = 0;
    // A copy of the catalogue, in catalogue order.
    virtual std::vector<StoreItemPtr> StoreItems() const = 0;
    virtual bool IsSandboxEnvironment() const = 0;
    // By identifier first, then by product id; none (with an error) for an unknown one.
    virtual StoreItemPtr GetStoreItem(const std::string& identifier) = 0;
    // Whether the user owns the item: a bought non-consumable, a running subscription.
    virtual bool IsStoreItemPurchased(const StoreItemPtr& item) const = 0;
    virtual bool IsStoreItemPurchased(const std::string& identifier) = 0;
    virtual bool HasAnyActiveSubscription() const = 0;
    // The catalogue's subscription items the user holds, in catalogue order.
    virtual std::vector<StoreItemPtr> GetActiveSubscriptions() const = 0;
    // Finishes a purchase that every listener left pending.
    virtual void ConfirmPendingPurchase(const PurchaseItemResultPtr& result) = 0;
    virtual bool IsInitialized() const = 0;
};

// ---------------------------------------------------------------- local notifications

// The local-notification manager: keeps what the game registered and hands it to the
// platform when the application goes to the background.
class INotificationManager {
public:
    virtual ~INotificationManager() = default;
    virtual bool AreNotificationsEnabled() const = 0;
    // Kept in the preferences; takes effect at the next switch to the background.
    virtual void SetAreNotificationsEnabled(bool value) = 0;
    // Notification id -> the platform's numbers (decimal text) of its scheduled showings.
    virtual std::map<std::string, std::vector<std::string>> RegisteredNotificationsIdentifiers() const = 0;
    virtual void Initialize() = 0;
    // Whether the notification was accepted (its time may have been moved).
    virtual bool RegisterLocalNotification(NotificationData data) = 0;
    virtual void UnregisterLocalNotification(const std::string& notificationId) = 0;
    virtual void ClearAllNotifications() = 0;
};

// ---------------------------------------------------------------- analytics

// The text parameters of one analytics event, in the order they were added. Names are
// unique, as in the map the back-ends receive: adding a name twice is an error.
class EventParameters {
public:
    using Entry = std::pair<std::string, std::string>;
    static constexpr const char* DuplicateKeyMessage = "An item with the same key has already been added. Key: ";

    EventParameters() = default;
    EventParameters(std::initializer_list<Entry> entries)
    {
        for (const Entry& e : entries) Add(e.first, e.second);
    }

    // Throws ArgumentException (DuplicateKeyMessage and the name) when the name is there.
    void Add(std::string name, std::string value)
    {
        if (Find(name)) throw Engine::ArgumentException(DuplicateKeyMessage + name);
        entries_.emplace_back(std::move(name), std::move(value));
    }
    // Replaces the value of a name that is there (keeping its place), else adds it.
    void Set(const std::string& name, std::string value)
    {
        for (Entry& e : entries_)
            if (e.first == name) {
                e.second = std::move(value);
                return;
            }
        entries_.emplace_back(name, std::move(value));
    }
    // The value of a name, or nullptr.
    const std::string* Find(std::string_view name) const
    {
        for (const Entry& e : entries_)
            if (e.first == name) return &e.second;
        return nullptr;
    }
    bool ContainsKey(std::string_view name) const { return Find(name) != nullptr; }

    std::size_t Count() const { return entries_.size(); }
    bool IsEmpty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    friend bool operator==(const EventParameters&, const EventParameters&) = default;

private:
    std::vector<Entry> entries_;
};

// An analytics back-end of the dispatcher, named by the full name of its class; the same
// text is the back-end's module name in the sampling data and its name in stored caches.
class AnalyticsServiceType {
public:
    AnalyticsServiceType() = default;
    explicit AnalyticsServiceType(std::string fullName) : fullName_(std::move(fullName)) {}
    // The back-end class of a registered type (none for none).
    static AnalyticsServiceType Of(Engine::TypeId type)
    {
        return type ? AnalyticsServiceType(type->FullName()) : AnalyticsServiceType();
    }

    const std::string& FullName() const { return fullName_; }
    bool IsNone() const { return fullName_.empty(); }

    friend auto operator<=>(const AnalyticsServiceType&, const AnalyticsServiceType&) = default;

private:
    std::string fullName_;
};

// The six logger contracts of the analytics facade, each with one operation. Absent
// parameters (nullopt) are passed on as absent, which is not the same as an empty set.
class IEventLogger {
public:
    virtual ~IEventLogger() = default;
    // To every back-end.
    virtual void SendEvent(const std::string& eventName, const std::optional<EventParameters>& parameters) = 0;
};

class ITypedEventLogger {
public:
    virtual ~ITypedEventLogger() = default;
    // To the one back-end of that type.
    virtual void SendEvent(const AnalyticsServiceType& type, const std::string& eventName,
                           const std::optional<EventParameters>& parameters) = 0;
};

class IMultipleTypedEventLogger {
public:
    virtual ~IMultipleTypedEventLogger() = default;
    // One typed send per back-end, in array order; nothing for an absent array.
    virtual void SendEvent(const std::optional<std::vector<AnalyticsServiceType>>& types, const std::string& eventName,
                           const std::optional<EventParameters>& parameters) = 0;
};

class IUserPropertySetter {
public:
    virtual ~IUserPropertySetter() = default;
    virtual void SetUserProperty(const std::string& propertyName, const std::string& propertyValue) = 0;
};

class ITypedUserPropertySetter {
public:
    virtual ~ITypedUserPropertySetter() = default;
    virtual void SetUserProperty(const AnalyticsServiceType& type, const std::string& propertyName,
                                 const std::string& propertyValue) = 0;
};

class IMultipleTypedUserPropertySetter {
public:
    virtual ~IMultipleTypedUserPropertySetter() = default;
    virtual void SetUserProperty(const std::optional<std::vector<AnalyticsServiceType>>& types,
                                 const std::string& propertyName, const std::string& propertyValue) = 0;
};

// The analytics facade: no operations of its own, the six logger contracts joined. The
// game and the modules reach it through Services::AnalyticsManager(); none of the
// operations returns a result.
class IAnalyticsManager : public IEventLogger,
                          public ITypedEventLogger,
                          public IMultipleTypedEventLogger,
                          public IUserPropertySetter,
                          public ITypedUserPropertySetter,
                          public IMultipleTypedUserPropertySetter {
public:
    using IEventLogger::SendEvent;
    using IMultipleTypedEventLogger::SendEvent;
    using ITypedEventLogger::SendEvent;
    using IMultipleTypedUserPropertySetter::SetUserProperty;
    using ITypedUserPropertySetter::SetUserProperty;
    using IUserPropertySetter::SetUserProperty;
};

// An analytics back-end: started by the analytics dispatcher through the services
// initializer (consent, then Initialize, which ends by raising OnServiceInitialized),
// then handed events and user properties. It is addressed by its class: the class's full
// name (AnalyticsServiceType::Of) is its module name in the sampling data.
class IAnalyticsService : public IInitializable, public IEventLogger, public IUserPropertySetter {
public:
    // True for every back-end; nothing reads it.
    virtual bool IsAsyncWorkAvailable() const = 0;
    // The device id to report as the user id; given before Initialize.
    virtual void SetDeviceId(const std::string& userId) = 0;
};

// The identifier of a back-end object: the full name of its registered class (none for
// an object outside the type registry).
inline AnalyticsServiceType AnalyticsServiceTypeOf(const IAnalyticsService& service)
{
    const auto* object = dynamic_cast<const Engine::Object*>(&service);
    return object ? AnalyticsServiceType::Of(object->GetType()) : AnalyticsServiceType();
}

// What the analytics dispatcher starts: its back-ends in the order they get events, and
// how long it waits for them to report their start.
class IAnalyticsManagerSettings {
public:
    static constexpr double DefaultStartTimeoutSeconds = 10.0;
    virtual ~IAnalyticsManagerSettings() = default;
    virtual const std::vector<std::shared_ptr<IAnalyticsService>>& Services() const = 0;
    // Seconds of real time after which the dispatcher stops waiting for silent back-ends.
    virtual double StartTimeoutSeconds() const { return DefaultStartTimeoutSeconds; }
};

// The analytics dispatcher: starts the back-ends and routes what the facade forwards, to
// every started back-end or to the addressed one, past the event-sampling gate.
class IAnalyticsProcessor : public IInitializationResultNotifier,
                            public IEventLogger,
                            public ITypedEventLogger,
                            public IUserPropertySetter,
                            public ITypedUserPropertySetter {
public:
    using IEventLogger::SendEvent;
    using ITypedEventLogger::SendEvent;
    using ITypedUserPropertySetter::SetUserProperty;
    using IUserPropertySetter::SetUserProperty;

    // Hands out the device id, then starts the back-ends.
    virtual void Initialize(std::vector<std::shared_ptr<IAnalyticsService>> analyticsServices) = 0;
    // The started back-end of that class, or none (with the error "Service with type {0}
    // is empty").
    virtual std::shared_ptr<IAnalyticsService> GetService(const AnalyticsServiceType& type) = 0;
    template <class T>
    std::shared_ptr<T> GetService()
    {
        return std::dynamic_pointer_cast<T>(GetService(AnalyticsServiceType::Of(Engine::TypeOf<T>())));
    }
};

// Whether a back-end ("module", by its class's full name) may receive an event for this
// player.
class IEventsSamplingService {
public:
    virtual ~IEventsSamplingService() = default;
    // True exactly when the module has a drawn status and it says blocked.
    virtual bool IsBlockingEventsEnabledForModule(const std::string& moduleName) = 0;
    // The module's blocked event names, or an empty list for a module without one.
    virtual std::vector<std::string> FindBlockedEventsListForModule(const std::string& moduleName) = 0;
};

// The extra parameters of purchase reports: a function per name that gives its current
// text (the function may be empty).
class IPurchaseAnalyticsParameters {
public:
    using ParameterFunction = std::function<std::string()>;
    using ParameterMap = std::map<std::string, ParameterFunction>;
    virtual ~IPurchaseAnalyticsParameters() = default;
    virtual const ParameterMap& Parameters() const = 0;
    // Replaces the function of a name that is there, else adds the name.
    virtual void SetParameter(const std::string& parameterName, ParameterFunction parameterRetrievalFunction) = 0;
};

// The purchase-analytics provider that the store reports purchases to.
class IPurchaseAnalytics {
public:
    virtual ~IPurchaseAnalytics() = default;
    virtual std::string AnalyticsUserId() = 0;
    virtual std::string AnalyticsAppId() = 0;
    virtual void LogPurchase(const std::string& productId, const std::string& currencyCode, const std::string& price,
                             const std::string& transactionId, const std::string& androidPurchaseDataJson,
                             const std::string& androidPurchaseSignature, const std::string& androidPublicKey) = 0;
};

// The remote test configuration as the A/B-test service received it (the manifest's
// "config" and "ab_test" sections); the developer menu lists its groups.
class IRemoteConfigModel {
public:
    virtual ~IRemoteConfigModel() = default;
    virtual const std::optional<std::string>& Version() const = 0;
    virtual void SetVersion(std::optional<std::string> value) = 0;
    // The members applied to every test-data record; an object when present.
    virtual const std::optional<Engine::Json::Value>& Data() const = 0;
    virtual void SetData(std::optional<Engine::Json::Value> value) = 0;
};

class IAbTestDataModel {
public:
    // A drawn group: its name and its value in the manifest.
    struct DrawnGroup {
        std::string name;
        Engine::Json::Value data;
    };
    // A uniform whole number in [min, max).
    using RandomRange = std::function<int(int min, int max)>;

    virtual ~IAbTestDataModel() = default;
    // The share of users, in percent, who enter the test at all.
    virtual int Percent() const = 0;
    virtual void SetPercent(int value) = 0;
    // Group name -> group object; an object when present.
    virtual const std::optional<Engine::Json::Value>& Data() const = 0;
    virtual void SetData(std::optional<Engine::Json::Value> value) = 0;
    // Draws a group with two numbers of `random` (none: no group).
    virtual std::optional<DrawnGroup> GetRandomTestData(const RandomRange& random) const = 0;
};

class IAbTestManifestModel {
public:
    virtual ~IAbTestManifestModel() = default;
    virtual std::shared_ptr<IRemoteConfigModel> RemoteConfig() const = 0;
    // A model of another class stores nothing.
    virtual void SetRemoteConfig(std::shared_ptr<IRemoteConfigModel> value) = 0;
    virtual std::shared_ptr<IAbTestDataModel> AbTest() const = 0;
    virtual void SetAbTest(std::shared_ptr<IAbTestDataModel> value) = 0;
};

// The group and entity tag of a stored manifest.
class IAbTestManifestInfo {
public:
    virtual ~IAbTestManifestInfo() = default;
    virtual const std::optional<std::string>& AbTestGroupName() const = 0;
    virtual const std::optional<std::string>& ETag() const = 0;
};

// What the A/B-test service keeps between starts: the stored manifest and its format version.
class IAbTestServiceData {
public:
    virtual ~IAbTestServiceData() = default;
    virtual const std::optional<std::string>& ManifestVersion() const = 0;
    virtual const std::optional<Engine::Json::Value>& ManifestData() const = 0;
    // True once something changed it in this process (not stored).
    virtual bool IsModified() const = 0;
    virtual void SetModified() = 0;
    // The stored manifest's group and tag; none without manifest data.
    virtual std::shared_ptr<IAbTestManifestInfo> GetManifestInfo() const = 0;
};

// The A/B-test service: the test-data records it holds, filled from the remote test
// configuration once per start, and the developer's operations on the stored manifest.
class IAbTestService {
public:
    static constexpr const char* NotReadyMessage = "The service is not ready.";
    static constexpr const char* MissingTestDataFormat = "Test data of type '{0}' does not exist in the collection.";

    // Held records in order, each under the class it was registered with (the object
    // may be none).
    using TestDataCollection = std::vector<std::pair<Engine::TypeId, std::shared_ptr<IAbTestData>>>;

    virtual ~IAbTestService() = default;

    // The start has ended (with or without a manifest).
    virtual bool IsReady() const = 0;
    virtual const TestDataCollection& TestsData() const = 0;
    virtual void SetTestsData(TestDataCollection value) = 0;
    // The developer's switch to the test server's manifest (kept in the data state).
    virtual bool ShouldUseTestUrl() const = 0;
    virtual void SetShouldUseTestUrl(bool value) = 0;
    // The remote model after the start: the one received, else the stored one; none before.
    virtual std::shared_ptr<IAbTestManifestModel> RemoteManifestModel() const = 0;
    // "hardcoded": the group of a user who is in no test.
    virtual std::string GetDefaultGroupName() const = 0;
    virtual std::optional<std::string> CurrentGroupName() const = 0;

    // The first held record whose class is `type` or derives from it (none when that
    // entry holds none). Throws InvalidOperationException (NotReadyMessage) while the
    // service is not ready and KeyNotFoundException (MissingTestDataFormat with the
    // class name) when no held class fits.
    virtual std::shared_ptr<IAbTestData> GetTestData(Engine::TypeId type) = 0;

    // Implementations that override the look-up above bring this one back into view
    // with `using IAbTestService::GetTestData;`.
    template <class T>
    std::shared_ptr<T> GetTestData()
    {
        return std::dynamic_pointer_cast<T>(GetTestData(Engine::TypeOf<T>()));
    }

    // The stored service data, or a new empty one.
    virtual std::shared_ptr<IAbTestServiceData> LoadServiceData() = 0;
    // Stores a manifest made of the model's "config" section and the given group (the
    // developer menu forcing a group) and fills the records from it at once.
    virtual void SetManifest(std::shared_ptr<IAbTestManifestModel> model, std::optional<std::string> groupName,
                             std::optional<Engine::Json::Value> groupData, std::optional<std::string> eTag) = 0;
    // Forgets the stored manifest and deletes every preference of the application.
    virtual void ResetAbTestData() = 0;

    // The look-up rule above, for implementations.
    static std::shared_ptr<IAbTestData> FindTestData(bool isReady, const TestDataCollection& held, Engine::TypeId type)
    {
        if (!isReady) throw Engine::InvalidOperationException(NotReadyMessage);
        for (const auto& [heldType, data] : held)
            if (heldType && (heldType == type || heldType->IsAssignableTo(type))) return data;
        std::string message = MissingTestDataFormat;
        message.replace(message.find("{0}"), 3, type ? type->Name() : std::string("null"));
        throw Engine::KeyNotFoundException(message);
    }
};

// The native system popup.
class ISystemPopupService {
public:
    virtual ~ISystemPopupService() = default;
    // Shows a popup with a title and a message and no button; it stays until hidden.
    virtual void ShowPopupWithoutButtons(const std::string& title, const std::string& message) = 0;
    virtual void HidePopupWithoutButtons() = 0;
    virtual void ShowPopUp(const std::string& title, const std::string& message, const std::string& buttonTitle,
                           std::function<void()> callback) = 0;
    virtual void ShowPopUpWithTwoButtons(const std::string& title, const std::string& message,
                                         const std::string& firstButtonTitle, const std::string& secondButtonTitle,
                                         std::function<void()> firstButtonCallback,
                                         std::function<void()> secondButtonCallback, bool isVerticalLayout) = 0;
};

// Player settings and counters shared by the modules, kept in the preferences.
class IStatisticsManager {
public:
    virtual ~IStatisticsManager() = default;
    virtual Engine::Signal<int>& OnCurrentLevelChanged() = 0;
    virtual bool IsVibrationEnabled() const = 0;
    virtual void SetIsVibrationEnabled(bool value) = 0;
    virtual bool IsMusicEnabled() const = 0;
    virtual void SetIsMusicEnabled(bool value) = 0;
    virtual bool IsSoundEnabled() const = 0;
    virtual void SetIsSoundEnabled(bool value) = 0;
    virtual int CurrentLevelNumber() const = 0;
    virtual void SetCurrentLevelNumber(int value) = 0;
    virtual int CurrentKeysCount() const = 0;
    virtual void SetCurrentKeysCount(int value) = 0;
    virtual int CurrentStarsCount() const = 0;
    virtual void SetCurrentStarsCount(int value) = 0;
    virtual int SoftCurrency() const = 0;
    virtual void SetSoftCurrency(int value) = 0;
    virtual std::string CountryCode() const = 0;
    virtual void SetCountryCode(const std::string& value) = 0;
    virtual bool IsLocatedInChina() const = 0;
};

} // namespace Modules::General
