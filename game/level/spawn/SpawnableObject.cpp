/*
 * Lets several listeners share the single removal callback by wrapping the old one and the new one
 * in a function that calls both, and runs it from a copy.
 */
#include "game/level/spawn/SpawnableObject.h"

#include "engine/types/TypeRegistry.h"

namespace Brimrock::Level {

void SpawnableObject::AddOnRemoved(RemovedCallback handler)
{
    if (!handler) return;
    // Copied out, since SetOnRemoved below overwrites the stored callback that OnRemoved refers
    // to.
    RemovedCallback previous = OnRemoved();
    if (!previous) {
        SetOnRemoved(std::move(handler));
        return;
    }
    SetOnRemoved([previous = std::move(previous), handler = std::move(handler)] {
        previous();
        handler();
    });
}

void SpawnableObject::InvokeOnRemoved() const
{
    // A copy: the callback may replace itself while it runs.
    const RemovedCallback callback = OnRemoved();
    if (callback) callback();
}

} // namespace Brimrock::Level

BRIM_TYPE(Brimrock::Level::SpawnableObject, "Brimrock.Level", .Base<Engine::MonoBehaviour>())
