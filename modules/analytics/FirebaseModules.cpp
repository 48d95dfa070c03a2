/*
 * Implements the modules that FirebaseManager starts and forwards to. Analytics calls go straight
 * to static SDK functions, so those modules hold no state of their own. Each Initialize must end
 * by running its callback, since the manager's next round waits for it; all but the dependency
 * check do so before returning. That check finishes later in an SDK callback, which is why its
 * module guards the app pointer with a mutex. The macros at the end register the interfaces and
 * classes with the engine's type registry.
 */
#include "modules/analytics/FirebaseModules.h"

#include "framework/common/CustomDebug.h"

namespace Modules::Firebase {

using Corvel::CustomDebug;
using Engine::Sdk::FirebaseSdk;

namespace {

std::string BoolText(bool value) { return value ? "True" : "False"; }

// The format must contain "{0}": without it find returns npos and replace throws
// std::out_of_range. Only the first occurrence is filled, so "Set user consent to {0}" with "True"
// becomes "Set user consent to True".
std::string WithValue(const char* format, const std::string& value)
{
    std::string text = format;
    text.replace(text.find("{0}"), 3, value);
    return text;
}

// Calling an empty std::function throws std::bad_function_call, so a start without a callback is
// accepted here.
void Done(const std::function<void()>& done)
{
    if (done) done();
}

} // namespace

void FirebaseAnalyticsImplementation::Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done)
{
    Done(done);
}

void FirebaseAnalyticsImplementation::SetUserConsent(bool isConsentAvailable)
{
    // One line before the SDK call and one after it: a log with only the first shows that the call
    // did not return normally.
    CustomDebug::Log(WithValue(RequestedConsentFormat, BoolText(isConsentAvailable)));
    FirebaseSdk::SetAnalyticsCollectionEnabled(isConsentAvailable);
    CustomDebug::Log(WithValue(ConsentFormat, BoolText(isConsentAvailable)));
}

void FirebaseAnalyticsImplementation::LogEvent(const std::string& eventName, const std::optional<FirebaseParameters>& parameters)
{
    // A present but empty list is treated like an absent one, so the SDK overload with parameters
    // always gets at least one.
    if (!parameters || parameters->empty()) FirebaseSdk::LogEvent(eventName);
    else FirebaseSdk::LogEvent(eventName, *parameters);
}

void FirebaseAnalyticsImplementation::SetUserProperty(const std::string& propertyName, const std::string& propertyValue)
{
    FirebaseSdk::SetUserProperty(propertyName, propertyValue);
}

void FirebaseAnalyticsImplementation::SetScreenName(const std::string& screenName, const std::string& screenClass)
{
    FirebaseSdk::SetCurrentScreen(screenName, screenClass);
}

void FirebaseAnalyticsImplementation::SetUserId(const std::string& userId) { FirebaseSdk::SetUserId(userId); }

void FirebaseAnalyticsDummy::Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) { Done(done); }

void FirebaseCrashlyticsImplementation::Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done)
{
    Done(done);
}

void FirebaseCrashlyticsDummy::Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) { Done(done); }

void FirebaseDatabaseDummy::Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) { Done(done); }

// The data is discarded and the callback hears false before this returns, on the caller's thread.
// Callers must be ready for an answer inside their own call.
void FirebaseDatabaseDummy::SetUserData(const std::string&, std::function<void(bool)> callback)
{
    if (callback) callback(false);
}

void FirebaseDatabaseDummy::GetUserData(std::function<void(const std::string&)> callback)
{
    if (callback) callback(std::string());
}

void FirebaseAuthenticationDummy::Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) { Done(done); }

// Refuses every token at once, in keeping with IsLoggedIn, which is always false for this module.
void FirebaseAuthenticationDummy::SignIn(const std::string&, std::function<void(bool)> callback)
{
    if (callback) callback(false);
}

void FirebaseRemoteConfigDummy::Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done)
{
    // Raised before the callback, so subscribers hear the result before this module counts as
    // started. Only those connected before Initialize are told.
    if (!onRemoteConfigFetch_.Empty()) onRemoteConfigFetch_.Emit(false);
    Done(done);
}

void FirebaseInitializationImplementation::Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done)
{
    // The pending check holds only a weak reference, so it does not keep a replaced module alive.
    // The module must be owned by a shared pointer for this to work.
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    FirebaseSdk::CheckAndFixDependenciesAsync([weak, done = std::move(done)](Engine::Sdk::DependencyStatus status) {
        if (status == Engine::Sdk::DependencyStatus::Available) {
            auto app = FirebaseSdk::DefaultInstance();
            // If the module is gone the app is not kept, but the rest of the callback still runs.
            // The cast is sound because the weak pointer was made from this same object.
            if (auto self = std::static_pointer_cast<FirebaseInitializationImplementation>(weak.lock())) {
                // The callback may run on another thread while FirebaseApp reads the pointer.
                std::lock_guard lock(self->mutex_);
                self->firebaseApp_ = std::move(app);
            }
            if (CustomDebug::Enable) FirebaseSdk::SetLogLevel(Engine::Sdk::FirebaseLogLevel::Debug);
        } else {
            // firebaseApp_ is left as it was, which is null on a first start.
            CustomDebug::LogError(WithValue(DependencyErrorFormat, Engine::Sdk::DependencyStatusName(status)));
        }
        // Runs on both paths: unavailable dependencies are logged, but the modules of lower
        // priority still start.
        Done(done);
    });
}

// Gives null until a check has ended with Available, so callers must test the result even after
// Initialize has returned.
std::shared_ptr<Engine::Sdk::FirebaseApp> FirebaseInitializationImplementation::FirebaseApp() const
{
    std::lock_guard lock(mutex_);
    return firebaseApp_;
}

void FirebaseInitializationDummy::Initialize(const std::shared_ptr<ZuFirebaseSettings>&, std::function<void()> done) { Done(done); }

} // namespace Modules::Firebase

// Puts the namespace and the registry module name in one place for the interfaces below; undefined
// again right after them.
#define BRIM_FIREBASE_INTERFACE(Name) BRIM_INTERFACE(Modules::Firebase::Name, "Modules.Firebase")
BRIM_FIREBASE_INTERFACE(IFirebaseModule)
BRIM_FIREBASE_INTERFACE(IFirebaseAnalytics)
BRIM_FIREBASE_INTERFACE(IFirebaseAuthentication)
BRIM_FIREBASE_INTERFACE(IFirebaseCrashlytics)
BRIM_FIREBASE_INTERFACE(IFirebaseDatabase)
BRIM_FIREBASE_INTERFACE(IFirebaseInitialization)
BRIM_FIREBASE_INTERFACE(IFirebaseRemoteConfig)
#undef BRIM_FIREBASE_INTERFACE

BRIM_TYPE(Modules::Firebase::FirebaseAnalyticsImplementation, "Modules.Firebase",
          .Implements<Modules::Firebase::IFirebaseAnalytics>())
BRIM_TYPE(Modules::Firebase::FirebaseAnalyticsAttribution, "Modules.Firebase",
          .Base<Modules::Firebase::FirebaseAnalyticsImplementation>())
BRIM_TYPE(Modules::Firebase::FirebaseAnalyticsDummy, "Modules.Firebase", .Implements<Modules::Firebase::IFirebaseAnalytics>())
BRIM_TYPE(Modules::Firebase::FirebaseCrashlyticsImplementation, "Modules.Firebase",
          .Implements<Modules::Firebase::IFirebaseCrashlytics>())
BRIM_TYPE(Modules::Firebase::FirebaseCrashlyticsDummy, "Modules.Firebase", .Implements<Modules::Firebase::IFirebaseCrashlytics>())
BRIM_TYPE(Modules::Firebase::FirebaseDatabaseDummy, "Modules.Firebase", .Implements<Modules::Firebase::IFirebaseDatabase>())
BRIM_TYPE(Modules::Firebase::FirebaseAuthenticationDummy, "Modules.Firebase",
          .Implements<Modules::Firebase::IFirebaseAuthentication>())
BRIM_TYPE(Modules::Firebase::FirebaseRemoteConfigDummy, "Modules.Firebase", .Implements<Modules::Firebase::IFirebaseRemoteConfig>())
BRIM_TYPE(Modules::Firebase::FirebaseInitializationImplementation, "Modules.Firebase",
          .Implements<Modules::Firebase::IFirebaseInitialization>())
BRIM_TYPE(Modules::Firebase::FirebaseInitializationDummy, "Modules.Firebase",
          .Implements<Modules::Firebase::IFirebaseInitialization>())
