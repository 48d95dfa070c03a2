// The developer menu's door to the stats re-import: a step of the initialization queue
// (order 10, registered under IGoogleSpreadsheetService) whose start does nothing but
// report success, and whose RefreshData re-imports the hero sheet, then the enemy sheet,
// into the data hub's records with the access token the settings hold at that moment.
//
// The shipped queue configuration does not list it (a normal start has no credentials). A
// developer build adds the binding
//   {"serviceClass": "Brimrock.Content.GoogleSpreadsheetService, Brimrock"}
// to its InitializationQueueConfiguration (or calls
// InitializationQueue::Instance().AddService<GoogleSpreadsheetService>() before Apply).
#pragma once

#include "engine/threading/Task.h"
#include "engine/types/Object.h"
#include "framework/startup/Initialization.h"
#include "game/services/content/CommonContentSettings.h"

#include <functional>
#include <memory>

namespace Brimrock::Content {

class IGoogleSpreadsheetService : public Modules::General::IInitializableService {
public:
    using OnRefreshed = std::function<void(bool heroesUpdated, bool enemiesUpdated)>;
    // Hero sheet, then enemy sheet (never both at once), then onComplete (may be empty)
    // once. A sheet that does not answer 200 reports false and the next one is still
    // fetched; a row with an unknown key faults the task and onComplete is not called.
    virtual Engine::Task<void> RefreshData(OnRefreshed onComplete = {}) = 0;
};

class GoogleSpreadsheetService final : public Engine::Object, public IGoogleSpreadsheetService {
public:
    static constexpr int InitQueueOrder = 10;

    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;
    Engine::Task<void> RefreshData(OnRefreshed onComplete = {}) override;

    static std::shared_ptr<CommonContentSettings> GetCommonContentSettings();
};

} // namespace Brimrock::Content
