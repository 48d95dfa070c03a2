/*
 * Keeps one process-wide list of modules keyed by interface type and forwards each operation to
 * the module registered at that moment. Callers get a shared pointer copied under the mutex, so
 * module code runs with the lock released and may call back into the manager. Initialize checks
 * the consent flag, may swap the analytics module, then sorts a snapshot of the list and hands it
 * to StartModuleAt. That method starts one group of equal priority and schedules itself for the
 * next until the snapshot is used up.
 */
#include "modules/analytics/FirebaseManager.h"

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/threading/ThreadPool.h"
#include "framework/common/CustomDebug.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace Modules::Firebase {

using Corvel::CustomDebug;

namespace {

// Makes new module objects on every call, so the list put back at shutdown shares nothing with the
// one used before. The order here survives the stable sort in Initialize among modules of equal
// priority.
FirebaseManager::ModuleMap DefaultModules()
{
    return {
        {Engine::TypeOf<IFirebaseAnalytics>(), std::make_shared<FirebaseAnalyticsImplementation>()},
        {Engine::TypeOf<IFirebaseAuthentication>(), std::make_shared<FirebaseAuthenticationDummy>()},
        {Engine::TypeOf<IFirebaseCrashlytics>(), std::make_shared<FirebaseCrashlyticsImplementation>()},
        {Engine::TypeOf<IFirebaseDatabase>(), std::make_shared<FirebaseDatabaseDummy>()},
        {Engine::TypeOf<IFirebaseInitialization>(), std::make_shared<FirebaseInitializationImplementation>()},
        {Engine::TypeOf<IFirebaseRemoteConfig>(), std::make_shared<FirebaseRemoteConfigDummy>()},
    };
}

struct State {
    std::mutex mutex;
    FirebaseManager::ModuleMap modules = DefaultModules();
    bool isConsentSpecified = false;
};

// The state is allocated once and never deleted, so it can still be reached while other statics
// are being destroyed. The second static exists only for its initializer, which connects the
// shutdown handler exactly once, on the first call.
State& TheState()
{
    static auto* state = new State();
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] {
                                    auto& s = TheState();
                                    // Built before the lock is taken, so the module constructors
                                    // do not run under the mutex.
                                    auto fresh = DefaultModules();
                                    std::lock_guard lock(s.mutex);
                                    s.modules = std::move(fresh);
                                    s.isConsentSpecified = false;
                                }),
                                true);
    (void)hooked;
    return *state;
}

// These four helpers return null when the interface has no entry, when its entry holds null, or
// when the held object does not implement the interface. That is why the forwarding methods below
// test the result.
std::shared_ptr<IFirebaseAnalytics> Analytics() { return FirebaseManager::GetModule<IFirebaseAnalytics>(); }
std::shared_ptr<IFirebaseRemoteConfig> RemoteConfig() { return FirebaseManager::GetModule<IFirebaseRemoteConfig>(); }
std::shared_ptr<IFirebaseAuthentication> Authentication() { return FirebaseManager::GetModule<IFirebaseAuthentication>(); }
std::shared_ptr<IFirebaseDatabase> Database() { return FirebaseManager::GetModule<IFirebaseDatabase>(); }

} // namespace

Engine::Signal<>& FirebaseManager::OnInitialize()
{
    // Separate from the state above, so the shutdown handler there does not disconnect its
    // subscribers.
    static auto* signal = new Engine::Signal<>();
    return *signal;
}

FirebaseManager::ModuleMap FirebaseManager::FirebaseModules()
{
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.modules;
}

std::shared_ptr<IFirebaseModule> FirebaseManager::GetModule(Engine::TypeId moduleInterface)
{
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    for (const auto& [type, module] : s.modules)
        if (type == moduleInterface) return module;
    return nullptr;
}

void FirebaseManager::SetModule(Engine::TypeId moduleInterface, std::shared_ptr<IFirebaseModule> module)
{
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    for (auto& [type, held] : s.modules)
        if (type == moduleInterface) {
            // Replacing in place keeps the module's position, and with it its order among equal
            // priorities. A null module leaves the entry in the list, and Initialize passes over
            // it.
            held = std::move(module);
            return;
        }
    s.modules.emplace_back(moduleInterface, std::move(module));
}

bool FirebaseManager::IsConsentSpecified()
{
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.isConsentSpecified;
}

void FirebaseManager::SetUserConsent(bool isConsentAvailable)
{
    // Must stay ahead of the lock: Analytics takes the same mutex, which is not recursive, so
    // calling it with the lock held would deadlock.
    if (auto analytics = Analytics()) analytics->SetUserConsent(isConsentAvailable);
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    // Records that an answer was given, not which one: refusing consent also allows Initialize to
    // go on.
    s.isConsentSpecified = true;
}

void FirebaseManager::Initialize(const std::shared_ptr<ZuFirebaseSettings>& settings)
{
    if (!IsConsentSpecified()) {
        CustomDebug::LogError(MissingConsentMessage);
        Engine::Application::Quit(1);
        return;
    }
    // The consent given earlier went through the previous module. The default one passes it
    // straight to the SDK, so the replacement need not be told again.
    if (!settings || !settings->ShouldSendGameAnalytics())
        SetModule<IFirebaseAnalytics>(std::make_shared<FirebaseAnalyticsAttribution>());
    // The snapshot fixes the modules of this run: a later SetModule does not change it. Null
    // entries are left out because the sort and StartModuleAt dereference every element.
    auto modules = std::make_shared<std::vector<std::shared_ptr<IFirebaseModule>>>();
    for (const auto& [type, module] : FirebaseModules())
        if (module) modules->push_back(module);
    std::stable_sort(modules->begin(), modules->end(),
                     [](const auto& a, const auto& b) { return a->InitializationPriority() > b->InitializationPriority(); });
    StartModuleAt(std::move(modules), 0, settings);
}

void FirebaseManager::StartModuleAt(std::shared_ptr<const std::vector<std::shared_ptr<IFirebaseModule>>> modules,
                                    std::size_t index, std::shared_ptr<ZuFirebaseSettings> settings)
{
    // Reached after the last group, or at once on the caller's thread if the list is empty.
    if (index >= modules->size()) {
        OnInitialize().Emit();
        return;
    }
    // Finds the end of the group by comparing neighbours, which relies on the sorted order. With
    // priorities 100, 0, 0, 0, 0, 0, index 0 gives end 1, index 1 gives end 6, and index 6 raises
    // the signal.
    std::size_t end = index + 1;
    while (end < modules->size() && (*modules)[end]->InitializationPriority() == (*modules)[end - 1]->InitializationPriority())
        ++end;
    // The next round starts when the last module of this one has ended, whichever that is
    // and whatever thread it ends on.
    auto remaining = std::make_shared<std::atomic<std::size_t>>(end - index);
    auto roundEnded = [modules, end, settings, remaining] {
        // fetch_sub returns the value before the subtraction, so in a group of five the calls see
        // 5, 4, 3, 2, 1 and only the last goes on. This depends on each module calling its
        // callback exactly once: a missing call stalls the start.
        if (remaining->fetch_sub(1) != 1) return;
        Engine::ThreadPool::Shared().Run([modules, end, settings] { StartModuleAt(modules, end, settings); });
    };
    // The counter already holds the whole group, so a module that ends inside its own Initialize
    // cannot close the round before the others are started.
    for (std::size_t i = index; i < end; ++i) (*modules)[i]->Initialize(settings, roundEnded);
}

void FirebaseManager::LogEvent(const std::string& eventName, const std::optional<FirebaseParameters>& parameters)
{
    // Without an analytics module the event is dropped, not queued for later.
    if (auto analytics = Analytics()) analytics->LogEvent(eventName, parameters);
}

void FirebaseManager::SetUserProperty(const std::string& propertyName, const std::string& propertyValue)
{
    if (auto analytics = Analytics()) analytics->SetUserProperty(propertyName, propertyValue);
}

void FirebaseManager::SetScreenName(const std::string& screenName, const std::string& screenClass)
{
    if (auto analytics = Analytics()) analytics->SetScreenName(screenName, screenClass);
}

void FirebaseManager::SetUserId(const std::string& userId)
{
    if (auto analytics = Analytics()) analytics->SetUserId(userId);
}

float FirebaseManager::GetRemoteSettingsFloat(const std::string& key)
{
    auto config = RemoteConfig();
    return config ? config->GetRemoteSettingsFloat(key) : 0.0f;
}

int FirebaseManager::GetRemoteSettingsInt(const std::string& key)
{
    auto config = RemoteConfig();
    return config ? config->GetRemoteSettingsInt(key) : 0;
}

bool FirebaseManager::GetRemoteSettingsBool(const std::string& key)
{
    auto config = RemoteConfig();
    return config && config->GetRemoteSettingsBool(key);
}

std::string FirebaseManager::GetRemoteSettingsString(const std::string& key)
{
    auto config = RemoteConfig();
    return config ? config->GetRemoteSettingsString(key) : std::string();
}

bool FirebaseManager::IsLoggedIn()
{
    auto authentication = Authentication();
    return authentication && authentication->IsLoggedIn();
}

void FirebaseManager::SignIn(const std::string& token, std::function<void(bool)> callback)
{
    // Without a registered module the callback is not called at all, whereas
    // FirebaseAuthenticationDummy answers false.
    if (auto authentication = Authentication()) authentication->SignIn(token, std::move(callback));
}

void FirebaseManager::SetUserData(const std::string& data, std::function<void(bool)> callback)
{
    if (auto database = Database()) database->SetUserData(data, std::move(callback));
}

void FirebaseManager::GetUserData(std::function<void(const std::string&)> callback)
{
    if (auto database = Database()) database->GetUserData(std::move(callback));
}

} // namespace Modules::Firebase
