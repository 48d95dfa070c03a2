// The view template of each widget model kind: made on first use, it registers the
// templates of the twenty kinds from the resources by their bare names ("SliderWidget",
// "InputWidget" for the three input kinds, ...). A kind whose template is not in the
// content has no template, and the host adds nothing for it.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <string_view>
#include <typeindex>
#include <unordered_map>

namespace Modules::UaMenu {

class WidgetsConfigStorage {
public:
    // The storage of this runtime (made again after the runtime shut down).
    static WidgetsConfigStorage& Instance();

    // A later registration for the same kind replaces the earlier one.
    template <class T>
    void RegisterWidget(Engine::GameObject* viewTemplate)
    {
        templates[std::type_index(typeid(T))] = Engine::Handle<Engine::GameObject>(viewTemplate);
    }
    // The template registered for T, or nullptr.
    template <class T>
    Engine::GameObject* GetTemplate() const
    {
        const auto found = templates.find(std::type_index(typeid(T)));
        return found == templates.end() ? nullptr : found->second.Get();
    }
    // A view template from the resources by its bare name; nullptr when there is none.
    static Engine::GameObject* LoadTemplate(std::string_view name);

    std::unordered_map<std::type_index, Engine::Handle<Engine::GameObject>> templates;

private:
    WidgetsConfigStorage();
};

} // namespace Modules::UaMenu
