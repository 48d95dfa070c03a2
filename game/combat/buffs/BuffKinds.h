// Every buff kind, for callers that make or name buffs in code (tests, tools). Content
// names a kind by its class in "$type": {"$type": "DamageOverTimeBuff", "lifeTime": 2}.
#pragma once

#include "game/combat/buffs/ChainBuff.h"
#include "game/combat/buffs/DamageOverTimeBuff.h"
#include "game/combat/buffs/FreezeBuff.h"
#include "game/combat/buffs/IceFreezeBuff.h"
#include "game/combat/buffs/SpeedBuffs.h"
#include "game/combat/buffs/StatsBuff.h"
