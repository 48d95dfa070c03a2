// Type registrations of the level's hub services: the hub finds each implementation by
// its registered name and builds it through the constructor registered here (the
// feedback services register theirs in feedback/FeedbackRegistrations.cpp).
#include "engine/types/TypeRegistry.h"
#include "game/level/AssetServices.h"
#include "game/level/EnemyService.h"
#include "game/level/IIndicatorService.h"
#include "game/level/IMessageService.h"
#include "game/level/IVfxService.h"
#include "game/level/LevelService.h"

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
