// Engine log: capture, formats, enable switch and filter, console lines, threads.
#include "engine/log/Debug.h"
#include "engine/log/Excerpt.h"
#include "engine/log/LogCapture.h"
#include "engine/types/Object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Engine {
namespace {

// Restores the global log switches whatever a test did to them.
class LogTest : public ::testing::Test {
protected:
    // GoogleTest runs this even after a fatal assertion has left the test early, so a disabled or
    // filtered log can't leak into the next test of the same process.
    void TearDown() override
    {
        Debug::SetEnabled(true);
        Debug::SetFilter(LogType::Log);
        Debug::SetContextFormatter({});
        Debug::SetConsoleEnabled(true);
    }
};

// An Object is only used as an address here; nothing calls into it.
const Object* FakeContext(int n) { return reinterpret_cast<const Object*>(static_cast<std::uintptr_t>(0x1000 + n * 16)); }

TEST_F(LogTest, CaptureSeesEveryKindWithContextAndThread)
{
    // The capture has to exist before the first log call, since it holds only what is written
    // during its lifetime.
    LogCapture capture;
    Debug::Log("plain");
    Debug::LogWarning("careful", FakeContext(1));
    Debug::LogError("broken");
    Debug::LogAssertion("asserted");
    // A true condition logs nothing, which is why the seven calls here leave six entries.
    Debug::Assert(true, "not logged");
    Debug::Assert(false, "failed check");
    Debug::LogException(std::runtime_error("boom"));

    auto entries = capture.Entries();
    // This is fatal on purpose: the indexing below reaches entries[5] and would run past the end
    // of a shorter list.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].type, LogType::Log);
    EXPECT_EQ(entries[0].message, "plain");
    EXPECT_EQ(entries[0].context, nullptr);
    EXPECT_EQ(entries[0].thread, std::this_thread::get_id());
    EXPECT_EQ(entries[1].type, LogType::Warning);
    EXPECT_EQ(entries[1].context, FakeContext(1));
    EXPECT_EQ(entries[2].type, LogType::Error);
    // LogAssertion and a failed Assert share one type, so together they count 2.
    EXPECT_EQ(capture.Count(LogType::Assert), 2u);
    EXPECT_TRUE(capture.Contains(LogType::Assert, "failed check"));
    EXPECT_FALSE(capture.ContainsAny("not logged"));
    EXPECT_EQ(entries[5].type, LogType::Exception);
    // The text is the name of the exception's type, a colon and then what().
    EXPECT_EQ(entries[5].message, "std::runtime_error: boom");

    capture.Clear();
    EXPECT_EQ(capture.Size(), 0u);
}

TEST_F(LogTest, ExceptionPointerOfAnyKind)
{
    LogCapture capture;
    try {
        throw std::out_of_range("index 7");
    } catch (...) {
        // current_exception returns a null pointer outside a handler, so the call has to be made
        // inside the catch block.
        Debug::LogException(std::current_exception());
    }
    try {
        // An int has no what() and isn't derived from std::exception, so the entry falls back to a
        // fixed text.
        throw 42;
    } catch (...) {
        Debug::LogException(std::current_exception());
    }
    EXPECT_TRUE(capture.Contains(LogType::Exception, "std::out_of_range: index 7"));
    EXPECT_TRUE(capture.Contains(LogType::Exception, "Unknown exception"));
}

TEST_F(LogTest, AnExceptionWithoutAMessageStillNamesItsType)
{
    EXPECT_EQ(Debug::Describe(std::out_of_range("index 7")), "std::out_of_range: index 7");
    // An empty what() would otherwise leave a bare "std::runtime_error: " with nothing behind the
    // colon.
    EXPECT_EQ(Debug::Describe(std::runtime_error("")), "std::runtime_error (no message)");
}

TEST_F(LogTest, FormatsArePositionalAndRunTimeFormatsFailSoftly)
{
    LogCapture capture;
    Debug::LogFormat("{0} and {1}", "salt", 3);
    // An argument may be used out of order and more than once: index 1 is 2.5 and index 0 is 'a',
    // giving "2.5-a-2.5".
    Debug::LogWarningFormat("{1}-{0}-{1}", 'a', 2.5);
    Debug::LogErrorFormat(FakeContext(2), "code {0}", 404);
    // fmt can check a literal format while compiling, but not a string built at run time. Wrapping
    // it in fmt::runtime puts the check off until the call.
    std::string runtimeFormat = "hp {0}/{1}";
    Debug::LogFormat(fmt::runtime(runtimeFormat), 7, 10);
    // Index 3 doesn't exist with a single argument. The failure must not escape to the caller as
    // an exception; it becomes an entry of type Error, although the call asked for a plain log,
    // and that entry quotes the format so it can be found.
    Debug::LogFormat(fmt::runtime(std::string("missing {3}")), 1);

    auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].message, "salt and 3");
    EXPECT_EQ(entries[1].type, LogType::Warning);
    EXPECT_EQ(entries[1].message, "2.5-a-2.5");
    EXPECT_EQ(entries[2].message, "code 404");
    EXPECT_EQ(entries[2].context, FakeContext(2));
    EXPECT_EQ(entries[3].message, "hp 7/10");
    EXPECT_EQ(entries[4].type, LogType::Error);
    EXPECT_NE(entries[4].message.find("missing {3}"), std::string::npos);
}

TEST_F(LogTest, ColourTagsStayInTheText)
{
    LogCapture capture;
    Debug::Log("<color=green>ready</color> <b>go</b>");
    EXPECT_EQ(capture.Entries().at(0).message, "<color=green>ready</color> <b>go</b>");
}

TEST_F(LogTest, DisabledLogEmitsNothingNotEvenErrors)
{
    LogCapture capture;
    // The switch outranks severity: errors and exceptions are dropped as well, whether formatted
    // or not.
    Debug::SetEnabled(false);
    EXPECT_FALSE(Debug::IsEnabled());
    Debug::Log("a");
    Debug::LogError("b");
    Debug::LogErrorFormat("{0}", 1);
    Debug::LogException(std::runtime_error("c"));
    EXPECT_EQ(capture.Size(), 0u);

    // Entries dropped while the log was off are not kept for later, so only "d" arrives.
    Debug::SetEnabled(true);
    Debug::LogError("d");
    EXPECT_EQ(capture.Size(), 1u);
}

TEST_F(LogTest, FilterKeepsTheMoreSevere)
{
    struct Case {
        LogType filter;
        std::map<LogType, bool> passes;
    };
    // A filter passes its own type and the more severe ones. Warning and Assert rank together:
    // both pass a Warning filter and both fail an Error filter. Exceptions pass each filter they
    // are tried with. Exception used as the filter is the odd case, since it holds nothing back:
    // plain logs, warnings and errors all still pass.
    const std::vector<Case> cases = {
        {LogType::Log, {{LogType::Log, true}, {LogType::Warning, true}, {LogType::Error, true}, {LogType::Exception, true}}},
        {LogType::Warning, {{LogType::Log, false}, {LogType::Warning, true}, {LogType::Assert, true}, {LogType::Error, true}, {LogType::Exception, true}}},
        {LogType::Error, {{LogType::Log, false}, {LogType::Warning, false}, {LogType::Assert, false}, {LogType::Error, true}, {LogType::Exception, true}}},
        {LogType::Exception, {{LogType::Log, true}, {LogType::Warning, true}, {LogType::Error, true}}},
    };
    for (const auto& c : cases) {
        Debug::SetFilter(c.filter);
        for (const auto& [type, expected] : c.passes) {
            // A fresh capture for each type keeps the size at 0 or 1, so comparing it with 1 gives
            // the same kind of answer as the table.
            LogCapture capture;
            Debug::Write(type, "x");
            EXPECT_EQ(capture.Size() == 1, expected)
                << "filter " << LogTypeName(c.filter) << ", entry " << LogTypeName(type);
            // The query has to agree with what Write did, or callers that ask first would skip
            // entries that would have been logged.
            EXPECT_EQ(Debug::IsLogTypeAllowed(type), expected);
        }
    }
}

TEST_F(LogTest, ConsoleLineNamesTypeAndContext)
{
    // The formatter may only compare the pointer. FakeContext(3) is the bare address 0x1030 with
    // no object behind it, so reading through it would be undefined behaviour.
    Debug::SetContextFormatter([](const Object* o) { return o == FakeContext(3) ? "Hero" : "other"; });

    ::testing::internal::CaptureStderr();
    // No LogCapture is used here, because by default one mutes the console and stderr would stay
    // empty.
    Debug::LogWarning("low ammo", FakeContext(3));
    Debug::Log("no context");
    std::string out = ::testing::internal::GetCapturedStderr();
    // The suffix in brackets appears only for an entry that has a context; a null context is left
    // out and not shown as "other".
    EXPECT_EQ(out, "[warning] low ammo (context: Hero)\n[log] no context\n");

    Debug::SetContextFormatter({});
    ::testing::internal::CaptureStderr();
    // With the formatter cleared, the context is dropped from the line even though the entry has
    // one.
    Debug::LogError("lost", FakeContext(3));
    out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "[error] lost\n");
}

TEST_F(LogTest, CaptureMutesTheConsoleAndRestoresIt)
{
    ::testing::internal::CaptureStderr();
    {
        // The inner scope ends the captures before the console is checked again, as it is their
        // destruction that switches it back on.
        LogCapture capture;
        EXPECT_FALSE(Debug::IsConsoleEnabled());
        Debug::LogError("hidden");
        // Passing false means this capture doesn't mute the console itself. It doesn't lift the
        // mute set by the first one either, so the next line stays off stderr but still reaches
        // this capture.
        LogCapture loud(false);
        Debug::Log("also hidden");
        EXPECT_EQ(loud.Size(), 1u);
    }
    EXPECT_TRUE(Debug::IsConsoleEnabled());
    Debug::Log("shown");
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "[log] shown\n");
}

// A sink that logs and unregisters itself from inside Write must not deadlock.
class ReentrantSink : public ILogSink {
public:
    void Write(const LogEntry& entry) override
    {
        // The Log call below comes back into this method while the sink is still registered. Its
        // text isn't "trigger", so the nested call returns here and the recursion ends one level
        // deep.
        if (entry.message != "trigger") return;
        Debug::Log("from sink");
        Debug::RemoveSink(self.lock());
    }
    // A shared_ptr to itself would keep the sink alive for good; the weak one is locked just for
    // the removal.
    std::weak_ptr<ILogSink> self;
};

TEST_F(LogTest, SinkMayLogAndRemoveItselfDuringDispatch)
{
    LogCapture capture;
    auto sink = std::make_shared<ReentrantSink>();
    // This can only be set once make_shared has returned, because no shared_ptr owns the sink
    // during its construction.
    sink->self = sink;
    Debug::AddSink(sink);
    Debug::Log("trigger");
    Debug::Log("trigger");
    // One "from sink": the second trigger no longer reaches the removed sink.
    EXPECT_EQ(capture.Size(), 3u);
    // The entries are "trigger", "from sink", "trigger", so the nested message sits between the
    // two.
    EXPECT_EQ(capture.Entries()[1].message, "from sink");
}

TEST_F(LogTest, ManyThreadsLoseNothingAndKeepPerThreadOrder)
{
    constexpr int threads = 8;
    constexpr int perThread = 1000;
    LogCapture capture;
    // Each worker gets its own copy of t, since the loop goes on changing the variable while the
    // threads run.
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < perThread; ++i) Debug::LogFormat("{0}:{1}", t, i);
        });
    // Joining first means all writes are done before the entries are read. It also keeps the
    // thread ids distinct: an id may be reused once its thread has been joined, and here no join
    // happens until all eight have been started.
    for (auto& w : workers) w.join();

    auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), static_cast<size_t>(threads * perThread));
    // The index expected next from each thread; the map starts a new thread at 0.
    std::map<std::thread::id, int> next;
    std::map<std::thread::id, std::string> owner;
    for (const auto& e : entries) {
        // A message such as "3:17" splits into worker "3" and index 17.
        auto colon = e.message.find(':');
        std::string who = e.message.substr(0, colon);
        int index = std::stoi(e.message.substr(colon + 1));
        // The first entry seen from a thread id ties it to a worker number. A later entry with
        // another number would mean that the wrong thread was recorded.
        if (!owner.count(e.thread)) owner[e.thread] = who;
        EXPECT_EQ(owner[e.thread], who);
        // The index must match exactly, so a lost, doubled or reordered entry shows up here.
        // Entries of different threads may interleave freely.
        EXPECT_EQ(index, next[e.thread]++);
    }
    EXPECT_EQ(next.size(), static_cast<size_t>(threads));
}

} // namespace

// ---------------------------------------------------------------- excerpts of outside values

TEST(ExcerptTest, ValuesAreCutToTheirFirstCharactersWithControlBytesEscaped)
{
    struct Case {
        std::string text;
        std::string excerpt;
    };
    // Backslashes are doubled so that real text can't be mistaken for an escape. The size suffix
    // appears only when something was cut: 80 characters have none, 81 do. Some literals are split
    // in two because a C++ hex escape takes as many hex digits as follow, and "\x07bell" would
    // swallow the "be". The string with a zero byte needs its length of 8 spelled out for the same
    // bytes to arrive.
    const Case cases[] = {
        {"", ""},
        {"plain words", "plain words"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"a\nb\r\tc", "a\\nb\\r\\tc"},
        {"back\\slash", "back\\\\slash"},
        {"\x1b[2J\x07" "bell\x7f", "\\x1b[2J\\x07bell\\x7f"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\xC2\x9B" "31m", "\\xc2\\x9b31m"},              // C1 control sequence introducer
        {"bad \xFF\xC3 end", "bad \\xff\\xc3 end"},           // no valid UTF-8 there
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},              // a lone surrogate
        {"\xC0\xAF", "\\xc0\\xaf"},                         // an over-long form
        {std::string(80, 'x'), std::string(80, 'x')},
        {std::string(81, 'x'), std::string(80, 'x') + "... (81 bytes)"},
        {std::string(1 << 20, 'y'), std::string(80, 'y') + "... (1048576 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.excerpt);
        EXPECT_EQ(Excerpt(c.text), c.excerpt);
    }
    // Characters, not bytes, are counted; an escape stays whole.
    std::string accents;
    for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
    std::string first80;
    for (int i = 0; i < 80; ++i) first80 += "\xC3\xA9";
    // Each accent takes two bytes, so the 100 characters are 200 bytes and the cut falls after
    // byte 160. The suffix gives the size of the whole input, not of the excerpt.
    EXPECT_EQ(Excerpt(accents), first80 + "... (200 bytes)");
    // The limit of 2 counts characters of the input: two control bytes are kept although they
    // print as eight characters.
    EXPECT_EQ(Excerpt(std::string(100, '\x01'), 2), "\\x01\\x01... (100 bytes)");
}

} // namespace Engine
