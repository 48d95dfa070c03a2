// Watchers of GameObject::SetActive: each is told of every change of an object's own
// active state (ActiveSelf), after the state changed and before the components hear of
// it. What keeps lists of resting objects (an object pool) follows them this way instead
// of walking its objects to find one. Main thread only; a watcher must not add or remove
// watchers while it is being told.
#pragma once

namespace Engine {

class GameObject;

using ActiveSelfWatcher = void (*)(GameObject& object);

// Adding one already there, or removing one that is not, does nothing.
void AddActiveSelfWatcher(ActiveSelfWatcher watcher);
void RemoveActiveSelfWatcher(ActiveSelfWatcher watcher);

} // namespace Engine
