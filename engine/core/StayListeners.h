// Which objects have a component that handles the physics stay messages.
#pragma once

namespace Engine {

class GameObject;

// Whether a live component of the object's own (not its children's) overrides
// OnCollisionStay / OnTriggerStay: counted as components are attached and leave, so the
// physics world, which asks for every touching pair after every step, walks the
// components of the few objects that have one only.
bool HearsCollisionStay(const GameObject& go);
bool HearsTriggerStay(const GameObject& go);
// Whether any object at all hears them.
bool AnyHearsCollisionStay();
bool AnyHearsTriggerStay();

} // namespace Engine
