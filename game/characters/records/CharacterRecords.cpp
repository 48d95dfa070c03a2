// Content registration of the character records.
#include "engine/content/Serialization.h"
#include "game/characters/records/CameraData.h"
#include "game/characters/records/CharacterMessagesInfo.h"
#include "game/characters/records/PushParameters.h"

// PushParameters derives from Engine::Object and is registered as a plain record without a base,
// while the two assets below name ScriptableObject as theirs.
BRIM_RECORD(Brimrock::Character::PushParameters, "Brimrock.Character")
BRIM_ASSET(Brimrock::Character::Messages::CharacterMessagesInfo, "Brimrock.Character.Messages",
           .Base<Engine::ScriptableObject>())
BRIM_ASSET(Brimrock::Data::Game::CameraData, "Brimrock.Data.Game", .Base<Engine::ScriptableObject>())
