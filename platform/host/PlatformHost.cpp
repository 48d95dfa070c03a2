/*
 * Registers SystemPopupService in the type registry under ISystemPopupService and
 * IInitializableService, with an init-queue attribute of -300 tied to ISystemPopupService.
 */
#include "engine/types/TypeRegistry.h"
#include "platform/host/SystemPopupService.h"

using Modules::General::InitQueueServiceAttribute;
using Modules::General::ISystemPopupService;

BRIM_TYPE(Modules::Platform::SystemPopupService, "Modules.Platform",
          .Implements<ISystemPopupService, Modules::General::IInitializableService>()
              .Attribute(InitQueueServiceAttribute(-300, Engine::TypeOf<ISystemPopupService>())))
