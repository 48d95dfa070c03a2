/*
 * Feeds the initialization queue lists of class names and checks which services start, in what
 * order, and what is reported back. Each class carries an attribute with its order and, for some,
 * the interface to register it under. Services write their tag to a shared list when started,
 * while the fixture's callbacks collect completions and errors. The queue and the service registry
 * are static state, so they are reset around each test.
 */
#include "engine/types/Exceptions.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "tests/support/EngineFixture.h"

using namespace Modules::General;
using Engine::LogCapture;
using Engine::LogType;
using Engine::TypeOf;

namespace QueueTest {

// The queue creates the services itself, so they reach the running test's list through this
// pointer. It must be set before a Reporting service starts.
std::vector<std::string>* g_started = nullptr;

struct IFirst { virtual ~IFirst() = default; };
struct ISecond { virtual ~ISecond() = default; };

// Reports what its `result` says when started.
struct Reporting : Engine::Object, IInitializableService {
    virtual std::string Tag() const = 0;
    InitializationStatus result = InitializationStatus::Success;
    // The tag is noted before the outcome is reported, so failing services appear in the list as
    // well. Warning and Failed both go through `error`; telling them apart is left to the queue.
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer>, OnComplete done, OnError error) override
    {
        g_started->push_back(Tag());
        if (result == InitializationStatus::Success)
            done();
        else
            error(this, result);
    }
};
struct Late : Reporting, ISecond {
    std::string Tag() const override { return "late"; }
};
struct Early : Reporting, IFirst {
    std::string Tag() const override { return "early"; }
};
struct Warner : Reporting {
    Warner() { result = InitializationStatus::Warning; }
    std::string Tag() const override { return "warner"; }
};
struct Failer : Reporting {
    Failer() { result = InitializationStatus::Failed; }
    std::string Tag() const override { return "failer"; }
};
// Leaves without calling either callback, so the queue learns of the failure only by catching the
// exception.
struct Thrower : Engine::Object, IInitializableService {
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer>, OnComplete, OnError) override
    {
        throw std::runtime_error("cannot start");
    }
};
// Not an initializable service: registered at once.
struct Plain : Engine::Object {};
// Registered with its base alone, so its order of -3 and the interface IFirst can come only from
// Early's attribute.
struct DerivedEarly : Early {
    std::string Tag() const override { return "derived"; }
};
struct NoAttribute : Engine::Object {};
// A service of another module than the framework's.
struct Elsewhere : Reporting {
    std::string Tag() const override { return "elsewhere"; }
};

} // namespace QueueTest

using namespace QueueTest;

// The attribute's number sets the starting order, lowest first: Early -3, Late 5, Warner 10, then
// Failer and Thrower at 20. A type given as second argument is the interface the service can be
// fetched by.
BRIM_INTERFACE(IFirst, "QueueTest")
BRIM_INTERFACE(ISecond, "QueueTest")
BRIM_TYPE(Late, "QueueTest", .Implements<ISecond>().Attribute(InitQueueServiceAttribute(5, TypeOf<ISecond>())))
BRIM_TYPE(Early, "QueueTest", .Implements<IFirst>().Attribute(InitQueueServiceAttribute(-3, TypeOf<IFirst>())))
BRIM_TYPE(Warner, "QueueTest", .Attribute(InitQueueServiceAttribute(10)))
BRIM_TYPE(Failer, "QueueTest", .Attribute(InitQueueServiceAttribute(20)))
BRIM_TYPE(Thrower, "QueueTest", .Attribute(InitQueueServiceAttribute(20)))
BRIM_TYPE(Plain, "QueueTest", .Attribute(InitQueueServiceAttribute(30)))
BRIM_TYPE(DerivedEarly, "QueueTest", .Base<Early>())
BRIM_TYPE(NoAttribute, "QueueTest")
BRIM_TYPE_IN(Elsewhere, "QueueTest", "SomeOtherModule", .Attribute(InitQueueServiceAttribute(40)))

namespace {

class Queue : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Services::ResetForTests();
        InitializationQueue::ResetForTests();
        g_started = &started;
    }
    // The pointer is cleared first, because the list it refers to ends with the fixture. The base
    // tear-down comes last, in the reverse of the set-up.
    void TearDown() override
    {
        g_started = nullptr;
        InitializationQueue::ResetForTests();
        Services::ResetForTests();
        EngineTest::TearDown();
    }
    // Keeps the names in the order given, so a test can list them out of sequence and see the
    // queue sort them.
    InitializationQueueConfiguration Config(std::vector<std::string> classes)
    {
        InitializationQueueConfiguration c;
        for (auto& name : classes) c.serviceBindings.push_back({name, {}, nullptr});
        return c;
    }
    std::vector<std::string> started;
    int completes = 0;
    std::vector<InitializationStatus> errors;
    // Sets both callbacks on every use, so that results still arrive here after a test has reset
    // the queue halfway.
    InitializationQueue& Q()
    {
        return InitializationQueue::Instance()
            .SetOnComplete([this] { ++completes; })
            .SetOnError([this](IInitializableService*, Engine::ObjectPtr, InitializationStatus s) { errors.push_back(s); });
    }
};

} // namespace

TEST_F(Queue, StartsByOrderRegistersUnderTheInterfaceAndSkipsUnknownClasses)
{
    LogCapture capture;
    // Late is listed first, but -3 sorts before 5. The unknown class is logged and skipped without
    // holding up the rest, and Plain leaves no tag because it has nothing to initialize.
    Q().Apply(Config({"QueueTest.Late", "QueueTest.Nobody, Brimrock", "QueueTest.Early, Brimrock", "QueueTest.Plain"}));
    EXPECT_EQ(started, (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "Type QueueTest.Nobody, Brimrock doesn't exists. Check your Initialization Queue Configurator"));
    EXPECT_TRUE(Services::GetService<IFirst>());
    EXPECT_TRUE(Services::GetService<ISecond>());
    EXPECT_TRUE(InitializationQueue::Instance().IsComplete());
}

TEST_F(Queue, WarningGoesOnAndFailedStops)
{
    // Sorted, the orders are -3, 5, 10 and 20. Warner's report is recorded and the queue goes on,
    // while Failer's stops it before the completion callback.
    Q().Apply(Config({"QueueTest.Late", "QueueTest.Warner", "QueueTest.Failer", "QueueTest.Early"}));
    EXPECT_EQ(started, (std::vector<std::string>{"early", "late", "warner", "failer"}));
    EXPECT_EQ(errors, (std::vector<InitializationStatus>{InitializationStatus::Warning, InitializationStatus::Failed}));
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(InitializationQueue::Instance().IsStopped());
}

TEST_F(Queue, AServiceThatThrowsReportsFailedInsteadOfStallingTheQueue)
{
    LogCapture capture;
    // Thrower, at 20, comes before Plain, at 30, so the failure leaves the queue unfinished and
    // nothing completes.
    Q().Apply(Config({"QueueTest.Thrower", "QueueTest.Plain"}));
    EXPECT_EQ(errors, (std::vector<InitializationStatus>{InitializationStatus::Failed}));
    EXPECT_TRUE(capture.Contains(LogType::Error, "cannot start"));
    EXPECT_EQ(completes, 0);
}

TEST_F(Queue, AnInheritedAttributeAndAClassWithoutOne)
{
    Q().Apply(Config({"QueueTest.DerivedEarly"}));
    EXPECT_EQ(started, (std::vector<std::string>{"derived"}));
    EXPECT_TRUE(std::dynamic_pointer_cast<DerivedEarly>(Services::GetService<IFirst>())) << "the base's interface";
    // Only the queue is reset here. `started` keeps its "derived" entry, which is why the later
    // checks still count it.
    InitializationQueue::ResetForTests();
    try {
        Q().Apply(Config({"QueueTest.Early", "QueueTest.NoAttribute"}));
        FAIL() << "a class without the attribute is an argument error";
    } catch (const Engine::ArgumentException& e) {
        // The message uses the bare class name, without the namespace that the configuration gave.
        EXPECT_STREQ(e.what(), "Type NoAttribute must implement by InitQueueServiceAttribute attribute!");
    }
    EXPECT_EQ(started.size(), 1u) << "nothing more started";
    // Without a configuration, Apply starts what is already registered: Early, which was accepted
    // before NoAttribute threw.
    Q().Apply();
    EXPECT_EQ(started, (std::vector<std::string>{"derived", "early"})) << "the binding before the bad class stayed registered";
}

TEST_F(Queue, AClassNameResolvesInTheFrameworksModuleThenAsWritten)
{
    struct Case {
        const char* serviceClass;
        const char* started; // empty: logged and skipped
    };
    // A name without a module is found in either module, as the bare Elsewhere shows. A module
    // that is written out is binding, so Early under SomeOtherModule isn't found although the
    // class exists.
    const Case cases[] = {
        {"QueueTest.Early", "early"},
        {"QueueTest.Early, Brimrock", "early"},
        {"QueueTest.Elsewhere, SomeOtherModule", "elsewhere"},
        {"QueueTest.Elsewhere", "elsewhere"},
        {"QueueTest.Early, SomeOtherModule", ""},
        {"QueueTest.Elsewhere, Brimrock", ""},
        {"QueueTest.Nobody", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serviceClass);
        // Several cases start the same class, so queue, registry and list are emptied for each
        // one; otherwise an earlier case could supply the expected result.
        InitializationQueue::ResetForTests();
        Services::ResetForTests();
        started.clear();
        LogCapture capture;
        Q().Apply(Config({c.serviceClass}));
        // Looks at the first character: it is the terminating zero when the expected tag is empty.
        if (*c.started) {
            EXPECT_EQ(started, (std::vector<std::string>{c.started}));
        } else {
            EXPECT_TRUE(started.empty());
            // The error quotes the name as it was configured, with the module if one was given.
            EXPECT_TRUE(capture.Contains(LogType::Error, std::string("Type ") + c.serviceClass + " doesn't exists."));
        }
    }
}

TEST_F(Queue, AnEmptyConfigurationCompletesAtOnce)
{
    // The completion callback comes during Apply itself, with no service to wait for and no
    // runtime step.
    Q().Apply(Config({}));
    EXPECT_EQ(completes, 1);
}
