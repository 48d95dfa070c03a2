// The game's texts: the provider over language files of the test's own (lookups and
// formats, the list of languages, changes and their preference, missing and broken
// files), the setter that fills marked labels, and the repository's English table.
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "tests/ui/core/UiCoreTestSupport.h"
#include "ui/core/LocalizationProvider.h"
#include "ui/core/LocalizationSetter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace UiCoreTest;
using Pellik::LocalizationArg;
using Pellik::LocalizationArgs;
using Pellik::LocalizationProvider;
using Pellik::LocalizationSetter;

namespace {

// Runs the real provider and setter over small JSON files written for the purpose. The fixture
// writes the files while the engine is being configured; a test then changes or deletes some and
// calls Start, whose Initialize reads the list and selects English, so changes meant for the start
// have to come first. From there ChangeLanguage swaps the table, the preference and the announced
// language, and the setter rewrites its labels in response. The last fixtures use the repository's
// own table, the language names alone, and the walk over a view's marks.
LocalizationArgs Args(std::vector<LocalizationArg> values) { return LocalizationArgs(std::move(values)); }

// Two marked labels.
class GreetingView : public Pellik::UiView, public Pellik::ILocalizable {
public:
    // Title comes before Count in the marks below. The test with an empty Count relies on that
    // order: Title is filled and registered before the walk fails.
    Handle<Text> Title;
    Handle<Text> Count;
    BRIM_FIELDS(Title, Count)
    BRIM_LOCALIZED((Title, "hello"), (Count, "count"))
};

// A content folder of the test's own with three languages; English and Russian offered.
class LanguageTest : public BrimTest::EngineTest {
protected:
    void Configure(RuntimeConfig& config) override
    {
        contentDir_ = dataDir_ + "-content";
        std::filesystem::remove_all(contentDir_);
        std::filesystem::create_directories(contentDir_ + "/Resources/Languages");
        config.contentDir = contentDir_;
        // The list decides what is offered, not the files present: German gets a file below but no
        // entry, so that asking for it can be refused.
        Write("Info", R"(["English", "Russian"])");
        // In this raw string the JSON holds an escaped backslash before the n, so the loaded text
        // contains a backslash and an n and not a line break. Formatting is what turns them into
        // one. Russian lacks most of these keys, which shows later that a change replaces the
        // table.
        Write("English", R"({"hello": "Hello", "count": "You have {0} cards", "lines": "Can't buy\\nNot enough {0}",
                             "braces": "{{0}} stays, {0} goes", "order": "{1} before {0}", "plain": "Loading"})");
        Write("Russian", R"({"hello": "Privet", "count": "U vas {0} kart"})");
        Write("German", R"({"hello": "Hallo"})");
    }
    void TearDown() override
    {
        // The engine goes down before its content folder is deleted. The error_code overload keeps
        // a failed deletion from throwing out of the teardown.
        EngineTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(contentDir_, ignored);
    }

    void Write(const std::string& language, const std::string& text)
    {
        std::ofstream(contentDir_ + "/Resources/Languages/" + language + ".json") << text;
    }
    void Delete(const std::string& language) { std::filesystem::remove(contentDir_ + "/Resources/Languages/" + language + ".json"); }

    // A provider as the project context starts it, with every language it announces noted.
    std::shared_ptr<LocalizationProvider> Start()
    {
        auto provider = std::make_shared<LocalizationProvider>();
        // Subscribed before Initialize, which announces English itself; a later subscription would
        // miss that first entry.
        keep_.push_back(provider->OnChangeLanguage()->Subscribe([this](SystemLanguage l) { announced_.push_back(l); }));
        provider->Initialize();
        return provider;
    }

    GreetingView* MakeGreeting(const std::string& name)
    {
        RectTransform* rect = UiTest::MakeRect(name, nullptr);
        auto* view = rect->GetGameObject()->AddComponent<GreetingView>();
        view->Title = MakeLabel("Title", rect, "-");
        view->Count = MakeLabel("Count", rect, "-");
        return view;
    }

    std::string contentDir_;
    // Neither this list nor keep_ is cleared by TearDown. Tests that restart the fixture in a loop
    // therefore see announcements of earlier passes and compare a difference or the last entry.
    std::vector<SystemLanguage> announced_;
    std::vector<DisposablePtr> keep_;
};

} // namespace

TEST_F(LanguageTest, TextsComeAsStoredOrFormattedAndAMissingKeyShowsItself)
{
    auto provider = Start();
    struct Case {
        const char* key;
        LocalizationArgs args;
        std::string text;
    };
    // No arguments at all (nullopt) returns the text as stored, while an empty list does format
    // it: count then has nothing for {0} and gives the error text, and plain passes through.
    // Doubled braces come out as single ones, and {1} before {0} picks by number, not by place.
    const Case cases[] = {
        {"count", Args({std::int64_t{3}}), "You have 3 cards"},
        {"count", std::nullopt, "You have {0} cards"},
        {"count", Args({}), "ERROR: argument not found"},
        {"lines", std::nullopt, "Can't buy\\nNot enough {0}"},
        {"lines", Args({std::string("money")}), "Can't buy\nNot enough money"},
        {"braces", Args({std::int64_t{7}}), "{0} stays, 7 goes"},
        {"order", Args({std::string("a"), 2.5}), "2.5 before a"},
        {"plain", Args({}), "Loading"},
    };
    LogCapture capture;
    for (const auto& tc : cases) EXPECT_EQ(provider->Get(tc.key, tc.args), tc.text) << tc.key;
    EXPECT_EQ(provider->Get("plain"), "Loading") << "a lookup from code formats with no arguments";
    EXPECT_EQ(capture.Count(LogType::Error), 0u);

    EXPECT_EQ(provider->Get("nope", Args({std::int64_t{1}})), "nope");
    EXPECT_TRUE(capture.Contains(LogType::Error, "LocalizationProvider key not found nope"));
    EXPECT_TRUE(provider->HasKey("braces"));
    EXPECT_FALSE(provider->HasKey("nope"));
    // Counts the keys that contain the text anywhere, not those that begin with it; by prefix the
    // answer for o would be 1.
    EXPECT_EQ(provider->GetTemplateCount("o"), 3) << "hello, count, order";
    EXPECT_EQ(provider->GetTemplateCount("zzz"), 0);
}

TEST_F(LanguageTest, TheListKeepsEveryLanguageNameInOrderDuplicatesToo)
{
    // Names must match exactly and the entry must be a string: Klingon, russian and the number 7
    // drop out, while the string 30 counts as Russian by its number. That leaves English, Russian,
    // English, Russian, Unknown.
    Write("Info", R"(["English", "Klingon", "russian", "Russian", "English", 7, "30", "Unknown"])");
    LogCapture capture;
    auto provider = Start();
    EXPECT_EQ(provider->GetAvailableLanguages(),
              (std::vector<SystemLanguage>{SystemLanguage::English, SystemLanguage::Russian, SystemLanguage::English,
                                           SystemLanguage::Russian, SystemLanguage::Unknown}));
    EXPECT_EQ(capture.Count(LogType::Error), 0u) << "names that are no language are skipped quietly";
}

TEST_F(LanguageTest, AChangeIsSavedAndAnnouncedAndStartAlwaysAppliesEnglish)
{
    // Saved before the start to show that Initialize does not read it back as the selection: it
    // applies English and overwrites the 30 with 10.
    PlayerPrefs::SetInt("Language", static_cast<int>(SystemLanguage::Russian));
    PlayerPrefs::Save();
    auto provider = Start();
    EXPECT_EQ(provider->GetCurrentLanguage(), SystemLanguage::English) << "the saved language is not applied";
    EXPECT_EQ(provider->Get("hello"), "Hello");
    EXPECT_EQ(PlayerPrefs::GetInt("Language"), 10);

    provider->ChangeLanguage(SystemLanguage::Russian);
    EXPECT_EQ(provider->GetCurrentLanguage(), SystemLanguage::Russian);
    EXPECT_EQ(provider->Get("hello"), "Privet");
    EXPECT_FALSE(provider->HasKey("plain")) << "the whole table is replaced";
    EXPECT_EQ(PlayerPrefs::GetInt("Language"), 30);
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());

    // German has a file but is not offered.
    LogCapture capture;
    // Refused before anything is touched: selection, table, preference and announcements all stay
    // with Russian.
    provider->ChangeLanguage(SystemLanguage::German);
    EXPECT_TRUE(capture.Contains(LogType::Error, "LocalizationProvider ChangeLanguage Localization not found for language = German"));
    EXPECT_EQ(provider->GetCurrentLanguage(), SystemLanguage::Russian);
    EXPECT_EQ(provider->Get("hello"), "Privet");
    EXPECT_EQ(PlayerPrefs::GetInt("Language"), 30);
    EXPECT_EQ(announced_, (std::vector<SystemLanguage>{SystemLanguage::English, SystemLanguage::Russian}));
}

TEST_F(LanguageTest, ChangeLocalizationSwitchesBetweenTheFirstTwoLanguages)
{
    using L = SystemLanguage;
    struct Case {
        const char* info;
        std::vector<L> afterEachCall; // current language after one, then two calls
        bool warned;
    };
    // The rule behind the rows: from the second entry the switch goes to the first, from anywhere
    // else to the second. With Russian, English the start in English is the second entry, so
    // Russian comes first and English after it. With fewer than two entries the call warns and
    // changes nothing.
    const Case cases[] = {
        {R"(["English", "Russian"])", {L::Russian, L::English}, false},
        {R"(["Russian", "English"])", {L::Russian, L::English}, false},
        // English is not offered: the switch goes to the second, then back to the first.
        {R"(["Russian", "German"])", {L::German, L::Russian}, false},
        {R"(["English"])", {L::English, L::English}, true},
        {R"([])", {L::English, L::English}, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.info);
        // A full restart per row gives a fresh engine and folder. The list is written after SetUp,
        // which puts the default files back, and before Start, which reads it.
        TearDown();
        SetUp();
        Write("Info", tc.info);
        LogCapture quiet;
        auto provider = Start();
        const std::size_t announcedAtStart = announced_.size();
        LogCapture capture;
        std::vector<L> seen;
        for (std::size_t i = 0; i < tc.afterEachCall.size(); ++i) {
            provider->ChangeLocalization();
            seen.push_back(provider->GetCurrentLanguage());
        }
        EXPECT_EQ(seen, tc.afterEachCall);
        EXPECT_EQ(capture.Contains(LogType::Warning, "LocalizationProvider ChangeLocalization needs two languages"), tc.warned);
        EXPECT_EQ(announced_.size() - announcedAtStart, tc.warned ? 0u : 2u);
    }
}

TEST_F(LanguageTest, MissingOrBrokenFilesAreLoggedAndTheTextsBeforeStay)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::vector<std::string> errors;
        const char* englishAfterChange; // Get("hello") after ChangeLanguage(Russian)
    };
    // A file is taken whole or not at all: in the third row hello is a valid text, yet the 5
    // beside it keeps Privet from being used. A file that does not parse logs two errors, one
    // naming the file and one from SetLanguage.
    const Case cases[] = {
        {"a missing language file", [&] { Delete("Russian"); },
         {"LocalizationProvider SetLanguage Localization not found for language = Russian"}, "Hello"},
        {"a language file that is a list", [&] { Write("Russian", R"(["Privet"])"); },
         {"Russian.json is not a JSON object of texts (it is not an object)"}, "Hello"},
        {"a language file with a number for a text", [&] { Write("Russian", R"({"hello": "Privet", "count": 5})"); },
         {"Russian.json is not a JSON object of texts (the value of \"count\" is not a text)"}, "Hello"},
        {"a language file that does not parse", [&] { Write("Russian", R"({"hello": )"); },
         {"Russian.json", "LocalizationProvider SetLanguage Localization not found for language = Russian"}, "Hello"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        TearDown();
        SetUp();
        tc.spoil();
        auto provider = Start();
        LogCapture capture;
        provider->ChangeLanguage(SystemLanguage::Russian);
        for (const std::string& error : tc.errors) EXPECT_TRUE(capture.Contains(LogType::Error, error)) << error;
        // The texts and the selection part ways here: lookups go on in English while the current
        // language is already Russian.
        EXPECT_EQ(provider->Get("hello"), tc.englishAfterChange);
        // The change itself goes on: selection, preference, announcement.
        EXPECT_EQ(provider->GetCurrentLanguage(), SystemLanguage::Russian);
        EXPECT_EQ(PlayerPrefs::GetInt("Language"), 30);
        EXPECT_EQ(announced_.back(), SystemLanguage::Russian);
    }
}

TEST_F(LanguageTest, WithoutTheListNoLanguageIsOfferedAndEveryTextShowsItsKey)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* error;
    };
    const Case cases[] = {
        {"no list", [&] { Delete("Info"); }, "Error : LocalizationProvider InitAvailableLanguages not found Info.json"},
        {"a list that is an object", [&] { Write("Info", R"({"English": 10})"); },
         "Info.json is not a JSON array of language names"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        TearDown();
        SetUp();
        tc.spoil();
        // Created before Start, because these errors are logged during Initialize. English.json is
        // there in both rows, but a language absent from the list is refused, so no table is
        // loaded and lookups return their keys.
        LogCapture capture;
        auto provider = Start();
        EXPECT_TRUE(capture.Contains(LogType::Error, tc.error));
        EXPECT_TRUE(capture.Contains(LogType::Error, "LocalizationProvider ChangeLanguage Localization not found for language = English"));
        EXPECT_TRUE(provider->GetAvailableLanguages().empty());
        EXPECT_EQ(provider->Get("hello"), "hello");
        EXPECT_TRUE(capture.Contains(LogType::Error, "LocalizationProvider key not found hello"));
        EXPECT_TRUE(announced_.empty());
    }
}

TEST_F(LanguageTest, MarkedLabelsFollowTheLanguageUntilRemovedDestroyedOrTheSceneUnloads)
{
    auto provider = std::make_shared<LocalizationProvider>();
    auto setter = std::make_shared<LocalizationSetter>(provider);
    // The setter listens before the provider makes its first announcement; in the next test it
    // starts afterwards. Both orders work because InitLocalizable fills the labels itself, in the
    // language then current.
    setter->Initialize();
    provider->Initialize();

    GreetingView* first = MakeGreeting("First");
    GreetingView* second = MakeGreeting("Second");
    setter->InitLocalizable(*first);
    setter->InitLocalizable(*second);
    EXPECT_EQ(first->Title->text, "Hello");
    EXPECT_EQ(first->Count->text, "You have {0} cards") << "marked labels show the text as stored";

    // A label destroyed without Remove is dropped at the next change; the others change.
    DestroyImmediate(first->Title->GetGameObject());
    {
        LogCapture capture;
        provider->ChangeLanguage(SystemLanguage::Russian);
        // One error for one dead label, and the walk goes on past it: the three live labels still
        // change. The entry is dropped at that moment, so the next change is quiet.
        EXPECT_EQ(capture.Count(LogType::Error), 1u);
        EXPECT_TRUE(capture.Contains(LogType::Error, "LocalizationSetter ApplyLocalization error localizedObject is null hello"));
    }
    EXPECT_EQ(first->Count->text, "U vas {0} kart");
    EXPECT_EQ(second->Title->text, "Privet");
    EXPECT_EQ(second->Count->text, "U vas {0} kart");
    {
        LogCapture capture;
        provider->ChangeLanguage(SystemLanguage::English);
        EXPECT_EQ(capture.Count(LogType::Error), 0u) << "the dead label was dropped";
    }
    EXPECT_EQ(second->Title->text, "Hello");

    // Remove forgets only the labels of that view; the argument error is kept for Remove.
    setter->Remove(*second);
    second->Title->text = "kept";
    provider->ChangeLanguage(SystemLanguage::Russian);
    EXPECT_EQ(second->Title->text, "kept");
    EXPECT_EQ(first->Count->text, "U vas {0} kart");

    // Any scene unload forgets every label; they keep their texts.
    Scene* other = SceneManager::CreateScene("Other");
    SceneManager::UnloadScene(other);
    Runtime::Run(1);
    provider->ChangeLanguage(SystemLanguage::English);
    EXPECT_EQ(first->Count->text, "U vas {0} kart");

    // After Dispose the setter no longer follows the language.
    setter->InitLocalizable(*second);
    EXPECT_EQ(second->Title->text, "Hello");
    setter->Dispose();
    provider->ChangeLanguage(SystemLanguage::Russian);
    EXPECT_EQ(second->Title->text, "Hello");

    // A pattern with arguments is kept for its label.
    EXPECT_EQ(setter->CreateLocalizationPattern(second->Count.Get(), "count", Args({std::int64_t{4}})), "U vas 4 kart");
}

TEST_F(LanguageTest, AnEmptyMarkedLabelStopsTheWalkAfterTheLabelsBeforeIt)
{
    auto provider = Start();
    auto setter = std::make_shared<LocalizationSetter>(provider);
    setter->Initialize();
    GreetingView* view = MakeGreeting("Half");
    DestroyImmediate(view->Count->GetGameObject());
    try {
        setter->InitLocalizable(*view);
        ADD_FAILURE() << "InitLocalizable did not fail";
    } catch (const ArgumentException& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "Localization attribute can be applied only to UI.Text and not null, localizable: "),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("GreetingView"), std::string::npos) << e.what();
    }
    // No rollback happens when the walk throws: Title was filled before Count was reached and goes
    // on following the language.
    EXPECT_EQ(view->Title->text, "Hello");
    provider->ChangeLanguage(SystemLanguage::Russian);
    EXPECT_EQ(view->Title->text, "Privet") << "the label before the bad one stays registered";
}

namespace {

class RepositoryTextsTest : public BrimTest::EngineTest {};

} // namespace

TEST_F(RepositoryTextsTest, EnglishHasTheLoadingTextAndTheTimeUnits)
{
    LogCapture capture;
    auto provider = std::make_shared<LocalizationProvider>();
    provider->Initialize();
    EXPECT_EQ(provider->GetAvailableLanguages(), std::vector<SystemLanguage>{SystemLanguage::English});
    EXPECT_EQ(provider->Get("Loading", std::nullopt), "Loading...");
    struct Case {
        TimeSpan span;
        const char* text;
    };
    // At most two units are written, starting with the largest that is not zero, and the one after
    // it is left out when zero: 3 days and 59 seconds give 3d. Units other than days bring their
    // own leading space, hence " 2h 5m". Zero and negative spans give an empty text.
    const Case cases[] = {
        {TimeSpan(1, 2, 3, 0), "1d 2h"},      {TimeSpan(0, 2, 5, 9), " 2h 5m"}, {TimeSpan(0, 0, 4, 7), " 4m 7s"},
        {TimeSpan(3, 0, 0, 59), "3d"},        {TimeSpan(0, 0, 0, 1), " 1s"},    {TimeSpan::Zero(), ""},
        {TimeSpan(0, 0, -5, 0), ""},
    };
    for (const auto& tc : cases) EXPECT_EQ(provider->GetTime(tc.span), tc.text);
    EXPECT_EQ(capture.Count(LogType::Error), 0u);
}

TEST(SystemLanguageTest, NamesAndNumbersReadBothWays)
{
    EXPECT_EQ(ToString(SystemLanguage::English), "English");
    EXPECT_EQ(ToString(SystemLanguage::ChineseTraditional), "ChineseTraditional");
    EXPECT_EQ(ToString(static_cast<SystemLanguage>(77)), "77");
    struct Case {
        const char* text;
        std::optional<SystemLanguage> language;
    };
    // Digits are read as the number of a language if one exists, so 0 gives Afrikaans and 43
    // nothing. Names are matched with their case and without trimming, which rules out english and
    // a leading space.
    const Case cases[] = {
        {"English", SystemLanguage::English}, {"10", SystemLanguage::English},   {"Unknown", SystemLanguage::Unknown},
        {"0", SystemLanguage::Afrikaans},     {"english", std::nullopt},          {"43", std::nullopt},
        {"-1", std::nullopt},                 {"", std::nullopt},                 {" Russian", std::nullopt},
    };
    for (const auto& tc : cases) EXPECT_EQ(ParseSystemLanguage(tc.text), tc.language) << tc.text;
}

namespace {

class LabelWalkTest : public UiCoreTest::UiCoreTest {};

} // namespace

TEST_F(LabelWalkTest, TheMarkedLabelsAreWalkedInOrder)
{
    PanelView* view = Instantiate(MakePanelTemplate(), canvas_->GetTransform());
    std::vector<std::string> keys;
    Pellik::ForEachLocalizedLabel(*view, [&](Text& label, const Pellik::LocalizationAttribute& attribute) {
        // The walk hands over the view's own label, not a copy, together with the key from its
        // mark.
        EXPECT_EQ(&label, view->Title.Get());
        keys.push_back(attribute.Value);
    });
    EXPECT_EQ(keys, std::vector<std::string>{"PanelTitle"});
}
