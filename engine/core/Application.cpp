/*
 * Keeps the application's settings and quit state in one AppState, and sends the pause, focus and
 * quit events. Each event goes first to the active behaviours and then to the matching signal.
 * Quit stores the exit code and the request, and SendQuit delivers the quit messages at most once
 * until Reset.
 */
#include "engine/core/Application.h"

#include "engine/core/GameObject.h"
#include "engine/core/internal/RuntimeState.h"
#include "engine/io/AppPaths.h"
#include "engine/log/Debug.h"
#include "engine/prefs/PlayerPrefs.h"

#include <cstdlib>

namespace Engine {

namespace {

// quitRequested and quitSent are separate because a request made before the runtime is initialised
// is remembered without any message going out.
struct AppState {
    Application::Info info;
    int targetFrameRate = -1;
    bool runInBackground = false;
    bool focused = true;
    bool quitRequested = false;
    bool quitSent = false;
    int exitCode = 0;
    std::string lastUrl;
    bool reachabilitySet = false;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    // Cached copies of the folders: callers keep references.
    std::string persistent, streaming, cache, data;
};

AppState& App()
{
    // Never deleted, so it stays usable while other statics are being destroyed at exit.
    static auto* s = new AppState();
    return *s;
}

// Collects handles first and calls afterwards, because a message may create or destroy objects and
// upset a direct walk. Behaviours created by a handler are not told, and one disabled by an
// earlier handler is skipped, since its state is asked just before its call.
template <class Fn>
void ForEachBehaviour(Fn&& fn)
{
    std::vector<Handle<Component>> targets;
    for (GameObject* go : GameObject::AllLive())
        for (auto& c : go->Components())
            if (dynamic_cast<MonoBehaviour*>(c.get())) targets.emplace_back(c.get());
    for (auto& h : targets)
        if (auto* m = dynamic_cast<MonoBehaviour*>(h.Get()); m && m->IsActiveAndEnabled())
            detail::SafeCall("application message", [&] { fn(m); });
}

} // namespace

// Each call assigns the string again, so a kept reference follows the new text, but a pointer
// taken from c_str() may not survive the next call.
const std::string& Application::PersistentDataPath() { return App().persistent = AppPaths::PersistentDataPath(); }
const std::string& Application::StreamingAssetsPath() { return App().streaming = AppPaths::StreamingAssetsPath(); }
const std::string& Application::TemporaryCachePath() { return App().cache = AppPaths::TemporaryCachePath(); }
const std::string& Application::DataPath() { return App().data = AppPaths::DataPath(); }

const std::string& Application::Version() { return App().info.version; }
const std::string& Application::Identifier() { return App().info.identifier; }
const std::string& Application::ProductName() { return App().info.productName; }
const std::string& Application::CompanyName() { return App().info.companyName; }
bool Application::IsEditor() { return App().info.isEditor; }
bool Application::IsMobilePlatform()
{
    auto p = App().info.platform;
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}
bool Application::IsDebugBuild() { return App().info.isDebugBuild; }
RuntimePlatform Application::Platform() { return App().info.platform; }
bool Application::IsPlaying() { return detail::State().initialized; }
bool Application::IsFocused() { return App().focused; }

int Application::TargetFrameRate() { return App().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { App().targetFrameRate = fps; }
bool Application::RunInBackground() { return App().runInBackground; }
void Application::SetRunInBackground(bool value) { App().runInBackground = value; }

NetworkReachability Application::InternetReachability()
{
    auto& a = App();
    // The variable is consulted only on the first ask, and only if no value was set before. "1"
    // selects the carrier network; "7" is out of range and leaves the default.
    if (!a.reachabilitySet) {
        if (const char* env = std::getenv("BRIM_REACHABILITY")) {
            int v = std::atoi(env);
            if (v >= 0 && v <= 2) a.reachability = static_cast<NetworkReachability>(v);
        }
        a.reachabilitySet = true;
    }
    return a.reachability;
}

void Application::SetInternetReachability(NetworkReachability value)
{
    App().reachability = value;
    App().reachabilitySet = true;
}

void Application::OpenURL(const std::string& url)
{
    App().lastUrl = url;
    Debug::Log("[Application] OpenURL " + url);
}

const std::string& Application::LastOpenedURL() { return App().lastUrl; }

void Application::Quit(int exitCode)
{
    auto& a = App();
    // Stored before the early return, so a later call can still change the code: Quit(1) then
    // Quit(0) ends with 0.
    a.exitCode = exitCode;
    if (a.quitRequested) return;
    // Set before the messages go out, so a handler that calls Quit again returns early.
    a.quitRequested = true;
    ApplicationAccess::SendQuit();
}

bool Application::QuitRequested() { return App().quitRequested; }
int Application::ExitCode() { return App().exitCode; }

Signal<bool>& Application::FocusChanged()
{
    static auto* s = new Signal<bool>();
    return *s;
}

Signal<bool>& Application::PauseChanged()
{
    static auto* s = new Signal<bool>();
    return *s;
}

Signal<>& Application::Quitting()
{
    static auto* s = new Signal<>();
    return *s;
}

void Application::NotifyPause(bool paused)
{
    ForEachBehaviour([paused](MonoBehaviour* m) { m->OnApplicationPause(paused); });
    PauseChanged().Emit(paused);
}

void Application::NotifyFocus(bool focused)
{
    // Stored before anyone is told, so handlers that ask IsFocused() get the new answer.
    App().focused = focused;
    ForEachBehaviour([focused](MonoBehaviour* m) { m->OnApplicationFocus(focused); });
    FocusChanged().Emit(focused);
}

void Application::Configure(const Info& info) { App().info = info; }

// The preferences are flushed last, so what quit handlers store is written too. Before
// initialisation it returns without setting quitSent, which leaves a later call free to send.
void ApplicationAccess::SendQuit()
{
    auto& a = App();
    if (a.quitSent || !detail::State().initialized) return;
    a.quitSent = true;
    ForEachBehaviour([](MonoBehaviour* m) { m->OnApplicationQuit(); });
    Application::Quitting().Emit();
    // The engine writes the preferences on a clean quit.
    PlayerPrefs::Flush();
}

// Clears only the quit state and focus. The configured info, frame rate, reachability and signal
// connections carry over to the next run.
void ApplicationAccess::Reset()
{
    auto& a = App();
    a.quitRequested = false;
    a.quitSent = false;
    a.exitCode = 0;
    a.focused = true;
}

} // namespace Engine
