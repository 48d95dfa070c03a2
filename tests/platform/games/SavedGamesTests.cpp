// The saved-games store: its start (signing in first when needed), the table's getters
// and their conversions, the whole-table save and load through the two registered
// answers, failed and missing answers.
#include "framework/common/SerializedValues.h"
#include "platform/games/SavedGamesGpgs.h"
#include "tests/platform/games/GamesFixture.h"

#include <limits>

using namespace ZunKit;
using Engine::DateTime;
using Engine::DateTimeKind;
using Engine::LogType;
using Engine::Sdk::JavaValue;

namespace {

// Runs the saved-games store against a simulated native side: a test scripts the answers, calls
// the store, then checks the recorded native calls and the store's events. Setters and deletes
// change the table at once, while the answers to saves and loads take effect on a later frame, so
// NextFrame stands between a request and its result. Both store signals write into one list, which
// therefore shows the order of loads and saves. Tests that need a signed-in player call Start
// first, because a store that is not signed in still changes its table but sends nothing.
class SavedGamesTest : public GamesSupport::GamesTest {
protected:
    void SetUp() override
    {
        GamesSupport::GamesTest::SetUp();
        store = std::static_pointer_cast<SavedGamesGpgs>(GpgsManager::SavedGamesGpgs());
        loadToken = store->OnProgressLoad().Connect([this](bool ok) { events.push_back(ok ? "load=true" : "load=false"); });
        saveToken = store->OnProgressSaved().Connect([this](bool ok) { events.push_back(ok ? "saved=true" : "saved=false"); });
    }
    // The player is signed in and the store started.
    void Start()
    {
        // This answer has to be in place before Initialize, which asks for it and would otherwise
        // begin a sign-in instead of finishing the start.
        sim->SetAnswer("ZuLocalUserGPGSIsAuthenticated", true);
        store->Initialize();
        // A failed ASSERT leaves this helper, not the calling test, which would go on with a store
        // that is not started.
        ASSERT_TRUE(store->IsAuthenticated());
        // Drops the start's own calls and the permission queries made by IsAuthenticated, so tests
        // can compare the whole call list with what they did themselves.
        sim->ClearCalls();
    }
    // The native side answers the next load with `text`.
    void Load(const std::string& text)
    {
        // The answer stays scripted after this load. A reload that the store starts by itself
        // later gets the same text again, which the failed-save test relies on.
        sim->SetAnswer("ZuSavedGamesGPGSLoadGameProgress", text);
        store->LoadGameProgress();
        NextFrame();
    }
    // Method names in call order, so comparing the whole vector also catches an extra, missing or
    // misplaced call.
    std::vector<std::string> Methods() const
    {
        std::vector<std::string> out;
        for (const auto& call : sim->Calls()) out.push_back(call.method);
        return out;
    }

    std::shared_ptr<SavedGamesGpgs> store;
    std::vector<std::string> events;
    Engine::SignalToken loadToken, saveToken;
};

} // namespace

// ---------------------------------------------------------------- start

TEST_F(SavedGamesTest, ASignedInPlayerStartsTheStoreOnce)
{
    Engine::LogCapture log;
    sim->SetAnswer("ZuLocalUserGPGSIsAuthenticated", true);
    store->Initialize();
    // The second start must add nothing: the list below holds each of the three calls once.
    store->Initialize();
    EXPECT_TRUE(log.Contains(LogType::Log, "SavedGamesGpgs initialized."));
    EXPECT_EQ(Methods(), (std::vector<std::string>{"ZuSavedGamesGPGSInit", "ZuLocalUserGPGSIsAuthenticated", "ZuSavedGamesGPGSSetCallbacks"}));
    EXPECT_EQ(sim->Calls().at(0).className, "com.zunkit.ZuSocialGPGS.ZuSavedGamesGPGS");
    // Both permissions are needed to talk to the saved game.
    EXPECT_TRUE(store->IsAuthenticated());
    // Refuses one permission and leaves the answer for the other as it was; a single refusal is
    // enough to make IsAuthenticated false.
    sim->SetAnswerFor("ZuSocialGPGSHasPermission", "2", false);
    EXPECT_FALSE(store->IsAuthenticated());
}

TEST_F(SavedGamesTest, AStoreStartedBeforeSignInSignsInAndStartsAgain)
{
    Engine::LogCapture log;
    store->Initialize();
    EXPECT_TRUE(log.Contains(LogType::Log, "Try authenticate for initialize SavedGamesGpgs"));
    EXPECT_FALSE(store->IsAuthenticated());
    // One frame carries the whole chain: the sign-in answer, the profile read and the second
    // start.
    NextFrame();
    // Init and the sign-in query appear twice because the start runs again from its beginning
    // after the sign-in. The callbacks are registered in the second pass alone.
    EXPECT_EQ(Methods(), (std::vector<std::string>{"ZuSavedGamesGPGSInit", "ZuLocalUserGPGSIsAuthenticated", "ZuLocalUserGPGSAuthenticate",
                                                   "ZuLocalUserGPGSGetCurrentPlayerJSON", "ZuSavedGamesGPGSInit",
                                                   "ZuLocalUserGPGSIsAuthenticated", "ZuSavedGamesGPGSSetCallbacks"}));
    EXPECT_TRUE(store->IsAuthenticated());
}

TEST_F(SavedGamesTest, AFailedSignInLeavesTheStoreStopped)
{
    sim->SetAnswer("ZuLocalUserGPGSAuthenticate", false);
    store->Initialize();
    NextFrame();
    // Forty seconds outlast the 30-second answer limit, so a delayed retry or timeout would have
    // shown itself by now.
    Engine::Runtime::Step(40);
    EXPECT_TRUE(sim->CallsTo("ZuSavedGamesGPGSSetCallbacks").empty());
    EXPECT_EQ(sim->CallsTo("ZuSavedGamesGPGSInit").size(), 1u);
    EXPECT_FALSE(store->IsAuthenticated());
}

// ---------------------------------------------------------------- the table

TEST_F(SavedGamesTest, GettersConvertWhatIsStored)
{
    // The store is not started here: the table and its getters work without a sign-in.
    store->SetInt("two", 2);
    store->SetDouble("half", 2.5);
    store->SetDouble("threeHalves", 3.5);
    store->SetFloat("f", 0.25f);
    store->SetBool("yes", true);
    store->SetString("text", "12");
    const DateTime when(2024, 3, 1, 10, 20, 30, DateTimeKind::Utc);
    store->SetDateTime("when", when);

    EXPECT_TRUE(store->GetBool("two", false));
    // Asking with both defaults proves that the default comes back; a converted "12" would give
    // the same result twice.
    EXPECT_FALSE(store->GetBool("text", false)) << "a text is not converted";
    EXPECT_TRUE(store->GetBool("text", true));
    EXPECT_EQ(store->GetInt("two", 0), 2);
    // Two halves are needed to pin the rounding: 2.5 gives 2 and 3.5 gives 4, whereas cutting off
    // would give 3 for the second and rounding up would give 3 for the first.
    EXPECT_EQ(store->GetInt("half", 0), 2) << "halves to the even one";
    EXPECT_EQ(store->GetInt("threeHalves", 0), 4);
    EXPECT_EQ(store->GetInt("yes", 0), 1);
    // The text "12" is not parsed as a number, so the default 7 comes back.
    EXPECT_EQ(store->GetInt("text", 7), 7);
    EXPECT_EQ(store->GetInt("missing", 9), 9);
    EXPECT_FLOAT_EQ(store->GetFloat("two", 0), 2.0f);
    EXPECT_DOUBLE_EQ(store->GetDouble("f", 0), 0.25);
    EXPECT_DOUBLE_EQ(store->GetDouble("yes", 0), 1.0);
    EXPECT_EQ(store->GetString("two", ""), "2");
    EXPECT_EQ(store->GetString("half", ""), "2.5");
    EXPECT_EQ(store->GetString("yes", ""), "True");
    EXPECT_EQ(store->GetString("text", ""), "12");
    EXPECT_EQ(store->GetString("missing", "none"), "none");
    EXPECT_EQ(store->GetDateTime("when", DateTime()), when);
    // A text that is no date gives the default, unlike a stored number, which raises in the next
    // test.
    EXPECT_EQ(store->GetDateTime("text", when), when);
    EXPECT_TRUE(store->HasKey("when"));
    EXPECT_FALSE(store->HasKey("missing"));
}

TEST_F(SavedGamesTest, ConversionsThatCannotBeMadeRaise)
{
    Start();
    // Loaded before the setters run, because a load replaces the whole table. 3000000000 is above
    // the 32-bit limit of 2147483647 but fits the 64-bit integer that a loaded number is kept as.
    Load(R"({"big": 3000000000})");
    store->SetDateTime("when", DateTime(2024, 3, 1));
    store->SetInt("n", 3);
    // 1e40 fits a double but is beyond the largest float, about 3.4e38, so both GetFloat and
    // GetInt must raise.
    store->SetDouble("huge", 1e40);
    store->SetDouble("nan", std::numeric_limits<double>::quiet_NaN());

    // Stored kinds with no conversion between them raise even though a default was passed; the
    // default does not hide the mismatch.
    EXPECT_THROW(store->GetInt("when", 0), Corvel::InvalidCastException);
    EXPECT_THROW(store->GetBool("when", false), Corvel::InvalidCastException);
    EXPECT_THROW(store->GetDouble("when", 0), Corvel::InvalidCastException);
    EXPECT_THROW(store->GetDateTime("n", DateTime()), Corvel::InvalidCastException);
    EXPECT_THROW(store->GetInt("big", 0), std::overflow_error);
    EXPECT_THROW(store->GetInt("huge", 0), std::overflow_error);
    EXPECT_THROW(store->GetInt("nan", 0), std::overflow_error);
    EXPECT_THROW(store->GetFloat("huge", 0), std::overflow_error);
    EXPECT_DOUBLE_EQ(store->GetDouble("big", 0), 3e9);
}

TEST_F(SavedGamesTest, SettersChangeTheTableBeforeSignInButNothingIsSent)
{
    // The third argument asks for a save along with the change. Without a sign-in the change is
    // kept and the save is not sent.
    store->SetInt("level", 5, true);
    EXPECT_EQ(store->GetInt("level", 0), 5);
    store->Save();
    store->LoadGameProgress();
    store->DeleteGameProgress();
    store->DeleteKey("level");
    EXPECT_FALSE(store->HasKey("level"));
    NextFrame();
    EXPECT_TRUE(sim->CallsTo("ZuSavedGamesGPGSSaveGameProgress").empty());
    EXPECT_TRUE(sim->CallsTo("ZuSavedGamesGPGSLoadGameProgress").empty());
    EXPECT_TRUE(sim->CallsTo("ZuSavedGamesGPGSDeleteGameProgress").empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(SavedGamesTest, DeletingSavesOnlyWhenSomethingWentAway)
{
    Start();
    store->DeleteKey("missing");
    store->DeleteAll();
    // Deletes that find nothing do not even query the permissions.
    EXPECT_TRUE(sim->Calls().empty());
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    // Removing "a" saves {"b":2}, the first DeleteAll saves {}, and the second finds an empty
    // table. That makes two saves, since the plain setters send none.
    store->DeleteKey("a");
    store->DeleteAll();
    store->DeleteAll();
    const auto saves = sim->CallsTo("ZuSavedGamesGPGSSaveGameProgress");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_EQ(saves[0].args.at(0), JavaValue(std::string(R"({"b":2})")));
    EXPECT_EQ(saves[1].args.at(0), JavaValue(std::string("{}")));
}

// ---------------------------------------------------------------- save and load

TEST_F(SavedGamesTest, AValueSavedAndLoadedReadsTheSame)
{
    Start();
    Engine::LogCapture log;
    const DateTime when(2024, 3, 1, 10, 20, 30, DateTimeKind::Utc);
    store->SetBool("flag", true);
    // The save must write this float as 0.1; widened to a double first, it would come out with a
    // tail of extra digits.
    store->SetFloat("ratio", 0.1f);
    store->SetString("name", "Ada \"the\" first");
    store->SetDateTime("when", when);
    // This one save carries the values set before it too. The JSON lists the keys by name, not in
    // the order they were set.
    store->SetInt("level", 5, true);
    const std::string json = R"({"flag":true,"level":5,"name":"Ada \"the\" first","ratio":0.1,"when":"2024-03-01T10:20:30Z"})";
    EXPECT_EQ(sim->CallsTo("ZuSavedGamesGPGSSaveGameProgress").at(0).args.at(0), JavaValue(json));
    EXPECT_TRUE(log.Contains(LogType::Log, "Save GameProgress " + json));
    NextFrame();
    EXPECT_EQ(events, std::vector<std::string>{"saved=true"});
    EXPECT_TRUE(log.Contains(LogType::Log, "Gpgs: game progress saved True"));

    // A change that is not saved: the load below must overwrite the 6 with the saved 5. No load
    // answer is scripted, so the simulator returns what was saved.
    store->SetInt("level", 6);
    store->LoadGameProgress();
    EXPECT_TRUE(log.Contains(LogType::Log, "Load GameProgress"));
    NextFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"saved=true", "load=true"}));
    EXPECT_TRUE(store->IsLoaded());
    // The value was set as an int and comes back as a 64-bit integer, so GetInt has to convert it.
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(store->GameProgress().at("level"))) << "a JSON number";
    EXPECT_EQ(store->GetInt("level", 0), 5);
    EXPECT_TRUE(store->GetBool("flag", false));
    EXPECT_FLOAT_EQ(store->GetFloat("ratio", 0), 0.1f);
    EXPECT_EQ(store->GetString("name", ""), "Ada \"the\" first");
    EXPECT_EQ(store->GetDateTime("when", DateTime()), when);
}

TEST_F(SavedGamesTest, ALoadAnswerReplacesTheTable)
{
    Start();
    struct Case {
        const char* answer;
        bool loaded;
        bool logged;
    };
    bool loadedDuringEvent = true;
    store->OnProgressLoad().Connect([&](bool) { loadedDuringEvent = store->IsLoaded(); });
    // An object loads, even an empty one. Empty text and null fail without an error line; broken
    // JSON, a list or a bare text fail with one.
    for (const Case& c : {Case{"{}", true, false}, Case{R"({"k": [1, 2], "n": null})", true, false}, Case{"", false, false},
                          Case{"null", false, false}, Case{"{\"k\": ", false, true}, Case{"[1, 2]", false, true},
                          Case{"\"text\"", false, true}}) {
        Engine::LogCapture log;
        events.clear();
        // A key that each answer must remove, including the failing ones: a bad answer empties the
        // table, while no answer at all leaves it alone.
        store->SetInt("before", 1);
        // Set back to true so that the listener has to clear it in each round. From the second
        // round on, the flag may still be true from the load before, so a new load must reset it
        // before the event.
        loadedDuringEvent = true;
        Load(c.answer);
        EXPECT_EQ(events, std::vector<std::string>{c.loaded ? "load=true" : "load=false"}) << c.answer;
        EXPECT_FALSE(loadedDuringEvent) << "the event comes before the flag";
        EXPECT_EQ(store->IsLoaded(), c.loaded) << c.answer;
        EXPECT_FALSE(store->HasKey("before")) << c.answer;
        EXPECT_EQ(log.Contains(LogType::Error, "ZuSavedGamesGPGSLoadGameProgress"), c.logged) << c.answer;
        EXPECT_TRUE(log.Contains(LogType::Log, std::string("Gpgs: json game progress loaded ") + c.answer));
    }
    // Values that are neither numbers nor texts stay what they are and give the default.
    Load(R"({"k": [1, 2], "n": null})");
    EXPECT_EQ(store->GetString("k", "d"), "d");
    EXPECT_EQ(store->GetInt("n", 3), 3);
    EXPECT_TRUE(store->HasKey("n"));
}

TEST_F(SavedGamesTest, AFailedSaveLoadsAgainBeforeItIsReported)
{
    Start();
    Load(R"({"level": 3})");
    sim->SetAnswer("ZuSavedGamesGPGSSaveGameProgress", false);
    std::size_t loadsAtEvent = 0;
    bool loadedAtEvent = true;
    // Looks at the store from inside the event: the count of 2 is the first load plus the reload
    // already sent, and that reload has cleared the loaded flag.
    store->OnProgressSaved().Connect([&](bool) {
        loadsAtEvent = sim->CallsTo("ZuSavedGamesGPGSLoadGameProgress").size();
        loadedAtEvent = store->IsLoaded();
    });
    store->SetInt("level", 4, true);
    // This frame brings the failed save and sends the reload; the next one brings the reload's
    // answer, which replaces the unsaved 4 with 3.
    NextFrame();
    EXPECT_EQ(loadsAtEvent, 2u);
    EXPECT_FALSE(loadedAtEvent);
    NextFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"load=true", "saved=false", "load=true"}));
    EXPECT_EQ(store->GetInt("level", 0), 3) << "the stored state again";
}

TEST_F(SavedGamesTest, ASaveNeverAnsweredFailsAfter30SecondsAndItsLateAnswerIsDropped)
{
    Start();
    Hang();
    store->SetInt("level", 4, true);
    // 29.5 seconds and then one more put the checks on either side of the 30-second limit.
    Engine::Runtime::Step(29.5);
    EXPECT_TRUE(events.empty());
    Engine::Runtime::Step(1);
    EXPECT_EQ(events, std::vector<std::string>{"saved=false"});
    EXPECT_EQ(sim->CallsTo("ZuSavedGamesGPGSLoadGameProgress").size(), 1u) << "a failed save loads again";
    EXPECT_EQ(store->GetInt("level", 0), 4) << "nothing came: the table stays";

    // The reload sent by the failed save hangs too and has its own 30 seconds, so it needs this
    // further wait to fail.
    Engine::Runtime::Step(31);
    EXPECT_EQ(events, (std::vector<std::string>{"saved=false", "load=false"}));
    EXPECT_EQ(store->GetInt("level", 0), 4);

    AnswerLate(Engine::Sdk::GamesServicesSim::SavedSlot, true);
    // If this late answer were taken, "{}" would empty the table; the level staying 4 shows that
    // it was dropped.
    AnswerLate(Engine::Sdk::GamesServicesSim::LoadedSlot, std::string("{}"));
    NextFrame();
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(store->GetInt("level", 0), 4);
}

TEST_F(SavedGamesTest, AnAnswerTheNativeSideSendsUnaskedIsTaken)
{
    Start();
    // No load was requested and none has timed out, so this answer is not treated as late, unlike
    // those in the test above.
    AnswerLate(Engine::Sdk::GamesServicesSim::LoadedSlot, std::string(R"({"level": 8})"));
    NextFrame();
    EXPECT_EQ(events, std::vector<std::string>{"load=true"});
    EXPECT_EQ(store->GetInt("level", 0), 8);
}

TEST_F(SavedGamesTest, DeletingTheSavedGameAsksTheNativeSide)
{
    Start();
    Engine::LogCapture log;
    store->DeleteGameProgress();
    EXPECT_TRUE(log.Contains(LogType::Log, "Delete GameProgress"));
    // The two permission queries come from the sign-in check before the delete. No save or load
    // goes along with it.
    EXPECT_EQ(Methods(), (std::vector<std::string>{"ZuSocialGPGSHasPermission", "ZuSocialGPGSHasPermission",
                                                   "ZuSavedGamesGPGSDeleteGameProgress"}));
}
