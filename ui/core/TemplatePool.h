// A pool of copies of one template, recycled by deactivating them. The pool never
// shrinks; copies are made under the pool's parent keeping their local placement.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Objects.h"
#include "engine/types/Exceptions.h"

#include <type_traits>
#include <vector>

namespace Pellik::Utils {

template <class T>
class TemplatePool {
    static_assert(std::is_base_of_v<Engine::Component, T>, "TemplatePool<T>: T must be a component");

public:
    // Deactivates the template, then makes `capacity` inactive copies.
    TemplatePool(T* templateComponent, Engine::Transform* parent, int capacity)
        : _template(templateComponent), _parent(parent)
    {
        if (!templateComponent) throw Engine::ArgumentNullException("template");
        templateComponent->GetGameObject()->SetActive(false);
        for (int i = 0; i < capacity; ++i) MakeCopy()->GetGameObject()->SetActive(false);
    }

    // The first inactive copy, activated; a new active copy when every copy is in use.
    T* GetFirstAvailable()
    {
        for (const Engine::Handle<T>& copy : _instantiatedTemplates) {
            T* live = copy.Get();
            if (live && !live->GetGameObject()->ActiveSelf()) {
                live->GetGameObject()->SetActive(true);
                return live;
            }
        }
        T* made = MakeCopy();
        made->GetGameObject()->SetActive(true);
        return made;
    }

    // Deactivates one of the pool's copies; anything else is left alone.
    void Release(T* copy)
    {
        if (!copy) return;
        for (const Engine::Handle<T>& own : _instantiatedTemplates)
            if (own.Get() == copy) {
                copy->GetGameObject()->SetActive(false);
                return;
            }
    }

    void ReleaseAll()
    {
        for (const Engine::Handle<T>& copy : _instantiatedTemplates)
            if (T* live = copy.Get()) live->GetGameObject()->SetActive(false);
    }

    void SetAllToScaleOne()
    {
        for (const Engine::Handle<T>& copy : _instantiatedTemplates)
            if (T* live = copy.Get()) live->GetTransform()->SetLocalScale(Engine::Vector3::one);
    }

    // The copies active now, in pool order. A list taken at the call, so copies made
    // while the caller walks it do not disturb the walk.
    std::vector<T*> GetActiveTemplates() const
    {
        std::vector<T*> active;
        for (const Engine::Handle<T>& copy : _instantiatedTemplates)
            if (T* live = copy.Get(); live && live->GetGameObject()->ActiveSelf()) active.push_back(live);
        return active;
    }

    // Every copy ever made, in order of creation.
    const std::vector<Engine::Handle<T>>& Copies() const { return _instantiatedTemplates; }

private:
    T* MakeCopy()
    {
        T* source = _template.Get();
        if (!source) throw Engine::InvalidOperationException("The template of the pool was destroyed");
        T* copy = Engine::Instantiate(source, _parent.Get(), false);
        _instantiatedTemplates.emplace_back(copy);
        return copy;
    }

    Engine::Handle<T> _template;
    Engine::Handle<Engine::Transform> _parent;
    std::vector<Engine::Handle<T>> _instantiatedTemplates;
};

} // namespace Pellik::Utils
