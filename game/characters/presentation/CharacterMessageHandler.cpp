/*
 * Turns one character's health changes and level-ups into requests for floating text. Initialize
 * stores the anchor, the style list and the spawn area, then subscribes; each event that concerns
 * this character goes through Ask, which looks up the style, draws a start point and passes
 * everything on as a message event. The health listener has to be removed by hand in OnDestroy,
 * while the level-up subscription is tied to the component through AddTo.
 */
#include "game/characters/presentation/CharacterMessageHandler.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/rx/AddTo.h"
#include "game/characters/ICharacterManager.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"

#include <cstdlib>

namespace Brimrock::Character::Messages {

using Services::Events::DamageType;

std::string GetMessageIdByCharacterState(const CharacterMessagesInfo* info, CharacterStateType state)
{
    if (!info) return {};
    for (const MessageInfos& entry : info->characterInfos)
        if (entry.characterState == state) return entry.messageType;
    return {};
}

std::string HealthChangeText(int amount, bool isCritical)
{
    // In 64 bits, so the loss of the smallest int still has its digits.
    std::string text = amount <= 0 ? "-" : "+";
    // The magnitude carries no sign of its own, so the one chosen above is the only one: -40 from
    // a critical hit gives "-", then "40", then "!".
    text += std::to_string(std::llabs(static_cast<long long>(amount)));
    if (isCritical) text += "!";
    return text;
}

CharacterStateType HealthChangeState(int amount, bool isCritical, DamageType damageType)
{
    // A typed hit outranks the critical flag: critical Fire damage yields FireDamaged, and only
    // the "!" in the text still tells that it was critical.
    switch (damageType) {
    case DamageType::None:
        if (isCritical) return CharacterStateType::CriticallyDamaged;
        return amount <= 0 ? CharacterStateType::Damaged : CharacterStateType::Healed;
    case DamageType::Fire: return CharacterStateType::FireDamaged;
    case DamageType::Freeze: return CharacterStateType::FreezeDamaged;
    case DamageType::Lightning: return CharacterStateType::LightningDamaged;
    }
    // Reached only by a value without a case above, which is then styled as plain damage.
    return CharacterStateType::Damaged;
}

void CharacterMessageHandler::Initialize(ICharacterManager* manager, std::shared_ptr<Services::Events::IEventsService> events,
                                         Engine::Transform* messagesRoot, const std::shared_ptr<Data::CharacterInfo>& info)
{
    messagesRoot_ = messagesRoot;
    events_ = std::move(events);
    manager_ = manager;
    info_ = info ? info->GetCharacterMessagesInfo() : nullptr;
    // With the default sizes x runs from -0.5 to 0.5 and y from 1.0 to 1.5 relative to the anchor.
    // The sizes are read here only, so changing them later has no effect until the next
    // Initialize.
    positionsBounds_ = Engine::Rect(-MessagesSpawnRectSize.x * 0.5f, MessagesSpawnOffset, MessagesSpawnRectSize.x,
                                    MessagesSpawnRectSize.y);
    // The listeners are added once, but they read manager_ and info_ when they fire, so values
    // stored by a later call still reach them.
    if (!events_ || listening_) return;
    listening_ = true;
    events_->CharacterEvents().OnHealthChanged().Add(
        Services::Events::ListenerId::Of(this),
        [this](int amount, int, Engine::Object* sender, bool isCritical, DamageType damageType) {
            // The event reports every character's changes, hence the sender test. Without the zero
            // test a change of 0 would appear as "-0".
            if (amount == 0 || !Services::Events::IsSameObject(sender, manager_)) return;
            Ask(HealthChangeState(amount, isCritical, damageType), HealthChangeText(amount, isCritical),
                HealthChangeDuration);
        });
    Engine::AddTo(events_->CharacterExperienceEvents().ExperienceLevelIncreased()->Subscribe(
                      [this](const std::shared_ptr<Services::Events::ExperienceInfo>& levelUp) {
                          if (levelUp && levelUp->Sender() && levelUp->Sender() == manager_)
                              Ask(CharacterStateType::LevelUp, LevelUpText, LevelUpDuration);
                      }),
                  this);
}

Engine::Vector3 CharacterMessageHandler::MessagePosition() const
{
    Engine::Transform* root = messagesRoot_.Get();
    // Once the anchor is gone, the component's own position stands in for it.
    const Engine::Vector3 anchor = root ? root->Position() : GetTransform()->Position();
    // Where a number starts is a look: it draws from the presentation generator, so the
    // enemies' numbers, shown only with their health bars, move no gameplay draw.
    Engine::RandomGenerator& random = Engine::Random::Presentation();
    const float x = random.Range(positionsBounds_.XMin(), positionsBounds_.XMax());
    const float y = random.Range(positionsBounds_.YMin(), positionsBounds_.YMax());
    // The offset is added in world axes, so a turned anchor does not tilt the area.
    return anchor + Engine::Vector3(x, y, 0.0f);
}

void CharacterMessageHandler::Ask(CharacterStateType state, const std::string& text, float duration)
{
    if (!events_) return;
    events_->MessageEvents().AskForMessage(messagesRoot_.Get(), GetMessageIdByCharacterState(info_.get(), state), text,
                                           duration, MessagePosition());
}

void CharacterMessageHandler::OnDestroy()
{
    // The listener captures this, so it must leave the list before the component goes; the flag
    // makes a handler that never subscribed skip the removal.
    if (!listening_) return;
    listening_ = false;
    if (events_) events_->CharacterEvents().OnHealthChanged().Remove(Services::Events::ListenerId::Of(this));
}

} // namespace Brimrock::Character::Messages

BRIM_COMPONENT(Brimrock::Character::Messages::CharacterMessageHandler, "Brimrock.Character.Messages")
