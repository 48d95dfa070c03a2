/*
 * Finds Java classes through a bridge and caches the handle in a state held per facade. The
 * header's template registers its state once with TrackFacade, then passes it to FacadeClass
 * whenever it needs the handle. Shutdown locks the registry first and a state second, so code
 * holding a state's lock must not call TrackFacade.
 */
#include "platform/native/ZuAndroidJavaSingletone.h"

#include "engine/core/Runtime.h"

#include <vector>

namespace ZunKit::Internal {

namespace {

struct Tracked {
    std::mutex mutex;
    std::vector<FacadeState*> states;
};

Tracked& TheTracked()
{
    static auto* tracked = new Tracked();
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] {
        std::lock_guard lock(TheTracked().mutex);
        for (FacadeState* s : TheTracked().states) {
            std::lock_guard stateLock(s->mutex);
            s->className.clear();
            s->handle.reset();
            s->bridge.reset();
        }
    }), true);
    (void)hooked;
    return *tracked;
}

} // namespace

FacadeState& TrackFacade(FacadeState& state)
{
    auto& t = TheTracked();
    std::lock_guard lock(t.mutex);
    t.states.push_back(&state);
    return state;
}

std::string JavaClassPath(const std::string& className) { return "com.zunkit." + className + "." + className; }

std::shared_ptr<Engine::Sdk::JavaClass> FacadeClass(FacadeState& state, std::string_view typeName, std::string_view classPath,
                                                    const std::shared_ptr<Engine::Sdk::IJavaBridge>& bridge)
{
    std::lock_guard lock(state.mutex);
    // A bridge that is gone locks to null and a replaced one to another pointer, so the class is
    // looked up again.
    if (state.handle && state.bridge.lock() == bridge) return state.handle;
    if (state.className.empty()) state.className = std::string(typeName);
    // If FindClass throws, handle and bridge stay as they were and the next call tries again.
    state.handle = bridge->FindClass(classPath.empty() ? JavaClassPath(state.className) : std::string(classPath));
    state.bridge = bridge;
    return state.handle;
}

} // namespace ZunKit::Internal
