// A colour scheme's preset switch, as the colour-scheme editor does it at every step of a
// colour drag: two material targets of four colour parameters (two materials each) and ten
// listeners (sprites) on the scheme's sprite target, switched between two presets.
// Target: under 50 us. Checked: the manager announced every switch, and after the last one
// every material and every sprite shows that preset's colours.
#include "devtools/uamenu/ColorSchemes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Modules::UaMenu;

constexpr int kListeners = 10;
const Engine::Color kColors[2] = {{1, 0, 0, 1}, {0, 0, 1, 1}};

struct Scene {
    ColorSchemePtr scheme;
    std::vector<std::shared_ptr<Engine::Material>> materials;
    std::vector<Engine::SpriteRenderer*> sprites;
    std::vector<std::string> names{"_Color", "_EmissionColor", "_RimColor", "_ShadowColor"};
};

Scene Make()
{
    Scene scene;
    auto manager = std::make_shared<ColorSchemeManager>();
    scene.scheme = std::make_shared<ColorScheme>("bench");
    for (int t = 0; t < 2; ++t) {
        auto target = std::make_shared<Target>();
        for (int a = 0; a < 2; ++a) {
            auto material = std::make_shared<Engine::Material>();
            target->materialSet.adapters.push_back({material, scene.names});
            scene.materials.push_back(material);
        }
        target->materialSet.displayParams.assign(scene.names.size(), "");
        scene.scheme->AddTarget(target);
    }
    auto sprite = std::make_shared<Target>();
    sprite->type = TargetTypes::SpriteRenderer;
    scene.scheme->AddTarget(sprite);
    for (int p = 0; p < 2; ++p) {
        scene.scheme->AddPreset();
        for (auto& [key, color] : scene.scheme->presets.back()->colors) color = kColors[p];
    }
    manager->colorSchemes.push_back(scene.scheme);
    ColorSchemeManager::SetInstance(manager);
    for (int i = 0; i < kListeners; ++i) {
        Engine::GameObject* object = Engine::GameObject::Create("Listener " + std::to_string(i));
        scene.sprites.push_back(object->AddComponent<Engine::SpriteRenderer>());
        auto* listener = object->AddComponent<ColorSchemeListener>();
        listener->colorSchemeId = scene.scheme->id;
        listener->schemeTargetId = sprite->id;
    }
    Engine::Runtime::Step(); // the listeners start
    return scene;
}

bool Shows(const Scene& scene, int preset)
{
    const Engine::Color& expected = kColors[preset];
    for (const auto& material : scene.materials)
        for (const auto& name : scene.names)
            if (material->GetColor(name) != expected) return false;
    for (const auto* sprite : scene.sprites)
        if (sprite->color != expected) return false;
    return true;
}

void BM_PresetSwitchTwoMaterialTargetsTenListeners(benchmark::State& state)
{
    BrimBench::EngineScope scope("colorscheme");
    Scene scene = Make();
    int announced = 0;
    const auto token = ColorSchemeManager::OnPresetChanged().Connect([&](ColorScheme&) { ++announced; });
    scene.scheme->SetActivePreset(0);
    if (!Shows(scene, 0)) state.SkipWithError("the first preset was not applied");
    announced = 0;
    int preset = 0;
    for (auto _ : state) {
        preset = 1 - preset;
        scene.scheme->SetActivePreset(preset);
    }
    // Checked once after the loop: pausing the clock at every switch would cost more than it.
    if (announced != static_cast<int>(state.iterations()) || !Shows(scene, preset))
        state.SkipWithError("a switch did not recolour every target");
    ColorSchemeManager::OnPresetChanged().Disconnect(token);
}
BENCHMARK(BM_PresetSwitchTwoMaterialTargetsTenListeners)->Unit(benchmark::kMicrosecond);

} // namespace
