/*
 * Forwards a component's name and tag to its game object, with fallbacks while it has none, and
 * passes enabled changes to ObjectLifecycle.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/internal/RuntimeState.h"

namespace Engine {

void Component::AttachTo(GameObject* owner)
{
    gameObject_ = owner;
    transform_ = owner->GetTransform();
    ownerActive_ = owner->ActiveInHierarchy();
}

const std::string& Component::Name() const
{
    // Static because a reference to it is returned and must outlive the call.
    static const std::string empty;
    return gameObject_ ? gameObject_->Name() : empty;
}

void Component::SetName(std::string name)
{
    if (gameObject_) gameObject_->SetName(std::move(name));
}

const std::string& Component::Tag() const
{
    static const std::string untagged = "Untagged";
    return gameObject_ ? gameObject_->Tag() : untagged;
}

// Without an owner, this is true for "Untagged" only.
bool Component::CompareTag(std::string_view tag) const { return Tag() == tag; }

bool Component::OnMessage(std::string_view, const std::any&) { return false; }

void Component::SetEnabledFlag(bool enabled)
{
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Without an owner, or once destroyed, the flag changes but no refresh runs.
    if (gameObject_ && !destroyed_) ObjectLifecycle::Refresh(this);
}

} // namespace Engine
