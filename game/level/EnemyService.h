// The enemy service the services hub builds with the event bus; it lives with the enemy
// code in game/level/enemies.
#pragma once

#include "game/level/enemies/EnemyService.h"
