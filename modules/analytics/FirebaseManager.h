// The process-wide hub of the Firebase modules: one module per interface, filled once in
// the order analytics, authentication, crash reporting, database, initialization, remote
// configuration, and the operations that forward to them.
//
// Initialize starts the modules by priority, highest first: the module at the head of the
// list and every following one of the same priority together, then, when all of them have
// ended, the next group on a pool thread; when none is left OnInitialize is raised (on
// that pool thread). Here that makes two rounds: the initialization module (100) alone,
// then the five others. Settings that are missing or say not to send game analytics put
// the attribution module in the analytics module's place first.
//
// Consent must come before Initialize: without it the error MissingConsentMessage is
// logged and the application is asked to quit (exit code 1; the frame loop ends and the
// preferences are written), and nothing starts.
//
// The map and the consent flag are process-wide; the runtime's shutdown puts them back as
// they were at the first use (each run, and each test, starts afresh). Safe from any
// thread.
#pragma once

#include "engine/core/Signal.h"
#include "engine/types/TypeRegistry.h"
#include "modules/analytics/FirebaseModules.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Modules::Firebase {

class FirebaseManager {
public:
    static constexpr const char* MissingConsentMessage = "You should call SetUserConsent method before Initialize!";

    using ModuleMap = std::vector<std::pair<Engine::TypeId, std::shared_ptr<IFirebaseModule>>>;

    // Raised once per Initialize, when the last round has ended; from a pool thread.
    static Engine::Signal<>& OnInitialize();

    // A copy of the module map, in its order.
    static ModuleMap FirebaseModules();
    // The module registered under T (one of the six interfaces), or none.
    template <class T>
    static std::shared_ptr<T> GetModule()
    {
        return std::dynamic_pointer_cast<T>(GetModule(Engine::TypeOf<T>()));
    }
    // Puts `module` in the place of the one registered under T.
    template <class T>
    static void SetModule(std::shared_ptr<T> module)
    {
        SetModule(Engine::TypeOf<T>(), std::static_pointer_cast<IFirebaseModule>(std::move(module)));
    }
    static std::shared_ptr<IFirebaseModule> GetModule(Engine::TypeId moduleInterface);
    static void SetModule(Engine::TypeId moduleInterface, std::shared_ptr<IFirebaseModule> module);

    static bool IsConsentSpecified();
    static void SetUserConsent(bool isConsentAvailable);
    static void Initialize(const std::shared_ptr<ZuFirebaseSettings>& settings);

    static void LogEvent(const std::string& eventName, const std::optional<FirebaseParameters>& parameters);
    static void SetUserProperty(const std::string& propertyName, const std::string& propertyValue);
    static void SetScreenName(const std::string& screenName, const std::string& screenClass);
    static void SetUserId(const std::string& userId);

    static float GetRemoteSettingsFloat(const std::string& key);
    static int GetRemoteSettingsInt(const std::string& key);
    static bool GetRemoteSettingsBool(const std::string& key);
    static std::string GetRemoteSettingsString(const std::string& key);

    static bool IsLoggedIn();
    static void SignIn(const std::string& token, std::function<void(bool)> callback);
    static void SetUserData(const std::string& data, std::function<void(bool)> callback);
    static void GetUserData(std::function<void(const std::string&)> callback);

private:
    static void StartModuleAt(std::shared_ptr<const std::vector<std::shared_ptr<IFirebaseModule>>> modules, std::size_t index,
                              std::shared_ptr<ZuFirebaseSettings> settings);
};

} // namespace Modules::Firebase
