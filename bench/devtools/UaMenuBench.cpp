// The developer menu built headless: the host made from "DevMenu", five tabs and sixty
// widgets of the common kinds (twelve a tab, as the game's developer service adds them).
// Target: under 10 ms, paid once when the game first builds its developer service.
//   cold: the first build of a run, the menu and widget templates read from the content;
//   warm: a later build (the host destroyed and made again), the templates loaded.
// Each build is checked: sixty widgets, each bound to a view on its tab's page.
#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/ChoiceWidgets.h"
#include "devtools/uamenu/ColorWidget.h"
#include "devtools/uamenu/DevContent.h"
#include "devtools/uamenu/InputWidget.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TumblerWidget.h"
#include "devtools/uamenu/VectorWidgets.h"
#include "engine/core/Objects.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace Modules::UaMenu;

// Times the building of a tabbed menu of sixty mixed widgets, either in an engine started afresh
// for each build or in one that has built the menu before. Both benchmarks take the same path:
// Build gets the host, adds the tabs and files each new model under its tab, then Check walks the
// result. The host comes from a shared Instance(), so one build is torn down before the next
// begins, by ending the engine scope or destroying the host.
constexpr int kTabs = 5;
constexpr int kWidgets = 60;

// The kind follows the last digit of i, so sixty widgets give six of each, and a tab of twelve
// holds all ten kinds with two repeated: tab 0 takes 0 to 11, with two tumblers and two sliders.
WidgetModelPtr MakeWidget(int i)
{
    const std::string label = "Widget " + std::to_string(i);
    switch (i % 10) {
    case 0: {
        auto m = std::make_shared<TumblerModel>();
        m->SetLabel(label);
        m->onChange = [](bool) {};
        return m;
    }
    case 1: {
        auto m = std::make_shared<SliderModel>();
        m->SetLabel(label);
        m->SetMin(0);
        m->SetMax(10);
        m->SetValue(1);
        m->onChange = [](float) {};
        return m;
    }
    case 2: {
        auto m = std::make_shared<ButtonModel>();
        m->SetLabel(label);
        m->SetButton("Go");
        m->onClick = [] {};
        return m;
    }
    case 3: {
        auto m = std::make_shared<DropdownModel>();
        m->SetLabel(label);
        m->SetOptions({"One", "Two", "Three", "Four"});
        return m;
    }
    case 4: {
        auto m = std::make_shared<IntInputModel>();
        m->SetLabel(label);
        m->SetValue(100);
        return m;
    }
    case 5: {
        auto m = std::make_shared<SwitchModel>();
        m->SetLabel(label);
        m->SetOptions({"A", "B", "C"});
        return m;
    }
    case 6: {
        auto m = std::make_shared<RadioModel>();
        m->SetLabel(label);
        m->SetOptions({"Left", "Middle", "Right"});
        return m;
    }
    case 7: {
        auto m = std::make_shared<SeparatorModel>();
        m->SetLabel(label);
        return m;
    }
    case 8: {
        auto m = std::make_shared<Vector3Model>();
        m->SetLabel(label);
        return m;
    }
    default: {
        auto m = std::make_shared<ColorModel>();
        m->SetLabel(label);
        return m;
    }
    }
}

// Recovers the concrete type that MakeWidget's common pointer hides, so that AddWidget is called
// with it. A model of another type casts to null and gives false without touching the menu.
template <class T>
bool AddAs(DevContent& menu, const WidgetModelPtr& model, int tab)
{
    auto typed = std::dynamic_pointer_cast<T>(model);
    return typed && menu.AddWidget(typed, tab);
}

// Builds the menu; false when the build is not what it should be.
bool Build(DevContent*& made)
{
    DevContent* menu = DevContent::Instance();
    // Handed out before the first check, so the caller can still destroy the host when the build
    // stops halfway.
    made = menu;
    if (!menu || !menu->Tabs()) return false;
    // AddTab has to answer 0 to 4 in turn, because the widget loop uses those numbers as tab
    // indexes.
    for (int t = 0; t < kTabs; ++t)
        if (menu->Tabs()->AddTab(static_cast<TabIcon>(t * 2)) != t) return false;
    for (int i = 0; i < kWidgets; ++i) {
        const WidgetModelPtr model = MakeWidget(i);
        // Widget 11 goes to tab 0, widget 12 to tab 1 and widget 59 to tab 4. kWidgets must stay a
        // multiple of kTabs: with 7 tabs the quotient is 8, and widget 59 would ask for tab 7,
        // past the last.
        const int tab = i / (kWidgets / kTabs);
        // Stops at the first type that casts and is added. A new kind in MakeWidget needs its own
        // entry here.
        const bool added = AddAs<TumblerModel>(*menu, model, tab) || AddAs<SliderModel>(*menu, model, tab) ||
                           AddAs<ButtonModel>(*menu, model, tab) || AddAs<DropdownModel>(*menu, model, tab) ||
                           AddAs<IntInputModel>(*menu, model, tab) || AddAs<SwitchModel>(*menu, model, tab) ||
                           AddAs<RadioModel>(*menu, model, tab) || AddAs<SeparatorModel>(*menu, model, tab) ||
                           AddAs<Vector3Model>(*menu, model, tab) || AddAs<ColorModel>(*menu, model, tab);
        if (!added) return false;
    }
    return true;
}

// Relies on a successful Build, so callers test built first: Tabs() is followed and its pages
// indexed without another test.
bool Check(const DevContent* menu)
{
    if (!menu || menu->widgets.size() != static_cast<std::size_t>(kWidgets)) return false;
    for (std::size_t i = 0; i < menu->widgets.size(); ++i) {
        const WidgetView* view = menu->widgets[i]->widgetInstance.Get();
        if (!view || view != menu->views[i].Get()) return false;
        const auto* page = menu->Tabs()->tabsContainers[i / (kWidgets / kTabs)].Get();
        if (view->GetTransform()->Parent() != page->Container()) return false;
    }
    return menu->Tabs()->TabCount() == kTabs && menu->Tabs()->SelectedTab() == 0;
}

void BM_BuildMenuWithSixtyWidgetsCold(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // An optional lets the engine start and end at chosen points, both while the clock is
        // paused; the reset comes after Check, which still reads live views.
        std::optional<BrimBench::EngineScope> scope;
        scope.emplace("uamenu-cold");
        state.ResumeTiming();
        DevContent* menu = nullptr;
        const bool built = Build(menu);
        state.PauseTiming();
        if (!built || !Check(menu)) state.SkipWithError("the menu was not built with its sixty widgets");
        scope.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMenuWithSixtyWidgetsCold)->Unit(benchmark::kMillisecond);

void BM_BuildMenuWithSixtyWidgetsWarm(benchmark::State& state)
{
    BrimBench::EngineScope scope("uamenu-warm");
    DevContent* first = nullptr;
    if (!Build(first)) state.SkipWithError("the first menu was not built");
    // Destroyed at once because no frame runs before the loop asks Instance() for a new host.
    if (first) Engine::DestroyImmediate(first->GetGameObject());
    for (auto _ : state) {
        DevContent* menu = nullptr;
        const bool built = Build(menu);
        state.PauseTiming();
        if (!built || !Check(menu)) state.SkipWithError("the menu was not built with its sixty widgets");
        if (menu) Engine::DestroyImmediate(menu->GetGameObject());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildMenuWithSixtyWidgetsWarm)->Unit(benchmark::kMillisecond);

} // namespace
