/*
 * Registers the NotificationSettings asset type with ScriptableObject as its base.
 */
#include "game/flow/NotificationSettings.h"

#include "engine/content/Serialization.h"

BRIM_ASSET(Brimrock::Flow::NotificationSettings, "Brimrock.Flow", .Base<Engine::ScriptableObject>())
