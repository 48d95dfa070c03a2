// What the hero and the enemy managers share: the slots of ICharacterManager, the blocked
// and impaled flags, the stats handler they own, and the assembly steps both run.
//
// The parts that later work brings (buffs, behaviour skills) read as none until
// their step of the managers' Initialize adds them; the steps already stand in the
// assembly order.
//
// Ownership: component parts live on the root object and end with it; the stats handler
// and the sound handler are owned here and stop listening when the root is destroyed.
// Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/presentation/AppearHandlers.h"
#include "game/characters/presentation/BlinkAndShake.h"
#include "game/characters/presentation/CharacterSoundHandler.h"
#include "game/characters/presentation/SkinHandler.h"
#include "game/characters/stats/StatsHandler.h"

#include <memory>
#include <vector>

namespace Brimrock::Data {
class AbilityInfo;
}

namespace Brimrock::Character {

class CharacterManager : public Engine::MonoBehaviour, public ICharacterManager {
public:
    // --- ICharacterManager ---
    bool IsBlocked() const override { return isInBlock_; }
    // Stores the value and reports every write as CharacterBlocked, changed or not.
    void SetIsBlocked(bool value) override;
    bool IsImpaled() const override { return isImpaled_; }
    void SetIsImpaled(bool value) override { isImpaled_ = value; }
    Engine::GameObject* Root() const override { return root_.Get(); }
    IStatsHandler* StatsHandler() const override { return statsHandler_.get(); }
    IMovementController* MovementController() const override { return movementController_; }
    Combat::IAttackController* AttackController() const override { return attackController_; }
    ISkinHandler* SkinHandler() const override { return skinHandler_.Get(); }
    Combat::IBuffsHandler* BuffsHandler() const override { return buffsHandler_; }
    ICharacterAppearHandler* CharacterAppearHandler() const override { return appearHandler_.Get(); }
    Combat::ICharacterBehaviorSkillController* BehaviorSkillController() const override
    {
        return behaviorSkillController_;
    }
    Combat::AbilitiesHandler* AbilitiesHandler() const override { return abilitiesHandler_; }

    // The stats handler and the skin as their own classes.
    Character::StatsHandler* CharacterStats() const { return statsHandler_.get(); }
    Skins::SkinHandler* Skin() const { return skinHandler_.Get(); }
    CharacterSoundHandler* SoundHandler() const { return soundHandler_.get(); }
    BlinkTweener* Blink() const { return blink_.Get(); }

    void OnDestroy() override;

protected:
    // Step 1 of both assemblies.
    void StoreRoot(Engine::GameObject* root, Skins::SkinHandler* skin);
    void CreateStatsHandler(const Character::Stats& stats, std::unique_ptr<IDamageFilter> filter,
                            std::unique_ptr<ComboCounter> combo);
    // The attack and hit sounds.
    void CreateSoundHandler();
    // The fall-down entrance every character makes.
    void AddAppearHandler(std::shared_ptr<Data::CharacterVfxsInfo> vfxInfo);
    // The rim glow of the root's models.
    void AddBlinkTweener();
    // Each blocked-by-aim report of the mover becomes an IsBlocked write.
    void HookBlockedByAim();
    // The record's start abilities, in list order, through the abilities handler.
    void AddStartAbilities(const std::vector<std::shared_ptr<Data::AbilityInfo>>& abilities);
    // The buffs handler on the root, bound to this character.
    void AddBuffsHandler();

    // Slots that later parts fill; the parts live on the root, so plain pointers.
    IMovementController* movementController_ = nullptr;
    Combat::IAttackController* attackController_ = nullptr;
    Combat::IBuffsHandler* buffsHandler_ = nullptr;
    Combat::ICharacterBehaviorSkillController* behaviorSkillController_ = nullptr;
    Combat::AbilitiesHandler* abilitiesHandler_ = nullptr;

private:
    bool isInBlock_ = false;
    bool isImpaled_ = false;
    Engine::Handle<Engine::GameObject> root_;
    Engine::Handle<Skins::SkinHandler> skinHandler_;
    Engine::Handle<FallDownAppearHandler> appearHandler_;
    std::unique_ptr<Character::StatsHandler> statsHandler_;
    std::unique_ptr<CharacterSoundHandler> soundHandler_;
    Engine::Handle<BlinkTweener> blink_;
    bool hookedMover_ = false;
};

} // namespace Brimrock::Character
