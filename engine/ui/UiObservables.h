// Streams of UI events: a UiEvent as an observable, and the hidden trigger components
// behind UIBehaviour's pointer streams.
#pragma once

#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UiEvent.h"

#include <memory>
#include <optional>

namespace Engine {

namespace detail {

// A listener is added on subscribe and removed on dispose; `owner` keeps the event's
// component from being read after it died. `initial` is delivered first when set.
template <class T, class Owner, class Event>
ObservablePtr<std::decay_t<T>> EventAsObservable(Owner* owner, Event Owner::*event,
                                                 std::function<std::optional<std::decay_t<T>>()> initial = {})
{
    using V = std::decay_t<T>;
    Handle<Owner> handle(owner);
    return Observable::Create<V>([handle, event, initial](std::shared_ptr<IObserver<V>> observer) -> DisposablePtr {
        Owner* o = handle.Get();
        if (!o) return Disposable::Empty();
        if (initial)
            if (auto first = initial()) observer->OnNext(*first);
        const UiListenerId id = (o->*event).AddListener([observer](T value) { observer->OnNext(value); });
        return Disposable::Create([handle, event, id] {
            if (Owner* alive = handle.Get()) (alive->*event).RemoveListener(id);
        });
    });
}

} // namespace detail

// The base of the trigger components: a subject completed when the object goes.
class ObservablePointerTrigger : public MonoBehaviour {
public:
    ObservablePtr<PointerEventData> AsObservable();
    void OnDestroy() override;

protected:
    void Publish(const PointerEventData& eventData);

private:
    SubjectPtr<PointerEventData> subject_;
};

class ObservablePointerClickTrigger : public ObservablePointerTrigger, public IPointerClickHandler {
public:
    void OnPointerClick(PointerEventData& e) override { Publish(e); }
};
class ObservablePointerDownTrigger : public ObservablePointerTrigger, public IPointerDownHandler {
public:
    void OnPointerDown(PointerEventData& e) override { Publish(e); }
};
class ObservablePointerUpTrigger : public ObservablePointerTrigger, public IPointerUpHandler {
public:
    void OnPointerUp(PointerEventData& e) override { Publish(e); }
};
class ObservableBeginDragTrigger : public ObservablePointerTrigger, public IBeginDragHandler {
public:
    void OnBeginDrag(PointerEventData& e) override { Publish(e); }
};
class ObservableDragTrigger : public ObservablePointerTrigger, public IDragHandler {
public:
    void OnDrag(PointerEventData& e) override { Publish(e); }
};
class ObservableEndDragTrigger : public ObservablePointerTrigger, public IEndDragHandler {
public:
    void OnEndDrag(PointerEventData& e) override { Publish(e); }
};

} // namespace Engine
