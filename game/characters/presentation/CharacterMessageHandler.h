// The numbers that float up over a character when its health changes ("-25", "+10", "-40!"
// after a critical hit) and "LEVEL UP" over a hero that gains a level. The style of each
// message comes from the character's message list by situation (damage, critical damage,
// heal, level-up, and the fire, freeze and lightning kinds, which keep their "!" when
// critical); the text starts at a random point of a small area above the skin's
// health-bar anchor and is shown by the message service.
//
// Health changes show for 0.35 s, a level-up for 1 s; a change of 0 shows nothing. A
// situation the list lacks is asked for with an empty style, which the message service
// reports and does not show. Every hero gets a handler; an enemy only with its health bar. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/characters/records/CharacterMessagesInfo.h"
#include "game/services/events/CharacterDamagedInfo.h"

#include <memory>
#include <string>

namespace Engine {
class Transform;
}
namespace Brimrock::Data {
class CharacterInfo;
}
namespace Brimrock::Services::Events {
class IEventsService;
}
namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Character::Messages {

// The style of the first entry for the state; empty when none matches.
std::string GetMessageIdByCharacterState(const CharacterMessagesInfo* info, CharacterStateType state);

// The text and the situation of one health change (amount not 0).
std::string HealthChangeText(int amount, bool isCritical);
CharacterStateType HealthChangeState(int amount, bool isCritical, Services::Events::DamageType damageType);

class CharacterMessageHandler final : public Engine::MonoBehaviour {
public:
    static constexpr float HealthChangeDuration = 0.35f;
    static constexpr float LevelUpDuration = 1.0f;
    static constexpr const char* LevelUpText = "LEVEL UP";

    // Width and height of the area messages start in, and the height of its lower edge
    // above the anchor.
    Engine::Vector2 MessagesSpawnRectSize{1.0f, 0.5f};
    float MessagesSpawnOffset = 1.0f;

    void Initialize(ICharacterManager* manager, std::shared_ptr<Services::Events::IEventsService> events,
                    Engine::Transform* messagesRoot, const std::shared_ptr<Data::CharacterInfo>& info);

    const Engine::Rect& PositionsBounds() const { return positionsBounds_; }

    void OnDestroy() override;

private:
    Engine::Vector3 MessagePosition() const;
    void Ask(CharacterStateType state, const std::string& text, float duration);

    Engine::Handle<Engine::Transform> messagesRoot_;
    Engine::Rect positionsBounds_;
    ICharacterManager* manager_ = nullptr;
    std::shared_ptr<Services::Events::IEventsService> events_;
    std::shared_ptr<CharacterMessagesInfo> info_;
    bool listening_ = false;
};

} // namespace Brimrock::Character::Messages
