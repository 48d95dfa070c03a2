// Reactive properties (current value on subscribe, equality, views) and commands.
#include "engine/rx/ReactiveCommand.h"
#include "engine/rx/ReactiveProperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Checks what reactive properties publish and when: the current value on subscribe, then changes,
// with equal values skipped unless the set is forced. The table replays Set and Force steps on an
// int property and compares the deliveries; later tests cover nested sets, read-only views,
// operators, disposal and commands that run only while a bool property allows it. Deliveries
// happen inside the calls themselves, so no frame loop is needed and each result can be checked on
// the next line.
struct Step {
    enum Kind { Set, Force } kind;
    int value;
};

struct EqualityCase {
    const char* name;
    int initial;
    std::vector<Step> steps;
    std::vector<int> delivered; // including the value delivered on subscribe
};

class PropertyEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(PropertyEquality, PublishesOnlyChanges)
{
    const auto& c = GetParam();
    auto property = std::make_shared<IntReactiveProperty>(c.initial);
    std::vector<int> seen;
    property->Subscribe([&](int v) { seen.push_back(v); });
    for (const Step& s : c.steps) {
        if (s.kind == Step::Set)
            property->SetValue(s.value);
        else
            property->SetValueAndForceNotify(s.value);
    }
    EXPECT_EQ(seen, c.delivered);
    // The stored value is that of the last step, whether or not that step was published.
    EXPECT_EQ(property->Value(), c.steps.empty() ? c.initial : c.steps.back().value);
}

// In the forced case 3 is delivered on subscribe and again by Force, while the plain Set of 3 is
// dropped, giving {3, 3}.
INSTANTIATE_TEST_SUITE_P(
    Table, PropertyEquality,
    ::testing::Values(EqualityCase{"CurrentValueOnSubscribe", 7, {}, {7}},
                      EqualityCase{"EqualToInitialPublishesNothing", 0, {{Step::Set, 0}}, {0}},
                      EqualityCase{"ChangesPublishRepeatsDoNot", 0, {{Step::Set, 1}, {Step::Set, 1}, {Step::Set, 2}}, {0, 1, 2}},
                      EqualityCase{"BackAndForth", 0, {{Step::Set, 1}, {Step::Set, 0}}, {0, 1, 0}},
                      EqualityCase{"ForcePublishesAnEqualValue", 3, {{Step::Force, 3}, {Step::Set, 3}}, {3, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReactiveProperty, OtherValueTypes)
{
    StringReactiveProperty name("Ada");
    std::vector<std::string> names;
    name.Subscribe([&](const std::string& v) { names.push_back(v); });
    // Equality is by content, so setting the same text again publishes nothing.
    name.SetValue("Ada");
    name.SetValue("Bo");
    EXPECT_EQ(names, (std::vector<std::string>{"Ada", "Bo"}));

    BoolReactiveProperty flag; // default value
    FloatReactiveProperty speed(1.5f);
    int flagEvents = 0;
    // A handler without parameters ignores the value. It runs once on subscribe and once for the
    // change to true; setting false equals the default and is skipped, so the count is 2.
    flag.Subscribe([&] { ++flagEvents; });
    flag.SetValue(false);
    flag.SetValue(true);
    EXPECT_EQ(flagEvents, 2);
    EXPECT_FLOAT_EQ(speed.Value(), 1.5f);
}

TEST(ReactiveProperty, SetFromInsideADeliveryNestsAndEndsOnTheLatestValue)
{
    auto p = std::make_shared<IntReactiveProperty>(0);
    std::string log;
    p->Subscribe([&](int v) {
        log += "A" + std::to_string(v) + " ";
        // The nested set delivers 2 to both subscribers before the outer delivery goes on to B
        // with its own value, 1. B therefore sees 2 before 1, and only Value() is sure to give the
        // current value.
        if (v == 1) p->SetValue(2);
    });
    p->Subscribe([&](int v) { log += "B" + std::to_string(v) + " "; });
    // Removes the entries written on subscribe, so the log holds only what SetValue causes.
    log.clear();
    p->SetValue(1);
    EXPECT_EQ(log, "A1 A2 B2 B1 ");
    EXPECT_EQ(p->Value(), 2);
}

TEST(ReactiveProperty, SubscriberThatChangesTheValueOnSubscribeSeesTheChange)
{
    IntReactiveProperty p(0);
    std::vector<int> seen;
    p.Subscribe([&](int v) {
        seen.push_back(v);
        // Sets the value while Subscribe is still delivering the current one. The change must not
        // be lost, and the test for 0 stops the handler from setting it again.
        if (v == 0) p.SetValue(5);
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 5}));
}

TEST(ReactiveProperty, ReadOnlyViewFollowsButCannotSet)
{
    auto camera = std::make_shared<FloatReactiveProperty>(60.0f);
    ReadOnlyReactivePropertyPtr<float> view = camera->ToReadOnlyReactiveProperty();
    // The view is an object of its own, so casting it back to the settable type must fail.
    EXPECT_EQ(std::dynamic_pointer_cast<FloatReactiveProperty>(view), nullptr);
    std::vector<float> seen;
    view->Subscribe([&](float v) { seen.push_back(v); });
    camera->SetValue(45.0f);
    EXPECT_FLOAT_EQ(view->Value(), 45.0f);
    EXPECT_EQ(seen, (std::vector<float>{60.0f, 45.0f}));
    // The view keeps its property alive.
    std::weak_ptr<FloatReactiveProperty> weak = camera;
    camera.reset();
    EXPECT_FALSE(weak.expired());
}

TEST(ReactiveProperty, OperatorsOnAPropertyHeldByValue)
{
    struct Settings {
        BoolReactiveProperty backColorEnabled{true};
    } settings;
    std::vector<bool> seen;
    // The property is a plain struct member, not held by a shared pointer, and operators must
    // still work on it. The initial true and the last true are filtered out, so only false is
    // seen.
    auto sub = settings.backColorEnabled.Where([](bool v) { return !v; })->Subscribe([&](bool v) { seen.push_back(v); });
    settings.backColorEnabled.SetValue(false);
    settings.backColorEnabled.SetValue(true);
    EXPECT_EQ(seen, (std::vector<bool>{false}));
    sub->Dispose();
    EXPECT_FALSE(settings.backColorEnabled.HasObservers());
}

TEST(ReactiveProperty, DisposeCompletesSubscribers)
{
    auto p = std::make_shared<IntReactiveProperty>(1);
    int values = 0, completions = 0;
    p->Subscribe([&](int) { ++values; }, [&] { ++completions; });
    p->Dispose();
    // After Dispose the value is still stored but no longer published, so the count of values
    // stays 1.
    p->SetValue(2);
    // A subscriber that comes after Dispose gets only the completion, not the current value; hence
    // two completions in all.
    p->Subscribe([&](int) { ++values; }, [&] { ++completions; });
    EXPECT_EQ(values, 1);
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(p->Value(), 2);
}

TEST(ReactiveCommand, ExecutesOnlyWhileItCan)
{
    auto hasAmmo = std::make_shared<BoolReactiveProperty>(false);
    auto fire = std::make_shared<ReactiveCommand<int>>(hasAmmo, false);
    std::vector<int> shots;
    fire->Subscribe([&](int target) { shots.push_back(target); });
    EXPECT_FALSE(fire->CanExecute()->Value());
    // A refused Execute returns false and delivers nothing, so target 1 never appears in shots.
    EXPECT_FALSE(fire->Execute(1));
    hasAmmo->SetValue(true);
    EXPECT_TRUE(fire->CanExecute()->Value());
    EXPECT_TRUE(fire->Execute(2));
    hasAmmo->SetValue(false);
    EXPECT_FALSE(fire->Execute(3));
    EXPECT_EQ(shots, (std::vector<int>{2}));

    // Disposing must also end the command's subscription to hasAmmo; otherwise the change to true
    // on the next line could enable it again.
    fire->Dispose();
    hasAmmo->SetValue(true);
    EXPECT_FALSE(fire->Execute(4));
    EXPECT_FALSE(hasAmmo->HasObservers());
}

TEST(ReactiveCommand, ParameterlessForm)
{
    // Made without a condition, so it can execute from the start.
    ReactiveCommand<> open;
    int opened = 0;
    bool completed = false;
    open.Subscribe([&] { ++opened; }, [&] { completed = true; });
    EXPECT_TRUE(open.Execute());
    // Passing the Unit value has the same effect as passing nothing, so both calls count and
    // opened ends at 2.
    EXPECT_TRUE(open.Execute(Unit::Default));
    open.Dispose();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(completed);
}

} // namespace
