// Binding a subscription's life to a scene object, a component or a disposable set.
//
//   AddTo(Observable::EveryUpdate()->Subscribe([this] { Follow(); }), this);   // this: a component
//   AddTo(hero->Died()->Subscribe(onDied), gameObject);
//   AddTo(subject->Subscribe(handler), disposables_);                      // a CompositeDisposable
//
// A subscription bound to a game object is disposed when that object is destroyed
// (with its parent or on its own), during the destroy, before the object's memory
// goes. Deactivating the object does not release it. A subscription bound to a
// component is released when the component's object is destroyed (as above) or when
// the component alone is destroyed; the latter is noticed at the end of the frame in
// which the destroy took effect (Destroy already takes effect there; after a
// DestroyImmediate of a lone component, release comes at the end of the current or the
// next frame). Binding to a missing (null or destroyed) object or component disposes
// at once. Each overload returns the disposable it was given.
//
// The binding lives in one hidden component per object, added on first use.
#pragma once

#include "engine/rx/Disposables.h"

#include <concepts>
#include <memory>

namespace Engine {

class GameObject;
class Component;

namespace detail::rx {
void BindToGameObject(DisposablePtr disposable, GameObject* gameObject);
void BindToComponent(DisposablePtr disposable, Component* component);
} // namespace detail::rx

template <class D>
    requires std::derived_from<D, IDisposable>
std::shared_ptr<D> AddTo(std::shared_ptr<D> disposable, GameObject* gameObject)
{
    detail::rx::BindToGameObject(disposable, gameObject);
    return disposable;
}

template <class D>
    requires std::derived_from<D, IDisposable>
std::shared_ptr<D> AddTo(std::shared_ptr<D> disposable, Component* component)
{
    detail::rx::BindToComponent(disposable, component);
    return disposable;
}

template <class D>
    requires std::derived_from<D, IDisposable>
std::shared_ptr<D> AddTo(std::shared_ptr<D> disposable, CompositeDisposable& set)
{
    set.Add(disposable);
    return disposable;
}

template <class D>
    requires std::derived_from<D, IDisposable>
std::shared_ptr<D> AddTo(std::shared_ptr<D> disposable, const std::shared_ptr<CompositeDisposable>& set)
{
    set->Add(disposable);
    return disposable;
}

} // namespace Engine
