// The start-up step that lets the remote test configuration switch the application
// off for a user, and the settings asset that lists the A/B test-data classes the A/B
// service must know.
#pragma once

#include "engine/types/TypeRegistry.h"
#include "framework/common/ScriptableSingleton.h"
#include "framework/startup/Initialization.h"

#include <memory>
#include <string>
#include <vector>

namespace Modules::General {

// A step of the initialization queue (order 3, registered under no interface). Asks
// the A/B service, when there is one, for its RemoteAvailabilityAbTestData; when that
// says the application is disabled, shows the native popup without buttons (when a
// popup service is registered), logs the error and reports Failed, so the start-up
// never completes. An A/B service that is not ready, or holds no such record, also
// makes it report Failed with the error logged.
class RemoteAvailabilityService final : public Engine::Object, public IInitializableService {
public:
    static constexpr const char* PopupTitle = "Error";
    static constexpr const char* PopupMessage = "Sorry, this game is unavailable in your country";

    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;
};

// Marks a module's field whose A/B test-data class the A/B service must provide.
// Nothing reads it at run time; several may sit on one field.
struct RequiredAbData {};

class RequiredAbDataStorage final : public Corvel::ScriptableSingleton<RequiredAbDataStorage> {
public:
    // Assembly-qualified names ("Namespace.Class, Module") of A/B test-data classes.
    std::vector<std::string> requiredAbDataClasses;
    BRIM_FIELDS(requiredAbDataClasses)

    // Appends the class's assembly-qualified name unless the list holds it.
    void AddTestData(Engine::TypeId type);
    // Removes that name when the list holds it.
    void RemoveTestData(Engine::TypeId type);
    // The listed classes in list order; names that resolve to no class are left out.
    std::vector<Engine::TypeId> GetAllTestDataTypes() const;
};

} // namespace Modules::General
