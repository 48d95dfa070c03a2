// Stream operators and factories: values, ends, and the release of their sources.
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Writes "<value> " per value, "c" on completion and "e:<message>" on error.
struct Recorder {
    // Streams attached to the same recorder append to this one string, so it also shows their
    // relative order.
    std::string log;

    // The handlers capture this, so the recorder must outlive the deliveries of the stream it is
    // attached to.
    DisposablePtr Attach(const ObservablePtr<int>& stream)
    {
        return stream->Subscribe([this](int v) { log += std::to_string(v) + " "; }, [this](std::exception_ptr e) { Error(e); },
                                 [this] { log += "c"; });
    }
    void Error(std::exception_ptr e)
    {
        // An exception_ptr cannot be read directly; rethrowing it is the way to reach the message.
        // Only types derived from std::exception are turned into text here.
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            log += std::string("e:") + ex.what();
        }
    }
};

// Marks the end inside an input list, so no case can send -1 as an ordinary value.
constexpr int kComplete = -1;

struct OperatorCase {
    const char* name;
    // Wraps the source in the operators under test. Both ends carry int so that one table fits
    // all; a case that changes the type has to map back to int.
    std::function<ObservablePtr<int>(ObservablePtr<int>)> build;
    std::vector<int> input; // kComplete completes the source
    const char* expected;
    bool sourceReleased; // the operator let go of the source by the end
};

class Operators : public ::testing::TestWithParam<OperatorCase> {};

// Input goes on after a stream has ended, which checks that nothing more is recorded: Take(2) is
// fed 1, 2, 3 and must log "1 2 c".
TEST_P(Operators, Table)
{
    const auto& c = GetParam();
    auto source = std::make_shared<Subject<int>>();
    Recorder recorder;
    // The returned subscription is dropped on purpose. That does not unsubscribe, so a released
    // source at the end means that the operator itself let go.
    recorder.Attach(c.build(source));
    for (int v : c.input) {
        if (v == kComplete)
            source->OnCompleted();
        else
            source->OnNext(v);
    }
    EXPECT_EQ(recorder.log, c.expected);
    // A subject that still has an observer is still held by the operator chain, as in the cases
    // that neither complete nor fail.
    EXPECT_EQ(!source->HasObservers(), c.sourceReleased);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Operators,
    ::testing::Values(
        OperatorCase{"Where", [](auto s) { return s->Where([](int v) { return v % 2 == 0; }); }, {1, 2, 3, 4}, "2 4 ",
                     false},
        OperatorCase{"Select", [](auto s) { return s->Select([](int v) { return v * 10; }); }, {1, 2, kComplete},
                     "10 20 c", true},
        OperatorCase{"SelectChangesTheType",
                     [](auto s) {
                         // The value 3 becomes "xxx" and then its length, 3 again, so the int
                         // table can test a change of type.
                         return s->Select([](int v) { return std::string(static_cast<std::size_t>(v), 'x'); })
                             ->Select([](const std::string& t) { return static_cast<int>(t.size()); });
                     },
                     {3}, "3 ", false},
        OperatorCase{"Skip", [](auto s) { return s->Skip(2); }, {1, 2, 3, 4}, "3 4 ", false},
        OperatorCase{"TakeCompletesAndLetsGo", [](auto s) { return s->Take(2); }, {1, 2, 3}, "1 2 c", true},
        OperatorCase{"TakeZeroCompletesAtOnce", [](auto s) { return s->Take(0); }, {1}, "c", true},
        OperatorCase{"First", [](auto s) { return s->First(); }, {7, 8}, "7 c", true},
        OperatorCase{"FirstOfAnEmptySequenceFails", [](auto s) { return s->First(); }, {kComplete},
                     "e:Sequence contains no elements.", true},
        OperatorCase{"DistinctUntilChanged", [](auto s) { return s->DistinctUntilChanged(); }, {1, 1, 2, 2, 1},
                     "1 2 1 ", false},
        OperatorCase{"ThrowingPredicateFailsTheStream",
                     [](auto s) {
                         return s->Where([](int v) {
                             // The exception becomes the stream's error instead of leaving OnNext.
                             // The stream ends there, so 4 is never recorded.
                             if (v == 3) throw std::runtime_error("bad value");
                             return true;
                         });
                     },
                     {1, 2, 3, 4}, "1 2 e:bad value", true},
        OperatorCase{"Chain",
                     [](auto s) {
                         // Traced: 1 is filtered out, 2 gives 4, the second 2 gives 4 again and is
                         // dropped, 3 gives 9. That is the second value for Take, which completes
                         // before 4 is sent.
                         return s->Where([](int v) { return v > 1; })
                             ->Select([](int v) { return v * v; })
                             ->DistinctUntilChanged()
                             ->Take(2);
                     },
                     {1, 2, 2, 3, 4}, "4 9 c", true},
        OperatorCase{"AsObservable", [](auto s) { return s->AsObservable(); }, {5, kComplete}, "5 c", true},
        OperatorCase{"AsUnitObservable",
                     [](auto s) { return s->AsUnitObservable()->Select([](Unit) { return 1; }); }, {5, 6}, "1 1 ",
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Operators, DisposingTheSubscriptionReleasesTheWholeChain)
{
    auto source = std::make_shared<Subject<int>>();
    int seen = 0;
    // Skip(0) lets everything through; it only adds another link that the disposal has to pass.
    auto sub = source->Where([](int) { return true; })->Select([](int v) { return v; })->Skip(0)->Subscribe([&](int) {
        ++seen;
    });
    source->OnNext(1);
    EXPECT_TRUE(source->HasObservers());
    // Disposing the outer subscription must reach back through every operator to the subject,
    // which then has no observer left.
    sub->Dispose();
    EXPECT_FALSE(source->HasObservers());
    source->OnNext(2);
    EXPECT_EQ(seen, 1);
}

TEST(Operators, AsObservableHidesTheSubject)
{
    auto subject = std::make_shared<Subject<int>>();
    ObservablePtr<int> view = subject->AsObservable();
    // The view must be a separate object. If it were the subject itself, a holder could cast it
    // back and push values into it.
    EXPECT_EQ(std::dynamic_pointer_cast<Subject<int>>(view), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<IObserver<int>>(view), nullptr);
}

TEST(Operators, MergeInterleavesAndCompletesWhenAllSourcesDid)
{
    auto a = std::make_shared<Subject<int>>();
    auto b = std::make_shared<Subject<int>>();
    Recorder r;
    // Return delivers and completes inside Subscribe, so 0 comes first in the log. Its completion
    // must not end the merge while a and b are open.
    r.Attach(Observable::Merge(a, b, Observable::Return(0)));
    a->OnNext(1);
    b->OnNext(2);
    // One source ending is not enough: 3 still arrives from b, and "c" follows only when b
    // completes too.
    a->OnCompleted();
    b->OnNext(3);
    b->OnCompleted();
    EXPECT_EQ(r.log, "0 1 2 3 c");

    auto c = std::make_shared<Subject<int>>();
    auto d = std::make_shared<Subject<int>>();
    Recorder failing;
    failing.Attach(Observable::Merge(c, d));
    // Unlike a completion, an error from one source ends the whole merge at once and releases the
    // others, so the 9 sent to d is lost.
    c->OnError(std::make_exception_ptr(std::runtime_error("down")));
    d->OnNext(9);
    EXPECT_EQ(failing.log, "e:down");
    EXPECT_FALSE(d->HasObservers());
}

TEST(Operators, CombineLatestWaitsForBothThenCombinesTheLatest)
{
    auto hp = std::make_shared<Subject<int>>();
    auto maxHp = std::make_shared<Subject<float>>();
    std::vector<float> ratios;
    bool completed = false;
    Observable::CombineLatest(hp, maxHp, [](int h, float m) { return static_cast<float>(h) / m; })
        ->Subscribe([&](float r) { ratios.push_back(r); }, [&] { completed = true; });
    // No ratio is produced yet, as maxHp has no value. The 5 is replaced by 10 before the first
    // pair exists, so the results are 10/20 = 0.5, 15/20 = 0.75 and 15/30 = 0.5.
    hp->OnNext(5);
    hp->OnNext(10);
    maxHp->OnNext(20.0f);
    hp->OnNext(15);
    maxHp->OnNext(30.0f);
    // The result stays open while maxHp can still deliver and combine with the last hp value.
    hp->OnCompleted();
    EXPECT_FALSE(completed);
    maxHp->OnCompleted();
    EXPECT_TRUE(completed);
    EXPECT_EQ(ratios, (std::vector<float>{0.5f, 0.75f, 0.5f}));
}

TEST(Operators, CreateKeepsTheStreamContract)
{
    std::shared_ptr<IObserver<int>> captured;
    int stops = 0;
    auto stream = Observable::Create<int>([&](std::shared_ptr<IObserver<int>> o) {
        // Kept so that the test can go on calling the observer after the subscribe function has
        // returned and after the stream has ended.
        captured = o;
        // Delivered while Subscribe is still running, before the disposable returned below exists.
        o->OnNext(1);
        return Disposable::Create([&] { ++stops; });
    });
    Recorder r;
    auto sub = r.Attach(stream);
    captured->OnNext(2);
    captured->OnCompleted();
    EXPECT_EQ(stops, 1) << "the end notice releases what the subscribe function returned";
    // The stream has ended, so neither this value nor the error after it may reach the recorder.
    captured->OnNext(3);
    captured->OnError(std::make_exception_ptr(std::runtime_error("late")));
    // The stop action already ran at completion and must not run a second time.
    sub->Dispose();
    EXPECT_EQ(r.log, "1 2 c");
    EXPECT_EQ(stops, 1);
}

TEST(Operators, FactoriesAndSynchronousSources)
{
    Recorder r;
    r.Attach(Observable::Return(4));
    r.log += "|";
    r.Attach(Observable::Empty<int>());
    r.log += "|";
    // Never writes nothing, so two bars stand side by side in the expected log.
    r.Attach(Observable::Never<int>());
    r.log += "|";
    r.Attach(Observable::Throw<int>(std::make_exception_ptr(std::runtime_error("x"))));
    r.log += "|";
    // An operator over a source that delivers inside Subscribe ends before Subscribe returns.
    r.Attach(Observable::Merge(Observable::Return(1), Observable::Return(2))->Take(1));
    // In the last part Take(1) completes on the 1 from the first source, so the 2 from the second
    // never shows.
    EXPECT_EQ(r.log, "4 c|c||e:x|1 c");
}

TEST(Operators, ErrorWithoutHandlerIsLogged)
{
    LogCapture capture;
    auto subject = std::make_shared<Subject<int>>();
    // The body only throws, so without the explicit return type the lambda would return void and
    // could not serve as a predicate.
    subject->Where([](int) -> bool { throw std::runtime_error("predicate broke"); })->Subscribe([](int) {});
    // With no error handler given, the failure goes to the log and must not come out of the
    // sender's OnNext.
    EXPECT_NO_THROW(subject->OnNext(1));
    EXPECT_TRUE(capture.Contains(LogType::Exception, "predicate broke"));
    EXPECT_FALSE(subject->HasObservers());
}

TEST(Operators, StreamToReadOnlyPropertyHoldsTheLatestDistinctValue)
{
    auto subject = std::make_shared<Subject<int>>();
    auto property = subject->ToReadOnlyReactiveProperty();
    // A subject has no current value, so the property stays empty until the first OnNext, and a
    // subscriber gets nothing at first.
    EXPECT_FALSE(property->HasValue());
    std::vector<int> seen;
    property->Subscribe([&](int v) { seen.push_back(v); });
    subject->OnNext(3);
    subject->OnNext(3);
    subject->OnNext(4);
    // A late subscriber gets the current value at once: 4 is recorded as 400. The repeated 3 was
    // dropped, hence 3, 4, 400.
    property->Subscribe([&](int v) { seen.push_back(v * 100); });
    EXPECT_EQ(property->Value(), 4);
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 400}));
    // Dropping the last reference to the property must end its subscription to the subject, even
    // though its own subscribers were never disposed.
    property.reset();
    EXPECT_FALSE(subject->HasObservers());
}

} // namespace
