// The older developer menu shown from a content of forty records (four of each kind that
// takes no scene data: buttons, colours, text, integer and float inputs, switches, tumblers,
// separators, sliders and dropdowns) on a canvas made for it from "DevCanvas".
// Target: under 10 ms headless. Checked: every record got its view, in order.
#include "devtools/uamenu/DevMenuHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace Modules::DevMenu;

constexpr int kEachKind = 4;

std::unique_ptr<BaseDevContent> MakeContent()
{
    auto content = std::make_unique<BaseDevContent>();
    content->Widgets.clear(); // forty records exactly, without the transparency slider
    for (int i = 0; i < kEachKind; ++i) {
        const std::string n = std::to_string(i);
        content->AddButtonWidget("Button " + n, "GO", [] {})
            .AddColorWidget("Colour " + n, Engine::Color::red, [](const Engine::Color&) {})
            .AddInputWidget("Text " + n, "value", [](const std::string&) {})
            .AddInputIntWidget("Int " + n, 3, [](int) {})
            .AddInputFloatWidget("Float " + n, 1.5f, [](float) {})
            .AddSwitchWidget("Switch " + n, {"a", "b", "c"}, 1, std::function<void(int)>([](int) {}))
            .AddTumblerWidget("Tumbler " + n, true, [](bool) {})
            .AddSeparator("Section " + n)
            .AddSlider("Slider " + n, 0.5f, 0.0f, 1.0f, [](float) {})
            .AddDropdownWidget("Dropdown " + n, {"one", "two", "three"}, [](int) {}, 0, "dropdown" + n);
    }
    return content;
}

bool EveryRecordShown(const BaseDevContent& content)
{
    DevCanvas* canvas = DevCanvas::Live();
    if (!canvas) return false;
    Engine::Transform* views = canvas->GetDevMenu()->widgetsParent.Get();
    if (views->ChildCount() != static_cast<int>(content.Widgets.size())) return false;
    for (std::size_t i = 0; i < content.Widgets.size(); ++i) {
        Engine::GameObject* view = content.Widgets[i]->InstantiatedWidget();
        if (!view || views->GetChild(static_cast<int>(i)) != view->GetTransform()) return false;
    }
    return true;
}

void BM_OlderMenuInitializeFortyRecords(benchmark::State& state)
{
    BrimBench::EngineScope scope("devmenu");
    for (auto _ : state) {
        state.PauseTiming();
        if (DevCanvas* old = DevCanvas::Live()) Engine::DestroyImmediate(old->GetGameObject());
        auto content = MakeContent();
        state.ResumeTiming();
        DevMenuManager::Initialize(*content);
        state.PauseTiming();
        const bool shown = content->Widgets.size() == 10u * kEachKind && EveryRecordShown(*content);
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("a record of the content has no view in its place");
            break;
        }
    }
}
BENCHMARK(BM_OlderMenuInitializeFortyRecords)->Unit(benchmark::kMillisecond);

} // namespace
