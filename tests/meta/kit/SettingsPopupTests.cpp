// The settings popup: which optional buttons show, the switches and the order of their
// effects, restoring and the privacy page with and without network or services, a
// half-set button, and a host that left its callbacks unset.
#include "PopupFixture.h"

#include "engine/core/Application.h"
#include "engine/types/Exceptions.h"
#include "meta/kit/SettingsEvents.h"

#include <optional>
#include <string>
#include <vector>

using namespace KitPopups;
using namespace Modules::Quillon;
using Engine::Sdk::PurchasingSim;
using Result = SettingsPopupBase::ResultTypes;

namespace {

// A settings object whose answers and callbacks each test can change. The three flags start as
// true, so a test that only wants to click an optional button need not set them. The callback
// getters return references to the fields, so a function assigned later is what the next call to
// the getter gives.
struct HostSettings : Engine::Object, ISettingsPopupSettings {
    bool restore = true, privacy = true, removeAds = true;
    std::function<void(Result)> onResult;
    std::function<void()> onHide;
    const std::function<void(Result)>& OnResultType() const override { return onResult; }
    const std::function<void()>& OnHide() const override { return onHide; }
    bool CanRemoveAds() override { return removeAds; }
    bool CanRestorePurchases() override { return restore; }
    bool IsPrivacyPolicyAvailable() override { return privacy; }
};

using Journal = std::vector<std::string>;

// Keeps the three switches and writes one journal line for each set, so a test sees both the
// stored value and its place in the order of effects. The journal pointer is used unchecked in the
// setters, so it has to be set before the first switch is clicked. The level, currency and country
// members only satisfy the interface.
struct FakeStatistics : Engine::Object, Modules::General::IStatisticsManager {
    Journal* journal = nullptr;
    bool vibration = true, music = true, sound = true;
    Engine::Signal<int> levelChanged;
    Engine::Signal<int>& OnCurrentLevelChanged() override { return levelChanged; }
    bool IsVibrationEnabled() const override { return vibration; }
    // The comma stores the value before the line is written. SetIsVibrationEnabled(false) leaves
    // vibration at false and adds "statistics vibration false".
    void SetIsVibrationEnabled(bool v) override { vibration = v, journal->push_back("statistics vibration " + Word(v)); }
    bool IsMusicEnabled() const override { return music; }
    void SetIsMusicEnabled(bool v) override { music = v, journal->push_back("statistics music " + Word(v)); }
    bool IsSoundEnabled() const override { return sound; }
    void SetIsSoundEnabled(bool v) override { sound = v, journal->push_back("statistics sound " + Word(v)); }
    int CurrentLevelNumber() const override { return 1; }
    void SetCurrentLevelNumber(int) override {}
    int CurrentKeysCount() const override { return 0; }
    void SetCurrentKeysCount(int) override {}
    int CurrentStarsCount() const override { return 0; }
    void SetCurrentStarsCount(int) override {}
    int SoftCurrency() const override { return 0; }
    void SetSoftCurrency(int) override {}
    std::string CountryCode() const override { return ""; }
    void SetCountryCode(const std::string&) override {}
    bool IsLocatedInChina() const override { return false; }
    // Static, so that FakeSound and JournalEvents spell the values the same way and a journal can
    // be compared as plain text.
    static std::string Word(bool v) { return v ? "true" : "false"; }
};

// Only the two switches matter to the popup.
struct FakeSound : Engine::Object, Modules::General::ISoundManager {
    // The same journal as in FakeStatistics, which puts the calls to both services into one
    // sequence.
    Journal* journal = nullptr;
    // This getter and the music one stay at true whatever was set. A second music click that turns
    // the switch back on therefore shows that the popup reads the current value from the
    // statistics manager, not from here.
    bool IsSoundEnabled() const override { return true; }
    void SetIsSoundEnabled(bool v) override { journal->push_back("sound manager sound " + FakeStatistics::Word(v)); }
    bool IsMusicEnabled() const override { return true; }
    void SetIsMusicEnabled(bool v) override { journal->push_back("sound manager music " + FakeStatistics::Word(v)); }
    void SetIsMutedGlobally(bool) override {}
    void AddSound(const std::string&, std::shared_ptr<Modules::Audio::ISoundConfig>, bool, int) override {}
    void AddSound(const std::string&, std::shared_ptr<Engine::AudioClip>, bool, int) override {}
    bool ContainsSound(const std::string&) const override { return false; }
    IAudioSourceWrapper* InstantiateSound(const std::string&, const Engine::Vector3&, FinishPlayCallback) override { return nullptr; }
    IAudioSourceWrapper* Play(const std::string&, FinishPlayCallback) override { return nullptr; }
    IAudioSourceWrapper* AddSoundAndPlay(const std::string&, std::shared_ptr<Engine::AudioClip>, FinishPlayCallback) override
    {
        return nullptr;
    }
    IAudioSourceWrapper* Play(const std::string&, const Engine::Vector3&, FinishPlayCallback) override { return nullptr; }
    void PlaySoundWithFade(IAudioSourceWrapper*, float, float, FinishPlayCallback) override {}
    void StopSoundWithFade(IAudioSourceWrapper*, float, std::function<void()>) override {}
    void Play(IAudioSourceWrapper*) override {}
    void Pause(IAudioSourceWrapper*, const std::string&) override {}
    void PauseAll(const std::string&) override {}
    void Unpause(IAudioSourceWrapper*, const std::string&) override {}
    void UnpauseAll(const std::string&) override {}
    void Mute(IAudioSourceWrapper*, const std::string&) override {}
    void MuteAll(const std::string&) override {}
    void Unmute(IAudioSourceWrapper*, const std::string&) override {}
    void UnmuteAll(const std::string&) override {}
    bool Stop(IAudioSourceWrapper*) override { return false; }
    void StopAll() override {}
    void SetMuted(IAudioSourceWrapper*, bool, const std::string&) override {}
    void SetMutedAll(bool, const std::string&) override {}
    void ToggleSoundAvailability(bool) override {}
    void SetBlocked(bool, const std::string&) override {}
};

// The two flags are independent: available decides whether the privacy button is offered, answers
// decides whether a request for the address succeeds.
struct FakePrivacy : Engine::Object, Modules::General::IPrivacyManager {
    bool available = true;
    bool answers = true;
    bool IsPrivacyButtonAvailable() const override { return available; }
    void GetTermsAndPolicyURI(std::function<void(bool, const std::string&)> callback) override
    {
        // The callback runs before the call returns, so a test can check the opened address right
        // after the click without stepping a frame. A failed request passes false and an empty
        // address.
        callback(answers, answers ? "https://privacy.example/terms" : "");
    }
    bool WasPersonalDataDeleted() const override { return false; }
};

class SettingsPopupTest : public PopupTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the popups opened later depend on it. The host's
        // callbacks capture this fixture and record into results and hides.
        PopupTest::SetUp();
        host = std::make_shared<HostSettings>();
        host->onResult = [this](Result r) { results.push_back(r); };
        host->onHide = [this] { ++hides; };
    }
    // Opens the settings popup and activates it, which runs its lifecycle callbacks. A test that
    // has to change the popup's fields before those callbacks run calls Open itself and activates
    // the object afterwards.
    SettingsPopupBase* OpenPopup()
    {
        auto* popup = Open<SettingsPopupBase>("Kit/Popups/Settings");
        popup->GetGameObject()->SetActive(true);
        return popup;
    }
    // Registers both switch services with one shared journal. A test that does not call this runs
    // without them, which is a case of its own below.
    void RegisterSwitches()
    {
        auto statistics = std::make_shared<FakeStatistics>();
        statistics->journal = &journal;
        Services::CreateServiceSingleton<Modules::General::IStatisticsManager, FakeStatistics>(statistics);
        auto sound = std::make_shared<FakeSound>();
        sound->journal = &journal;
        Services::CreateServiceSingleton<Modules::General::ISoundManager, FakeSound>(sound);
    }
    // Every settings event, in the journal.
    std::vector<Corvel::Ioc::SubscriptionToken> JournalEvents()
    {
        using Corvel::Ioc::EventDispatcher;
        // A plain function pointer, copied into each handler, so no handler refers to a local of
        // this method after it has returned.
        auto word = FakeStatistics::Word;
        // The caller keeps the tokens and passes them to Unsubscribe at the end of the test. The
        // handlers write to this fixture's journal, so they must not stay subscribed after the
        // fixture is destroyed.
        return {EventDispatcher::Subscribe<MusicValueChanged>(std::function<void(const MusicValueChanged&)>(
                    [this, word](const MusicValueChanged& e) { journal.push_back("event music " + word(e.isOn)); })),
                EventDispatcher::Subscribe<SoundValueChanged>(std::function<void(const SoundValueChanged&)>(
                    [this, word](const SoundValueChanged& e) { journal.push_back("event sound " + word(e.isOn)); })),
                EventDispatcher::Subscribe<VibrationValueChanged>(std::function<void(const VibrationValueChanged&)>(
                    [this, word](const VibrationValueChanged& e) { journal.push_back("event vibration " + word(e.isOn)); }))};
    }

    std::shared_ptr<HostSettings> host;
    // Results in the order they were reported. Tests compare the whole list, so a missing, doubled
    // or extra report fails them.
    std::vector<Result> results;
    int hides = 0;
    Journal journal;
};

} // namespace

// Ties each fake to the interface it is registered under with CreateServiceSingleton. HostSettings
// has no entry here because it is handed straight to Initialize and never registered as a service.
BRIM_TYPE(FakeStatistics, "KitPopups", .Implements<Modules::General::IStatisticsManager>())
BRIM_TYPE(FakeSound, "KitPopups", .Implements<Modules::General::ISoundManager>())
BRIM_TYPE(FakePrivacy, "KitPopups", .Implements<Modules::General::IPrivacyManager>())

TEST_F(SettingsPopupTest, TheOptionalButtonsShowWhatTheSettingsAllow)
{
    struct Case {
        const char* name;
        // With withSettings false the other three flags are not passed to the popup at all. That
        // is why the first case lists them as false and still expects every button.
        bool withSettings, restore, privacy, removeAds;
        bool rootShown;
    };
    const Case cases[] = {
        {"no settings: everything", false, false, false, false, true},
        {"all three allowed", true, true, true, true, true},
        {"none allowed: the root goes too", true, false, false, false, false},
        {"privacy only", true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* popup = OpenPopup();
        // Each part starts in the state opposite to the expected root, so Initialize has to do
        // real work. For "none allowed" everything starts shown and must be hidden; for "privacy
        // only" everything starts hidden, and both the root and the privacy button must be shown.
        for (const char* path : {"Optional", "Optional/Restore", "Optional/Privacy", "Optional/RemoveAds"})
            Part(popup, path)->SetActive(!c.rootShown);
        // Set before Initialize, which decides from these answers what to show.
        host->restore = c.restore, host->privacy = c.privacy, host->removeAds = c.removeAds;
        popup->Initialize(c.withSettings ? host : nullptr);
        const bool all = !c.withSettings;
        EXPECT_EQ(Shown(popup, "Optional/Restore"), all || c.restore);
        EXPECT_EQ(Shown(popup, "Optional/Privacy"), all || c.privacy);
        EXPECT_EQ(Shown(popup, "Optional/RemoveAds"), all || c.removeAds);
        EXPECT_EQ(Shown(popup, "Optional"), c.rootShown);
    }
}

TEST_F(SettingsPopupTest, TheDefaultSettingsAskTheCatalogueAndThePrivacyManager)
{
    struct Case {
        const char* name;
        std::vector<std::string> catalogue;  // none: no store registered
        // Kept apart from the catalogue, because an empty list alone could not tell a store
        // without items from no store at all.
        bool noStore;
        bool removeAds, restore;
    };
    // Restoring is offered as soon as the catalogue holds an item, so "gems_small" alone gives
    // restore without remove-ads. Remove-ads needs its own item, which is found as "NoAds"
    // whatever the letter case.
    const Case cases[] = {
        {"remove-ads in another letter case", {"gems_small", "NoAds"}, false, true, true},
        {"no remove-ads item", {"gems_small"}, false, false, true},
        {"an empty catalogue", {}, false, false, false},
        {"no store", {}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the services of the one before it. "no store" depends on this,
        // as the three cases before it each launch a store.
        Services::ResetForTests();
        if (!c.noStore) {
            std::vector<Modules::InAppPurchase::StoreItemSettings> entries;
            for (const auto& id : c.catalogue) entries.push_back(StoreTest::Entry(id));
            // The catalogue is filled before the launch, so the store starts with this case's
            // items.
            Catalogue(entries);
            LaunchStore();
        }
        // The defaults are first asked directly and then through a popup, so a failure shows
        // whether the answer or its display is wrong.
        SettingsPopupSettings defaults;
        EXPECT_EQ(defaults.CanRemoveAds(), c.removeAds);
        EXPECT_EQ(defaults.CanRestorePurchases(), c.restore);
        EXPECT_FALSE(defaults.IsPrivacyPolicyAvailable()) << "no privacy manager exists";
        EXPECT_EQ(defaults.BeforeScreenAdPlacement(), "SettingsOpen");
        EXPECT_EQ(defaults.AfterScreenAdPlacement(), "SettingsClose");

        auto* popup = OpenPopup();
        popup->Initialize(std::make_shared<SettingsPopupSettings>());
        EXPECT_EQ(Shown(popup, "Optional/Restore"), c.restore);
        EXPECT_EQ(Shown(popup, "Optional/RemoveAds"), c.removeAds);
        EXPECT_FALSE(Shown(popup, "Optional/Privacy"));
        // The root is shown while at least one button is. With no remove-ads item only restore is
        // left, and the root stays; with an empty catalogue all three buttons are hidden and the
        // root goes with them.
        EXPECT_EQ(Shown(popup, "Optional"), c.restore || c.removeAds);
    }
    auto privacy = std::make_shared<FakePrivacy>();
    Services::CreateServiceSingleton<Modules::General::IPrivacyManager, FakePrivacy>(privacy);
    EXPECT_TRUE(SettingsPopupSettings().IsPrivacyPolicyAvailable());
    // The test and the service registry share this object, so changing the field changes the next
    // answer. The default settings return the manager's answer, not merely whether a manager
    // exists.
    privacy->available = false;
    EXPECT_FALSE(SettingsPopupSettings().IsPrivacyPolicyAvailable());
}

// The order matters to listeners: when the event arrives, the new value is already stored and
// applied. Music and sound make three journal lines per click; vibration makes two, because the
// sound manager has no part in it.
TEST_F(SettingsPopupTest, ASwitchIsStoredThenAppliedThenAnnounced)
{
    RegisterSwitches();
    auto tokens = JournalEvents();
    auto* popup = OpenPopup();
    popup->Initialize(host);
    EXPECT_TRUE(Shown(popup, "Music/On"));
    EXPECT_FALSE(Shown(popup, "Music/Off"));

    Click(popup, "Music");
    // Comparing the whole journal checks the order and also that nothing was set or announced
    // twice.
    EXPECT_EQ(journal, (Journal{"statistics music false", "sound manager music false", "event music false"}));
    EXPECT_FALSE(Shown(popup, "Music/On"));
    EXPECT_TRUE(Shown(popup, "Music/Off"));

    // Music is off from the first click, so the last click of this round has to turn it on again,
    // while sound and vibration go from on to off.
    journal.clear();
    Click(popup, "Sound");
    Click(popup, "Vibration");
    Click(popup, "Music");
    EXPECT_EQ(journal, (Journal{"statistics sound false", "sound manager sound false", "event sound false",
                                "statistics vibration false", "event vibration false", "statistics music true",
                                "sound manager music true", "event music true"}));
    for (auto& token : tokens) Corvel::Ioc::EventDispatcher::Unsubscribe(token);
}

TEST_F(SettingsPopupTest, WithoutServicesTheSwitchesReadOnAndStillAnnounce)
{
    auto tokens = JournalEvents();
    auto* popup = OpenPopup();
    // With no statistics manager to ask, each switch counts as on.
    EXPECT_TRUE(popup->IsMusicEnabled());
    EXPECT_TRUE(popup->IsSoundEnabled());
    EXPECT_TRUE(popup->IsVibrationEnabled());
    // Each click announces the opposite of the value just read. Nothing keeps the false of the
    // first click, so the second reads true again and announces false once more.
    Click(popup, "Music");
    Click(popup, "Music");
    EXPECT_EQ(journal, (Journal{"event music false", "event music false"})) << "nothing stores the switch";
    for (auto& token : tokens) Corvel::Ioc::EventDispatcher::Unsubscribe(token);
}

TEST_F(SettingsPopupTest, RestoringReportsTheStoresAnswer)
{
    struct Case {
        const char* name;
        bool store, started, offline;
        PurchasingSim::Reply reply;
        Result expected;
        // Whether the request reached the simulated store. Two cases can give the same result and
        // differ only here: a failing store was asked, one that has not started was not.
        bool asked;
    };
    const Case cases[] = {
        {"restored", true, true, false, PurchasingSim::Reply::Answer, Result::PurchasesRestoredSuccessfully, true},
        {"the store fails", true, true, false, PurchasingSim::Reply::Fail, Result::CannotConnectToApplicationStore, true},
        {"not started yet: InvalidState", true, false, false, PurchasingSim::Reply::Answer,
         Result::CannotConnectToApplicationStore, false},
        {"no store registered", false, false, false, PurchasingSim::Reply::Answer, Result::CannotConnectToApplicationStore,
         false},
        {"offline", true, true, true, PurchasingSim::Reply::Answer, Result::NoInternet, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Services, the simulator and the collected results are all cleared, since the checks
        // below count restore requests and compare the complete list of results for this case
        // alone.
        Services::ResetForTests();
        PurchasingSim::Reset();
        results.clear();
        if (c.store) {
            // LaunchStore gives a running store. PrepareStore leaves one that is registered but
            // not started, which has to be reported like a store that cannot be reached.
            if (c.started) LaunchStore();
            else PrepareStore();
        }
        // Scripted after the simulator's reset and before the click that uses the reply.
        PurchasingSim::ScriptRestore(c.reply);
        // The connection goes only after the store has launched, so the offline case has a working
        // store and NoInternet can come only from the missing network.
        if (c.offline) Offline();
        auto* popup = OpenPopup();
        popup->Initialize(host);
        Click(popup, "Optional/Restore/Button");
        // Gives the store's reply a frame to arrive before the results are compared.
        Engine::Runtime::Step();
        EXPECT_EQ(results, std::vector<Result>{c.expected});
        const auto record = PurchasingSim::Record();
        EXPECT_EQ(std::count(record.begin(), record.end(), "restore"), c.asked ? 1 : 0);
        // The connection state is shared beyond this popup, so it is put back for whatever runs
        // next.
        if (c.offline) Online();
    }
}

TEST_F(SettingsPopupTest, ThePrivacyButtonOpensTheManagersAddress)
{
    auto* popup = OpenPopup();
    popup->Initialize(host);
    Click(popup, "Optional/Privacy/Button");
    EXPECT_TRUE(results.empty()) << "without a privacy manager the click does nothing";
    EXPECT_EQ(Engine::Application::LastOpenedURL(), "");

    // Registered after Initialize and still used by the next click, so the popup looks the manager
    // up when the button is clicked.
    auto privacy = std::make_shared<FakePrivacy>();
    Services::CreateServiceSingleton<Modules::General::IPrivacyManager, FakePrivacy>(privacy);
    Click(popup, "Optional/Privacy/Button");
    EXPECT_EQ(Engine::Application::LastOpenedURL(), "https://privacy.example/terms");
    // The manager keeps refusing from here on. The click while online reports the missing address,
    // and the one made offline reports only NoInternet, so the network is checked first. The
    // earlier successful click added no result.
    privacy->answers = false;
    Click(popup, "Optional/Privacy/Button");
    Offline();
    Click(popup, "Optional/Privacy/Button");
    EXPECT_EQ(results, (std::vector<Result>{Result::CannotReceiveTermsAndPolicyURL, Result::NoInternet}));
    Online();
}

TEST_F(SettingsPopupTest, AButtonWithOnlyOneHalfSetFailsThePopup)
{
    struct Case {
        const char* name;
        // True keeps the button and clears the root; false does the reverse.
        bool keepButton;
    };
    for (const Case c : {Case{"button without root", true}, Case{"root without button", false}}) {
        SCOPED_TRACE(c.name);
        // Opened without OpenPopup, because the field must be cleared before activation runs the
        // lifecycle callbacks that check it.
        auto* popup = Open<SettingsPopupBase>("Kit/Popups/Settings");
        if (c.keepButton) popup->privacyButton.root = nullptr;
        else popup->privacyButton.button = nullptr;
        // The engine logs what a lifecycle callback throws and goes on.
        popup->GetGameObject()->SetActive(true);
        EXPECT_TRUE(capture->ContainsAny("InvalidOperationException: Set or unset both button and root"));
        // A try block instead of EXPECT_THROW, so that the message can be checked as well as the
        // type. ADD_FAILURE is reached only if Initialize does not throw.
        try {
            popup->Initialize(host);
            ADD_FAILURE() << "Initialize went through";
        } catch (const Engine::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), "Set or unset both button and root");
        }
        // The pair makes the check itself, so a direct call fails in the same way as one made
        // through the popup.
        EXPECT_THROW(popup->privacyButton.SetActiveIfSet(true), Engine::InvalidOperationException);
    }
    // Leaving both halves unset is a valid way to do without a button. The calls then do nothing,
    // and a listener id of 0 means that none was added.
    SettingsPopupBase::ButtonWithRoot neither;
    EXPECT_NO_THROW(neither.SetActiveIfSet(true));
    EXPECT_EQ(neither.AddListenerIfSet([] {}), 0u);
}

TEST_F(SettingsPopupTest, CallbacksTheHostLeftUnsetAreSkippedWithAWarning)
{
    auto* popup = OpenPopup();
    // There are no settings yet, so this counts as a missing OnHide callback and gives the first
    // of the three warnings.
    Click(popup, "Close");  // before Initialize
    popup->Initialize(std::make_shared<SettingsPopupSettings>());
    // Offline makes the restore click end in NoInternet without any store, which is a result that
    // needs the unset OnResultType callback.
    Offline();
    Click(popup, "Optional/Restore/Button");
    Click(popup, "Close");
    Online();
    // One for the close before Initialize, one for the unreported result and one for the second
    // close.
    EXPECT_EQ(capture->Count(Engine::LogType::Warning), 3u);
    EXPECT_TRUE(capture->Contains(Engine::LogType::Warning, "No OnHide callback is set"));
    EXPECT_TRUE(capture->Contains(Engine::LogType::Warning, "No OnResultType callback is set; NoInternet is not reported"));
    // The hide trigger is set although nobody was told, so an unset callback costs only the
    // notification.
    EXPECT_TRUE(Trigger(popup, "hide"));

    // A second Initialize on the same popup replaces the settings. The count of one shows that the
    // host's callback runs once for this click and not for the earlier closes.
    popup->Initialize(host);
    Click(popup, "Close");
    EXPECT_EQ(hides, 1);
}
