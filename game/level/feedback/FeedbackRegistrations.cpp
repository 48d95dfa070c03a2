// Type registrations of the in-level feedback: the hub finds its three services by their
// registered names and builds them through the constructors registered here; the
// indicators controller and the blinker are components of the in-game screen's content.
#include "engine/content/Serialization.h"
#include "engine/types/TypeRegistry.h"
#include "game/level/feedback/IndicatorServiceImpl.h"
#include "game/level/feedback/IndicatorsController.h"
#include "game/level/feedback/MessageService.h"
#include "game/level/feedback/ScreenBlinker.h"
#include "game/level/feedback/VFXService.h"

using namespace Brimrock::Level;
using EventsPtr = std::shared_ptr<Brimrock::Services::Events::IEventsService>;

BRIM_TYPE(VFXService, "Brimrock.Level", .Implements<IVfxService>())
BRIM_TYPE(MessageService, "Brimrock.Level", .Implements<IMessageService>().Ctor<EventsPtr>())
BRIM_TYPE(IndicatorServiceImpl, "Brimrock.Level", .Implements<IIndicatorService>().Ctor<EventsPtr>())

BRIM_COMPONENT(IndicatorsController, "Brimrock.Level")
BRIM_COMPONENT(ScreenBlinker, "Brimrock.Level")
