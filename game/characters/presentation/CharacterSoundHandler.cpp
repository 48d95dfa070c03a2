#include "game/characters/presentation/CharacterSoundHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/ModuleContracts.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/services/core/ISoundService.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Character {

namespace {

// Returns null when the character, its record or the sound info is missing, which both callers
// treat as silence. The pointer is borrowed from the record, so use it at once and do not store
// it.
const Data::CharacterSoundInfo* SoundsOf(ICharacterManager* character)
{
    auto info = character ? character->CharacterInfo() : nullptr;
    return info ? info->SoundInfo() : nullptr;
}

} // namespace

CharacterSoundHandler::CharacterSoundHandler(ICharacterManager* characterManager) : characterManager_(characterManager)
{
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events || !characterManager_) return;
    auto& characters = events->CharacterEvents();
    // Only the own character's attacks; the character is the handler's for its life.
    attackKey_ = Services::Events::ListenerKey(characterManager_);
    characters.OnCharacterAttack().AddFor(attackKey_, Services::Events::ListenerId::Of(this), [this](ICharacterManager* attacker) {
        if (attacker == characterManager_) PlayAttackSound(attacker);
    });
    listensToAttacks_ = true;
    damaged_ = characters.SubscribeCharacterDamagedOf(characterManager_, [this](const Services::Events::CharacterDamagedInfoPtr& info) {
        if (info && info->Target() == characterManager_) PlayDamageTakenSound(info->Target());
    });
    // Both end with the root; the listener list has no lifetime binding of its own, so the
    // root's end also removes the attack listener.
    rootBinding_ = Engine::AddTo(Engine::Disposable::Create([this] { Detach(); }), characterManager_->Root());
}

CharacterSoundHandler::~CharacterSoundHandler()
{
    // Disposed here, the binding never calls back into a handler that is gone.
    if (rootBinding_) rootBinding_->Dispose();
    // Detach can run twice, through the binding and here; the second pass finds damaged_ null and
    // the flag false and does nothing.
    Detach();
}

void CharacterSoundHandler::Detach()
{
    if (damaged_) {
        Engine::DisposablePtr damaged = std::move(damaged_);
        damaged->Dispose();
    }
    if (!listensToAttacks_) return;
    listensToAttacks_ = false;
    if (auto events = Services::ServicesHub::Instance().EventsService())
        events->CharacterEvents().OnCharacterAttack().RemoveFor(attackKey_, Services::Events::ListenerId::Of(this));
}

void CharacterSoundHandler::PlayAttackSound(ICharacterManager* attacker)
{
    if (const Data::CharacterSoundInfo* sounds = SoundsOf(attacker)) PlaySound(sounds->AttackSoundName(), CenterPosition());
}

void CharacterSoundHandler::PlayDamageTakenSound(ICharacterManager* target)
{
    if (const Data::CharacterSoundInfo* sounds = SoundsOf(target))
        PlaySound(sounds->HitTakenSoundName(), CenterPosition());
}

void CharacterSoundHandler::PlaySound(const std::string& soundName, const Engine::Vector3& position)
{
    if (soundName.empty()) return;
    // A name found missing once is not asked for again: the table is read at start-up.
    if (reportedMissing_.find(soundName) != reportedMissing_.end()) return;
    auto sound = Services::ServicesHub::Instance().SoundService();
    if (!sound) return;
    // A name the sound table lacks is a content fault; it must not cut the hit's or the
    // attack's delivery short for the listeners after this one, and is answered, not
    // thrown, so that finding it costs no exception in the middle of a fight.
    bool known = true;
    sound->TryPlaySound(soundName, position, known);
    if (!known && reportedMissing_.insert(soundName).second)
        Corvel::CustomDebug::LogWarningFormat(std::string("[CharacterSoundHandler] ") +
                                                  Modules::General::ISoundManager::SoundNotFoundFormat,
                                              soundName);
}

Engine::Vector3 CharacterSoundHandler::CenterPosition() const
{
    // Looked up for each sound, so it follows the moving body and a skin that is set later;
    // without a skin centre the root is used, and without a root the world origin.
    ISkinHandler* skin = characterManager_ ? characterManager_->SkinHandler() : nullptr;
    if (Engine::Transform* center = skin ? skin->CharacterCenter() : nullptr) return center->Position();
    Engine::GameObject* root = characterManager_ ? characterManager_->Root() : nullptr;
    return root ? root->GetTransform()->Position() : Engine::Vector3::zero;
}

} // namespace Brimrock::Character
