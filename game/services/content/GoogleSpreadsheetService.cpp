/*
 * Re-imports the hero records and then the enemy records on request, and registers the service for
 * the initialization queue. The two imports share the data hub and run strictly in turn, each
 * logging its own outcome. Their two results are kept apart and handed together to the caller's
 * callback at the end.
 */
#include "game/services/content/GoogleSpreadsheetService.h"

#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/services/content/CharacterStatsImport.h"
#include "game/services/data/DataHub.h"

namespace Brimrock::Content {

using Corvel::CustomDebug;

void GoogleSpreadsheetService::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer>, OnComplete onCompleteCallback,
                                                 OnError)
{
    // There is nothing to prepare, so completion is reported inside the call itself; the container
    // and the error callback are not used.
    if (onCompleteCallback) onCompleteCallback();
}

Engine::Task<void> GoogleSpreadsheetService::RefreshData(OnRefreshed onComplete)
{
    // Keeps the service alive across both awaits, even if its last outside owner lets go
    // meanwhile.
    auto self = std::static_pointer_cast<GoogleSpreadsheetService>(shared_from_this());
    auto& hub = Data::DataHub::Instance();

    // A false result is only logged and the enemy import still runs, but an exception leaves the
    // coroutine here and skips both that import and onComplete.
    const bool heroesOk = co_await CharacterStatsImport::ReimportContent(hub.Heroes());
    if (heroesOk) CustomDebug::Log("[GoogleSpreadsheetService] RefreshData heroes data update success");
    else CustomDebug::LogError("RefreshData heroes data update error");

    const bool enemiesOk = co_await CharacterStatsImport::ReimportContent(hub.Enemies());
    if (enemiesOk) CustomDebug::Log("[GoogleSpreadsheetService] RefreshData enemies data update success");
    else CustomDebug::LogError("RefreshData enemies data update error");

    // With the heroes refused and the enemies imported, for instance, this calls onComplete(false,
    // true).
    if (onComplete) onComplete(heroesOk, enemiesOk);
}

std::shared_ptr<CommonContentSettings> GoogleSpreadsheetService::GetCommonContentSettings()
{
    return CommonContentSettings::Instance();
}

} // namespace Brimrock::Content

BRIM_INTERFACE(Brimrock::Content::IGoogleSpreadsheetService, "Brimrock.Content",
               .Implements<Modules::General::IInitializableService>())
BRIM_TYPE(Brimrock::Content::GoogleSpreadsheetService, "Brimrock.Content",
          .Implements<Brimrock::Content::IGoogleSpreadsheetService>()
          .Implements<Modules::General::IInitializableService>()
          .Attribute(Modules::General::InitQueueServiceAttribute(
              Brimrock::Content::GoogleSpreadsheetService::InitQueueOrder,
              Engine::TypeOf<Brimrock::Content::IGoogleSpreadsheetService>())))
