// The buffs handler every hero and enemy carries on its root object: it applies buff
// templates by their kind's stacking rules, ticks the held copies on every physics step,
// drops a copy when it reports its expiry, tints the skin by the number of stacks, and
// clears everything when the character dies or its room is finished.
//
// Stacking, per AddBuff:
//  - a summing stack (IBuffStack with ShouldApplySummation) adds a copy while fewer than
//    MaximumStacksNumber of its id are held and tints the skin StackColor[n] (n = stacks
//    held before); at the maximum it calls OverImpact on the first held copy;
//  - a simple stack (IBuffSimpleStack) always adds a copy;
//  - any other buff adds a copy when none of its id is held, else Resets the first one.
// A new copy is in the list before it is applied, so one that ends inside ApplyBuff comes
// and goes within the call. When a summing stack's copy expires, the tint goes to
// StackColor[r] for the r stacks left (the base colour at 0).
//
// Clearing disables every held copy in list order, empties the list and restores the
// skin's base colour. The character's death first tells every copy DieCharacter; the end
// of the room clears without it, so what buffs changed (stats sources, freezes,
// slow-downs, speed-ups that their copy takes back) ends with the room.
//
// A copy that has ended is kept, with its expiry connection, and re-armed for the next
// application of its kind on this character (once nobody else holds it), so that buffs
// coming and going cost no new objects once a fight has seen them.
//
// The tint and the effects anchor come from the bound character's skin. Subscriptions
// live as long as the component. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/rx/Disposables.h"
#include "game/combat/buffs/IBuffsHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Combat {

class BuffsHandler : public Engine::MonoBehaviour, public IBuffsHandler {
public:
    BuffsHandler();
    ~BuffsHandler() override;

    // --- IBuffsHandler ---
    void Initialize(Character::ICharacterManager* manager, Character::IStatsHandler* handler,
                    std::shared_ptr<Services::Events::IEventsService> events, Character::ISkinHandler* skin) override;
    void AddBuff(Character::ICharacterManager* buffSender, const BuffPtr& buff) override;
    bool HasBuff(const std::string& buffName) const override;
    int GetBuffCount() const override { return static_cast<int>(characterBuffs.size()); }
    int GetBuffCount(const std::string& buffId) const override;

    // One physics step of `time` seconds over the held copies, last to first (the engine
    // calls it with the fixed step).
    void Tick(float time);
    // Disables every held copy, empties the list and restores the base colour.
    void Clear();

    // The held copies in the order they were added (tests and tools).
    const std::vector<BuffPtr>& Buffs() const { return characterBuffs; }
    Character::ICharacterManager* Owner() const { return characterManager; }

    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void AddNewCopy(Character::ICharacterManager* buffSender, const IBuff& source);
    // An ended copy of `source`'s kind re-armed from it, with its connection; none when
    // every kept copy is of another kind or still held elsewhere.
    bool TakeSpare(const IBuff& source, BuffPtr& copy, Engine::SignalToken& token);
    void KeepSpare(BuffPtr copy, Engine::SignalToken token);
    void SetStackColor(const IBuffStack& stack, int index);
    void OnBuffExpired(IBuff* buff, Character::ICharacterManager* character);
    void OnCharacterDied();
    // The bound character's skin (the one given to Initialize when it has none).
    Character::ISkinHandler* TintTarget() const;

    Character::ICharacterManager* characterManager = nullptr;
    Character::IStatsHandler* statsHandler = nullptr;
    std::shared_ptr<Services::Events::IEventsService> events;
    Character::ISkinHandler* skin = nullptr;
    std::vector<BuffPtr> characterBuffs;
    // The expiry connection of each held copy, parallel to characterBuffs.
    std::vector<Engine::SignalToken> expiryTokens;
    // Ended copies still connected, and their connections, for re-arming.
    std::vector<BuffPtr> spareBuffs;
    std::vector<Engine::SignalToken> spareTokens;
    // Emptied lists kept for the next death or clearing, so that neither allocates.
    std::vector<BuffPtr> scratchBuffs;
    std::vector<Engine::SignalToken> scratchTokens;
    std::shared_ptr<Engine::CompositeDisposable> disposables;
    bool listensToBuffSet = false;
};

} // namespace Brimrock::Combat
