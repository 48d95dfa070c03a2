/*
 * Enters the advertising types in the type registry, each class with the interface it implements;
 * AdvertisingManagerSettings is marked NoDefaultCtor because its constructor needs three
 * arguments.
 */
#include "modules/advertising/AdvertisingManagerSettings.h"

#include "engine/types/TypeRegistry.h"

BRIM_INTERFACE(Modules::Advertising::IAdsNecessaryInfo, "Modules.Advertising")
BRIM_TYPE(Modules::Advertising::AdsNecessaryInfoServiceImplementation, "Modules.Advertising",
          .Implements<Modules::Advertising::IAdsNecessaryInfo>())
BRIM_TYPE(Modules::Advertising::DefaultAdvertisingTestData, "Modules.Advertising",
          .Implements<Modules::General::IAbTestData>())
BRIM_TYPE(Modules::Advertising::AdvertisingManagerSettings, "Modules.Advertising",
          .Implements<Modules::General::IAdvertisingManagerSettings>().NoDefaultCtor())
