/*
 * Turns UI events into observable streams in two ways. Pointer streams go through a trigger
 * component on the owner's object, whose subject is shared by its subscribers and completed in
 * OnDestroy. Control streams add one listener to the control's UiEvent for each subscription and
 * remove it on dispose. They hold the control by handle and look it up again each time, so a
 * subscription may outlive it.
 */
#include "engine/ui/UiObservables.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace Engine {

ObservablePtr<PointerEventData> ObservablePointerTrigger::AsObservable()
{
    // The subject is made on the first request; until then Publish drops events and OnDestroy has
    // nothing to complete.
    if (!subject_) subject_ = std::make_shared<Subject<PointerEventData>>();
    return subject_->AsObservable();
}

void ObservablePointerTrigger::Publish(const PointerEventData& eventData)
{
    if (subject_) subject_->OnNext(eventData);
}

void ObservablePointerTrigger::OnDestroy()
{
    if (subject_) subject_->OnCompleted();
}

namespace {

template <class Trigger>
ObservablePtr<PointerEventData> TriggerStream(UIBehaviour* owner)
{
    // A dead owner has no object to carry a trigger, so the caller gets an empty stream.
    if (!IsAlive(owner)) return Observable::Empty<PointerEventData>();
    // Later requests for the same kind find the existing trigger and share its subject.
    return owner->GetGameObject()->GetOrAddComponent<Trigger>()->AsObservable();
}

} // namespace

ObservablePtr<PointerEventData> UIBehaviour::OnPointerClickAsObservable()
{
    return TriggerStream<ObservablePointerClickTrigger>(this);
}
ObservablePtr<PointerEventData> UIBehaviour::OnPointerDownAsObservable()
{
    return TriggerStream<ObservablePointerDownTrigger>(this);
}
ObservablePtr<PointerEventData> UIBehaviour::OnPointerUpAsObservable()
{
    return TriggerStream<ObservablePointerUpTrigger>(this);
}
ObservablePtr<PointerEventData> UIBehaviour::OnBeginDragAsObservable()
{
    return TriggerStream<ObservableBeginDragTrigger>(this);
}
ObservablePtr<PointerEventData> UIBehaviour::OnDragAsObservable() { return TriggerStream<ObservableDragTrigger>(this); }
ObservablePtr<PointerEventData> UIBehaviour::OnEndDragAsObservable()
{
    return TriggerStream<ObservableEndDragTrigger>(this);
}

ObservablePtr<Unit> Button::OnClickAsObservable()
{
    Handle<Button> self(this);
    // Nothing is attached until someone subscribes, and each subscriber gets its own listener. A
    // button already dead by then yields no events and an empty disposable. Unlike the pointer
    // streams, this one sends no completion when the button is destroyed.
    return Observable::Create<Unit>([self](std::shared_ptr<IObserver<Unit>> observer) -> DisposablePtr {
        Button* b = self.Get();
        if (!b) return Disposable::Empty();
        const UiListenerId id = b->onClick.AddListener([observer] { observer->OnNext(Unit::Default); });
        return Disposable::Create([self, id] {
            if (Button* alive = self.Get()) alive->onClick.RemoveListener(id);
        });
    });
}

ObservablePtr<bool> Toggle::OnValueChangedAsObservable()
{
    Handle<Toggle> self(this);
    // Runs at subscription time, so the first value is the state at that moment and not the one
    // when the stream was made.
    return detail::EventAsObservable<bool>(this, &Toggle::onValueChanged, [self]() -> std::optional<bool> {
        if (Toggle* t = self.Get()) return t->IsOn();
        return std::nullopt;
    });
}

ObservablePtr<float> Slider::OnValueChangedAsObservable()
{
    Handle<Slider> self(this);
    return detail::EventAsObservable<float>(this, &Slider::onValueChanged, [self]() -> std::optional<float> {
        if (Slider* s = self.Get()) return s->Value();
        return std::nullopt;
    });
}

ObservablePtr<Vector2> ScrollRect::OnValueChangedAsObservable()
{
    // Without an initial function, subscribers hear only of later changes.
    return detail::EventAsObservable<Vector2>(this, &ScrollRect::onValueChanged);
}

ObservablePtr<int> Dropdown::OnValueChangedAsObservable()
{
    return detail::EventAsObservable<int>(this, &Dropdown::onValueChanged);
}

ObservablePtr<std::string> InputField::OnValueChangedAsObservable()
{
    Handle<InputField> self(this);
    // The event passes its text by const reference; EventAsObservable decays that type, so the
    // stream carries std::string values.
    return detail::EventAsObservable<const std::string&>(
        this, &InputField::onValueChanged, [self]() -> std::optional<std::string> {
            if (InputField* f = self.Get()) return f->GetText();
            return std::nullopt;
        });
}

ObservablePtr<std::string> InputField::OnEndEditAsObservable()
{
    // No initial value here: an edit that ended before the subscription is not reported.
    return detail::EventAsObservable<const std::string&>(this, &InputField::onEndEdit);
}

} // namespace Engine
