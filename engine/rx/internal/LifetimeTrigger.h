// The hidden component that holds the subscriptions bound to its object (AddTo).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/types/Disposable.h"

#include <cstddef>
#include <vector>

namespace Engine::detail::rx {

class LifetimeTrigger final : public Component {
public:
    LifetimeTrigger();
    ~LifetimeTrigger() override;

    // `component` is empty for a binding to the object itself.
    void Add(DisposablePtr disposable, Component* component);
    // Releases the bindings of components destroyed on their own; true when bindings
    // to components remain.
    bool ReleaseDestroyedComponents();
    bool HasComponentBindings() const { return componentBindings_ > 0; }
    std::size_t BindingCount() const { return bindings_.size(); }

    void OnDestroy() override;

private:
    struct Binding {
        DisposablePtr disposable;
        Handle<Component> component;
        bool toComponent = false;
    };

    void ReleaseAll();
    void DropDisposed();

    std::vector<Binding> bindings_;
    std::size_t componentBindings_ = 0;
    std::size_t pruneAt_ = 16;
};

} // namespace Engine::detail::rx
