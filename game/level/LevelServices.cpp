// Type registrations of the level's hub services: the hub finds each implementation by
// its registered name and builds it through the constructor registered here.
#include "engine/types/TypeRegistry.h"
#include "game/level/AssetServices.h"
#include "game/level/EnemyService.h"
#include "game/level/IndicatorServiceImpl.h"
#include "game/level/LevelService.h"
#include "game/level/MessageService.h"
#include "game/level/VFXService.h"

using namespace Brimrock::Level;
using EventsPtr = std::shared_ptr<Brimrock::Services::Events::IEventsService>;

BRIM_INTERFACE(ILevelService, "Brimrock.Level")
BRIM_INTERFACE(IAssetServices, "Brimrock.Level")
BRIM_INTERFACE(IEnemyService, "Brimrock.Level")
BRIM_INTERFACE(IVfxService, "Brimrock.Level")
BRIM_INTERFACE(IMessageService, "Brimrock.Level")
BRIM_INTERFACE(IIndicatorService, "Brimrock.Level")

BRIM_TYPE(LevelService, "Brimrock.Level",
          .Implements<ILevelService>()
              .Ctor<std::shared_ptr<IAssetServices>, EventsPtr, std::shared_ptr<Brimrock::Character::IHeroesGroupService>>())
BRIM_TYPE(AssetServices, "Brimrock.Level", .Implements<IAssetServices>().Ctor<EventsPtr>())
BRIM_TYPE(EnemyService, "Brimrock.Level", .Implements<IEnemyService>().Ctor<EventsPtr>())
BRIM_TYPE(VFXService, "Brimrock.Level", .Implements<IVfxService>())
BRIM_TYPE(MessageService, "Brimrock.Level", .Implements<IMessageService>().Ctor<EventsPtr>())
BRIM_TYPE(IndicatorServiceImpl, "Brimrock.Level", .Implements<IIndicatorService>().Ctor<EventsPtr>())
