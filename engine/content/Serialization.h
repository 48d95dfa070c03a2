// Registration of the classes that content files name.
//
//   BRIM_COMPONENT(Mover, "Game.Movement")       // a component a prefab can hold
//   BRIM_ASSET(HeroesData, "Game.Data")          // a data record a file or a "$type" can name
//   BRIM_RECORD(RangeAttackSkill, "Game.Combat", .Base<AttackSkill>())
//
// Each registers the class with the type registry (the optional rest is a builder
// chain, as for BRIM_TYPE) and its JSON readers; components also get what
// Instantiate needs.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/ComponentType.h"
#include "engine/types/TypeRegistry.h"

#define BRIM_COMPONENT(T, NS, ...)                                                              \
    static const bool BRIM_TYPES_CAT(brimComponentRegistration_, __COUNTER__) =                 \
        ((void)(::Engine::TypeBuilder<T>(NS, #T) __VA_ARGS__), ::Engine::Json::RegisterJsonType<T>(), \
         (void)::Engine::ComponentTypeOf<T>(), true);

#define BRIM_ASSET(T, NS, ...)                                                                  \
    static const bool BRIM_TYPES_CAT(brimAssetRegistration_, __COUNTER__) =                     \
        ((void)(::Engine::TypeBuilder<T>(NS, #T) __VA_ARGS__), ::Engine::Json::RegisterJsonType<T>(), true);

#define BRIM_RECORD(T, NS, ...) BRIM_ASSET(T, NS __VA_OPT__(, ) __VA_ARGS__)
