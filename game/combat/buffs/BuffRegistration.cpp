// Content registration of the buff kinds: a "$type" names a kind by its class.
#include "engine/content/Serialization.h"
#include "game/combat/buffs/BuffKinds.h"

using namespace Brimrock::Combat;

// Registers the two interfaces as plain types and the kinds as records, each with its base. Those
// bases steer BuffsHandler: its casts to IBuffSimpleStack and IBuffStack choose how a repeated
// buff is handled, and IceFreezeBuff gains the second through Implements, not Base.
BRIM_TYPE(IBuff, "Brimrock.Data.SpecialEffects.Buffs", .Base<Engine::Object>())
BRIM_TYPE(IBuffSimpleStack, "Brimrock.Data.SpecialEffects.Buffs", .Base<IBuff>())

BRIM_RECORD(AttackSpeedBuff, "Brimrock.Data.SpecialEffects.Buffs", .Base<IBuffSimpleStack>())
BRIM_RECORD(MoveSpeedBuff, "Brimrock.Data.SpecialEffects.Buffs", .Base<IBuffSimpleStack>())
BRIM_RECORD(StatsBuff, "", .Base<IBuff>())
BRIM_RECORD(DamageOverTimeBuff, "Brimrock.Data.SpecialEffects.Buffs", .Base<IBuff>())
BRIM_RECORD(ChainBuff, "Brimrock.Data.SpecialEffects.Buffs", .Base<IBuff>())
BRIM_RECORD(FreezeBuff, "Brimrock.Data.SpecialEffects.Buffs", .Base<IBuff>())
BRIM_RECORD(IceFreezeBuff, "Brimrock.Data.SpecialEffects.Buffs", .Base<IBuff>().Implements<IBuffStack>())
