#include "engine/audio/internal/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace Engine::Internal {

std::vector<AudioSource*>& EnabledSources()
{
    // Never deleted, so the reference stays valid while other statics are destroyed at exit.
    static auto* list = new std::vector<AudioSource*>();
    return *list;
}

std::size_t& AwakeSources()
{
    static std::size_t count = 0;
    return count;
}

std::vector<AudioListener*>& EnabledListeners()
{
    static auto* list = new std::vector<AudioListener*>();
    return *list;
}

ListenerState& Listener()
{
    static auto* state = new ListenerState();
    return *state;
}

namespace {

bool RegisterSystems()
{
    // After the components' Update, so a Play in Update starts counting from the next frame.
    Runtime::AddSystem(FramePhase::Update, 110, "audio.sources", [] {
        static std::vector<Handle<AudioSource>> snapshot;
        const auto& sources = EnabledSources();
        // As much room as the list copied, which has room for every source awake: the
        // copy grows only when a source wakes, never when more of them are enabled at once.
        snapshot.reserve(sources.capacity());
        snapshot.assign(sources.begin(), sources.end());
        const float dt = Engine::Time::UnscaledDeltaTime();
        for (const auto& h : snapshot)
            if (AudioSource* s = h.Get(); s && s->IsActiveAndEnabled()) s->Advance(dt);
    });
    Runtime::ShuttingDown().Connect([] {
        EnabledSources().clear();
        AwakeSources() = 0;
        EnabledListeners().clear();
        Listener() = ListenerState{};
    });
    return true;
}

const bool g_registered = RegisterSystems();

} // namespace

} // namespace Engine::Internal
