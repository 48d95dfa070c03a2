/*
 * Decides at start-up whether the application may run, and keeps a list of A/B test-data classes
 * as text. The availability check reads its record from the container it is given and reports
 * through one of two callbacks before it returns. The list stores names rather than type handles,
 * so it can live in an asset; handles are looked up again on reading.
 */
#include "framework/startup/RemoteAvailability.h"

#include "engine/content/Serialization.h"
#include "framework/common/CustomDebug.h"
#include "framework/common/ModuleRecords.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/startup/ModuleContracts.h"
#include "framework/startup/Services.h"

#include <algorithm>

namespace Modules::General {

using Corvel::CustomDebug;

// With a null container or no A/B service there is nothing to check, and the step completes as
// allowed. Either callback may be empty; the outcome is then only logged.
void RemoteAvailabilityService::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container,
                                                  OnComplete onCompleteCallback, OnError onErrorCallback)
{
    auto fail = [&] {
        if (onErrorCallback) onErrorCallback(this, InitializationStatus::Failed);
    };
    if (auto abTests = container ? Corvel::Ioc::GetService<IAbTestService>(*container) : nullptr) {
        std::shared_ptr<RemoteAvailabilityAbTestData> data;
        try {
            data = abTests->GetTestData<RemoteAvailabilityAbTestData>();
        } catch (const std::exception& e) {
            // Required A/B data that is missing or not ready ends the start-up with
            // Failed rather than leaving the queue waiting.
            CustomDebug::LogError(std::string("[RemoteAvailabilityService] InitializeService: ") + e.what());
            fail();
            return;
        }
        // A lookup that succeeds with a null record is handled apart from one that throws, and
        // must be caught before data is dereferenced below.
        if (!data) {
            CustomDebug::LogError("[RemoteAvailabilityService] InitializeService: the A/B service holds no RemoteAvailabilityAbTestData");
            fail();
            return;
        }
        if (!data->IsApplicationEnabled()) {
            // The popup comes from the process-wide registry, not from the container argument.
            // Without a popup service the step still fails, just with nothing on screen.
            if (auto popups = Services::SystemPopupService()) popups->ShowPopupWithoutButtons(PopupTitle, PopupMessage);
            CustomDebug::LogError("Application is not allowed to run");
            fail();
            return;
        }
    }
    CustomDebug::Log("Application is allowed to run");
    if (onCompleteCallback) onCompleteCallback();
}

namespace {

// The framework's own module first, then the name as written.
Engine::TypeId ResolveClass(const std::string& name)
{
    // The first lookup gets the whole text. If it finds nothing, the part before the first comma
    // is tried: "Game.AdsData, Game" becomes "Game.AdsData". A name without a comma gets no second
    // lookup.
    if (Engine::TypeId t = Engine::TypeRegistry::FindByName(name)) return t;
    const auto comma = name.find(',');
    if (comma != std::string::npos) return Engine::TypeRegistry::FindByFullName(name.substr(0, comma));
    return nullptr;
}

} // namespace

void RequiredAbDataStorage::AddTestData(Engine::TypeId type)
{
    if (!type) return;
    const std::string name = type->AssemblyQualifiedName();
    // Entries are compared as text, so adding a class twice leaves one entry and keeps its
    // position.
    if (std::find(requiredAbDataClasses.begin(), requiredAbDataClasses.end(), name) == requiredAbDataClasses.end())
        requiredAbDataClasses.push_back(name);
}

void RequiredAbDataStorage::RemoveTestData(Engine::TypeId type)
{
    if (!type) return;
    auto it = std::find(requiredAbDataClasses.begin(), requiredAbDataClasses.end(), type->AssemblyQualifiedName());
    // Erases the first match only, which is enough while entries are added through AddTestData.
    if (it != requiredAbDataClasses.end()) requiredAbDataClasses.erase(it);
}

std::vector<Engine::TypeId> RequiredAbDataStorage::GetAllTestDataTypes() const
{
    std::vector<Engine::TypeId> types;
    // Skipped names make the result shorter than the list, so do not pair the two by index.
    for (const std::string& name : requiredAbDataClasses)
        if (Engine::TypeId t = ResolveClass(name)) types.push_back(t);
    return types;
}

} // namespace Modules::General

BRIM_TYPE(Modules::General::RemoteAvailabilityService, "Modules.General",
          .Implements<Modules::General::IInitializableService>()
          .Attribute(Modules::General::InitQueueServiceAttribute(3)))
BRIM_ASSET(Modules::General::RequiredAbDataStorage, "Modules.General")
