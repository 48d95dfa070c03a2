// Which floating-message style a character kind shows in which situation. One asset per
// kind, referenced by hero and enemy records.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"

#include <string>
#include <vector>

namespace Brimrock::Character::Messages {

enum class CharacterStateType {
    None = 0,
    Damaged = 1,
    CriticallyDamaged = 2,
    Healed = 3,
    LevelUp = 4,
    FreezeDamaged = 5,
    LightningDamaged = 6,
    FireDamaged = 7,
};

struct MessageInfos {
    CharacterStateType characterState = CharacterStateType::None;
    std::string messageType; // a message type of the message table
    BRIM_FIELDS(characterState, messageType)
};

class CharacterMessagesInfo : public Engine::ScriptableObject {
public:
    std::vector<MessageInfos> characterInfos;
    BRIM_FIELDS(characterInfos)
};

} // namespace Brimrock::Character::Messages
