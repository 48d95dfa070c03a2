/*
 * Registers the settings type under its interface, without a default constructor because
 * construction requires arguments.
 */
#include "meta/ads/AdvertisingManagerSettings.h"

#include "engine/types/TypeRegistry.h"

BRIM_TYPE(Modules::Advertising::AdvertisingManagerSettings, "Modules.Advertising",
          .Implements<Modules::General::IAdvertisingManagerSettings>().NoDefaultCtor())
