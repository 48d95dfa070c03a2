// The analytics facade and its two caches, in front of a stand-in dispatcher that records
// what it is handed.
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/threading/MainThread.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "modules/analytics/AnalyticsManager.h"
#include "tests/modules/analytics/AnalyticsFixture.h"

#include <atomic>
#include <set>
#include <thread>

using namespace AnalyticsTest;
using Corvel::CustomPlayerPrefs;
using Engine::LogCapture;
using Engine::LogType;
using Modules::Analytics::AnalyticsManager;
using Modules::General::IAnalyticsProcessor;
using Modules::General::Services;


namespace {

// An AnalyticsManager without a dispatcher keeps each call as an entry in one of two lists and as
// JSON text under that list's preference key. Once a dispatcher is registered, the next call of
// the same kind empties the list into it. The tests therefore look in three places: the facade's
// lists, the stored text, and the journal that the dispatcher writes.
class Facade : public Fixture {
protected:
    static std::string Stored(const char* key) { return CustomPlayerPrefs::GetString(key); }
    // A new run on the same data folder: the preferences are written and read back.
    void Restart()
    {
        Reset();
        // The old run has to end before the new one is initialized. The same dataDir_ goes into
        // the new configuration; with another folder the new run would find none of the stored
        // calls.
        Engine::Runtime::Shutdown();
        Engine::RuntimeConfig config;
        config.contentDir = BrimTest::ContentDir();
        config.persistentDataDir = dataDir_;
        config.seed = 1;
        Engine::Runtime::Initialize(config);
    }
};

// Both are plain C strings, so a comparison needs a std::string on one side to compare the text
// and not the pointers.
const char* const Events = AnalyticsManager::AnalyticsEventCache;
const char* const Properties = AnalyticsManager::AnalyticsPropertyCache;

} // namespace

// Each case makes one call with no dispatcher registered and compares the whole stored text. That
// pins the order of the fields and the difference between null and {}, which a later run depends
// on when it reads the text back.
TEST_F(Facade, CallsBeforeTheDispatcherAreStoredInTheirExactForm)
{
    using Types = std::optional<std::vector<AnalyticsServiceType>>;
    struct Case {
        const char* name;
        std::function<void(AnalyticsManager&)> call;
        const char* key;
        const char* stored; // nullptr: nothing stored
    };
    // A call for several types is stored as one entry per type, with the parameters repeated:
    // {First, Second} gives two objects in one list. An absent or empty array of types gives no
    // entry, and then the key is not written at all. A call without a type argument is different:
    // it is one entry whose type is null.
    const Case cases[] = {
        {"untyped", [](AnalyticsManager& m) { m.SendEvent("level_start", EventParameters{{"level_number", "3"}, {"session_id", ""}}); },
         Events, R"([{"type":null,"eventName":"level_start","parameters":{"level_number":"3","session_id":""}}])"},
        {"absent parameters", [](AnalyticsManager& m) { m.SendEvent("retention_1", std::nullopt); }, Events,
         R"([{"type":null,"eventName":"retention_1","parameters":null}])"},
        {"typed, empty parameters", [](AnalyticsManager& m) { m.SendEvent(FirstType(), "custom", EventParameters{}); }, Events,
         R"([{"type":"AnalyticsTest.FirstBackEnd","eventName":"custom","parameters":{}}])"},
        {"multi-typed", [](AnalyticsManager& m) { m.SendEvent(Types{{FirstType(), SecondType()}}, "x", EventParameters{{"a", "1"}}); },
         Events,
         R"([{"type":"AnalyticsTest.FirstBackEnd","eventName":"x","parameters":{"a":"1"}},)"
         R"({"type":"AnalyticsTest.SecondBackEnd","eventName":"x","parameters":{"a":"1"}}])"},
        {"multi-typed, absent array", [](AnalyticsManager& m) { m.SendEvent(Types{}, "x", std::nullopt); }, Events, nullptr},
        {"multi-typed, empty array", [](AnalyticsManager& m) { m.SendEvent(Types{std::vector<AnalyticsServiceType>{}}, "x", std::nullopt); },
         Events, nullptr},
        {"property", [](AnalyticsManager& m) { m.SetUserProperty("tier", "gold"); }, Properties,
         R"([{"type":null,"name":"tier","value":"gold"}])"},
        {"typed property", [](AnalyticsManager& m) { m.SetUserProperty(SecondType(), "tier", "gold"); }, Properties,
         R"([{"type":"AnalyticsTest.SecondBackEnd","name":"tier","value":"gold"}])"},
        {"multi-typed property, absent array", [](AnalyticsManager& m) { m.SetUserProperty(Types{}, "tier", "gold"); },
         Properties, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A facade takes up what an earlier one stored, so the wipe comes before it is built.
        // Otherwise the second case would find level_start in front of its own entry.
        CustomPlayerPrefs::DeleteAll();
        AnalyticsManager facade;
        c.call(facade);
        if (c.stored) EXPECT_EQ(Stored(c.key), c.stored);
        else EXPECT_FALSE(CustomPlayerPrefs::HasKey(c.key));
        // The other cache is left alone.
        EXPECT_FALSE(CustomPlayerPrefs::HasKey(std::string(c.key) == Events ? Properties : Events));
    }
}

TEST_F(Facade, TheFirstCallAfterRegistrationDeliversTheCacheInCallOrderThenItselfAndDeletesOnlyItsKey)
{
    // The four calls below fill both lists: one, two and three are events, tier is a property. The
    // dispatcher is registered after them, because calls made with it in place would not be
    // cached.
    auto facade = std::make_shared<AnalyticsManager>();
    facade->SendEvent("one", EventParameters{{"n", "1"}});
    facade->SendEvent(FirstType(), "two", std::nullopt);
    facade->SetUserProperty("tier", "gold");
    facade->SendEvent("three", EventParameters{});
    RegisterDispatcher();

    facade->SendEvent("live", EventParameters{{"n", "4"}});
    // A journal line is the target, then the name with its parameters. A call without a type goes
    // to all. Absent parameters show as null and empty ones as an empty pair of brackets, so the
    // replay has to keep the two apart.
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"all: one(n=1)", "AnalyticsTest.FirstBackEnd: two(null)",
                                                         "all: three()", "all: live(n=4)"}));
    EXPECT_TRUE(facade->CachedEvents().empty());
    EXPECT_FALSE(CustomPlayerPrefs::HasKey(Events));
    // A delete that stayed unsaved could be lost with the process, and the next run would then
    // load and send the same events again.
    EXPECT_FALSE(Engine::PlayerPrefs::HasUnsavedChanges()) << "the delete is flushed";
    // Replaying the events never touches the properties, and the reverse.
    EXPECT_EQ(facade->CachedUserProperties().size(), 1u);
    EXPECT_TRUE(CustomPlayerPrefs::HasKey(Properties));

    journal.Clear();
    // A call for one type also starts the replay of the whole property list: tier goes to all
    // first, then level to the third back-end alone.
    facade->SetUserProperty(ThirdType(), "level", "2");
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"all: property tier=gold", "AnalyticsTest.ThirdBackEnd: property level=2"}));
    EXPECT_FALSE(CustomPlayerPrefs::HasKey(Properties));

    journal.Clear();
    facade->SendEvent("after", std::nullopt);
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"all: after(null)"}) << "nothing replayed twice";
}

TEST_F(Facade, ACacheOfAnEarlierRunIsReplayedWithItsTextsIntact)
{
    // The quotes, the line break, the tab and the backslash need escaping in JSON, and the rest
    // covers UTF-8 characters of two, three and four bytes. The event name, a parameter key and
    // the property name carry such characters too, since they are stored as JSON strings as well.
    const std::string tricky = "say \"hi\"\nnext line\ttab \\ back; Привет, 日本, 🎮";
    {
        // This facade is gone before the restart, so the next one can know the calls only from the
        // preferences.
        AnalyticsManager facade;
        facade.SendEvent("quoted \"name\"", EventParameters{{"text", tricky}, {"k\"ey", "v"}});
        facade.SendEvent(SecondType(), "typed", EventParameters{{"text", tricky}});
        facade.SetUserProperty("p\n", tricky);
    }
    Restart();
    auto facade = std::make_shared<AnalyticsManager>();
    // Two and not three: the property waits in the other list.
    ASSERT_EQ(facade->CachedEvents().size(), 2u);
    RegisterDispatcher();
    // Each call replays its own list only. This one brings the two old events and then itself, the
    // next one the old property and then q, which makes the five lines below.
    facade->SendEvent("now", std::nullopt);
    facade->SetUserProperty("q", "1");
    EXPECT_EQ(journal.Lines(),
              (std::vector<std::string>{"all: quoted \"name\"(text=" + tricky + ", k\"ey=v)",
                                        "AnalyticsTest.SecondBackEnd: typed(text=" + tricky + ")", "all: now(null)",
                                        "all: property p\n=" + tricky, "all: property q=1"}));
}

TEST_F(Facade, TextThatIsNotUtf8IsStoredWithReplacementsInsteadOfFailingTheCall)
{
    AnalyticsManager facade;
    // The byte FF never occurs in UTF-8. The literal is split after it because a hex escape takes
    // in all hex digits that follow, and b is one.
    facade.SendEvent("bad", EventParameters{{"text", std::string("a\xff" "b")}});
    // EF BF BD is U+FFFD, the replacement character. The one bad byte becomes one such character
    // and the letters around it stay.
    EXPECT_EQ(Stored(Events), "[{\"type\":null,\"eventName\":\"bad\",\"parameters\":{\"text\":\"a\xEF\xBF\xBD" "b\"}}]");
}

// A dispatcher that throws during a replay: what it took is gone from the cache and from the
// stored text, the rest (and the call that started the replay) waits for the next call.
TEST_F(Facade, AThrowDuringAReplayKeepsOnlyWhatWasNotDelivered)
{
    auto facade = std::make_shared<AnalyticsManager>();
    facade->SendEvent("e1", std::nullopt);
    facade->SendEvent("e2", std::nullopt);
    facade->SendEvent("e3", std::nullopt);
    auto dispatcher = RegisterDispatcher();
    // The dispatcher throws the first time it is handed e2 and takes it on the second try.
    dispatcher->throwOnceOn = "e2";

    // The exception reaches the caller, yet the call is not lost: e1 has left the list, and live
    // has joined it behind e2 and e3.
    EXPECT_THROW(facade->SendEvent("live", std::nullopt), std::runtime_error);
    EXPECT_EQ(journal.Lines(), std::vector<std::string>{"all: e1(null)"});
    // The stored text has to shrink along with the list. If e1 were still in it, a run that
    // started now would deliver e1 a second time.
    EXPECT_EQ(Stored(Events), R"([{"type":null,"eventName":"e2","parameters":null},)"
                              R"({"type":null,"eventName":"e3","parameters":null},)"
                              R"({"type":null,"eventName":"live","parameters":null}])");

    // The replay resumes at e2 and keeps the old order, with next at the end. The journal was not
    // cleared, so the single e1 line shows that it was not sent again.
    facade->SendEvent("next", std::nullopt);
    EXPECT_EQ(journal.Lines(), (std::vector<std::string>{"all: e1(null)", "all: e2(null)", "all: e3(null)",
                                                         "all: live(null)", "all: next(null)"}));
    EXPECT_FALSE(CustomPlayerPrefs::HasKey(Events));
}

TEST_F(Facade, AStoredCacheThatCannotBeReadIsKeptAsideAndTheCacheStartsEmpty)
{
    struct Case {
        const char* key;
        const char* text;
    };
    // Each text breaks a different rule of the format, and one break refuses the whole list. In
    // the text that is cut short the first entry is complete, but it is not taken over either.
    const Case cases[] = {
        {Events, "not json at all"},
        {Events, R"({"type":null,"eventName":"x"})"},             // an object, not a list
        {Events, R"([{"type":null,"parameters":null}])"},         // no event name
        {Events, R"([{"type":null,"eventName":"x","parameters":{"n":3}}])"}, // a number as a value
        {Events, R"([{"type":7,"eventName":"x"}])"},
        {Properties, R"([{"type":null,"name":"p","value":"v"},)"}, // cut short
        {Properties, R"([{"type":null,"value":"v"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CustomPlayerPrefs::DeleteAll();
        CustomPlayerPrefs::SetString(c.key, c.text);
        // The capture starts before the facade is built, so that a warning given while the cache
        // is loaded is not missed.
        LogCapture capture;
        auto facade = std::make_shared<AnalyticsManager>();
        EXPECT_TRUE(facade->CachedEvents().empty());
        EXPECT_TRUE(facade->CachedUserProperties().empty());
        EXPECT_TRUE(capture.Contains(LogType::Warning, "'" + std::string(c.key) + "'"));
        // The refused text moves to the key with .unreadable added. Left under its own key, it
        // would be overwritten by the next call that is cached there.
        EXPECT_EQ(Stored((std::string(c.key) + ".unreadable").c_str()), c.text);
        EXPECT_FALSE(CustomPlayerPrefs::HasKey(c.key));
        // The facade works on from its empty cache.
        facade->SendEvent("fresh", std::nullopt);
        EXPECT_EQ(Stored(Events), R"([{"type":null,"eventName":"fresh","parameters":null}])");
    }
    // A missing type and missing parameters read as none; comments are skipped.
    CustomPlayerPrefs::DeleteAll();
    // Leaving a field out is accepted, while a value of the wrong kind, such as the 7 for a type
    // above, refuses the list.
    CustomPlayerPrefs::SetString(Events, "[ /* old */ {\"eventName\":\"x\"}]");
    AnalyticsManager lenient;
    ASSERT_EQ(lenient.CachedEvents().size(), 1u);
    EXPECT_TRUE(lenient.CachedEvents()[0].type.IsNone());
    EXPECT_FALSE(lenient.CachedEvents()[0].parameters);
}

// Senders on a worker and on the main thread at once: the worker's calls are taken over to
// the main thread, and every event arrives exactly once.
TEST_F(Facade, SendsFromAWorkerAndTheMainThreadEachArriveOnce)
{
    auto facade = RegisterFacade();
    RegisterDispatcher();
    // The dispatcher is already registered here, so this event is delivered too. It is the one
    // line beyond the 2 * 200 of the loops, which makes 401.
    facade->SendEvent("cached-before", std::nullopt);
    constexpr int PerThread = 200;
    std::atomic<bool> go{false};
    // The worker spins until go is set, so that its loop overlaps with the one on the main thread
    // and does not finish before it.
    std::thread worker([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < PerThread; ++i) facade->SendEvent("w" + std::to_string(i), std::nullopt);
    });
    go = true;
    for (int i = 0; i < PerThread; ++i) {
        facade->SendEvent("m" + std::to_string(i), std::nullopt);
        // Pumping at every twentieth event mixes the worker's calls in between the main thread's
        // own, instead of leaving them all for the end.
        if (i % 20 == 0) Engine::MainThread::Pump();
    }
    // The join comes first, so that the worker has handed over all its calls. The step then runs
    // those that came in after the last pump, at i = 180.
    worker.join();
    Engine::Runtime::Step();
    const auto lines = journal.Lines();
    // A multiset keeps duplicates, so a count of 1 rules out both a lost event and a doubled one.
    std::multiset<std::string> seen(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 2u * PerThread + 1);
    for (int i = 0; i < PerThread; ++i) {
        EXPECT_EQ(seen.count("all: w" + std::to_string(i) + "(null)"), 1u);
        EXPECT_EQ(seen.count("all: m" + std::to_string(i) + "(null)"), 1u);
    }
    // The worker's own calls keep their order.
    int last = -1;
    for (const auto& line : lines)
        if (line.rfind("all: w", 0) == 0) {
            // The prefix has six characters and stoi stops at the bracket: "all: w12(null)" gives
            // 12. As last begins at -1, the first number has to be 0.
            const int n = std::stoi(line.substr(6));
            EXPECT_EQ(n, last + 1);
            last = n;
        }
}
