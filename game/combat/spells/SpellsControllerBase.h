// The squad's mana bar and spell casting for one level.
//
// The bar (the events call it the ultimate progress) runs from 0 to MaxProgress, which
// every room change sets from the locations data's maxManaForLevels. Every change is
// published as ChangeUltimateProgress(Progress, MaxProgress); reaching the maximum from
// below publishes LevelEvents.ManaLimitReached once (or, while LockCompleteEvent is set,
// true on OnManaFilled, and the lock is cleared); the bar stays "filled" until a change
// leaves it below the maximum.
//
// A one-shot spell is used CastTime seconds (scaled, counted per frame) after CastSpell;
// a spell cast while another one counts down replaces it and the countdown goes on. It is
// asked CanUse at the cast and again at the end of the countdown; a refusal drops it
// silently. A permanent spell is used on every hero at once and kept for the level.
//
// The per-frame countdown and the room-change maximum end with Deinitialize or the
// controller, whichever comes first. Main thread only.
#pragma once

#include "engine/rx/Disposables.h"
#include "engine/rx/Observable.h"
#include "engine/rx/Subject.h"
#include "engine/types/Object.h"
#include "game/combat/records/Spells.h"
#include "game/level/LevelWideControllers.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Services::Events {
class IEventsService;
class UltimateInfo;
}
namespace Brimrock::Character {
class ICharacterManager;
class IHeroesGroupService;
}
namespace Brimrock::Level {
class LevelController;
}

namespace Brimrock::Combat {

class SpellsControllerBase : public Engine::Object, public Level::ILevelSpellsController {
public:
    using SpellPtr = Data::Spell::SpellPtr;

    // Takes the events service from the services hub.
    explicit SpellsControllerBase(std::vector<SpellPtr> spells);
    // The same on a given events service (tests).
    SpellsControllerBase(std::vector<SpellPtr> spells, std::shared_ptr<Services::Events::IEventsService> events);
    ~SpellsControllerBase() override;
    SpellsControllerBase(const SpellsControllerBase&) = delete;
    SpellsControllerBase& operator=(const SpellsControllerBase&) = delete;

    // --- the bar ---
    void ChangeProgress(float value) override;
    void TutorCheatFill() override;
    const Engine::ObservablePtr<bool>& OnManaFilled() const override { return onManaFilledView; }
    float Progress() const override { return progress; }
    void SetProgress(float value) override { progress = value; }
    float MaxProgress() const override { return maxProgress; }
    void SetMaxProgress(float value) override { maxProgress = value; }
    bool LockCompleteEvent() const override { return lockCompleteEvent; }
    void SetLockCompleteEvent(bool value) override { lockCompleteEvent = value; }

    // --- casting ---
    // Makes `spell` the one-shot spell to use; starts the countdown when none runs.
    void CastSpell(const SpellPtr& spell);
    // Uses `spell` on every hero of the squad and keeps it for the level's re-applications.
    void CastPermanentSpell(const SpellPtr& spell);
    // The countdown ended: the current spell is used when it still can be.
    void ActivateSpell();
    // Each permanent spell of the level, in pick order, on each of `heroes` in list order.
    void ApplyPermanentSpells(const std::vector<Character::ICharacterManager*>& heroes);

    // Ends the countdown and the room-change subscription; the base has nothing else.
    void Deinitialize() override;

    // --- state, for diagnostics and tests ---
    bool IsFilled() const { return filled; }
    // Seconds left until the current spell is used; -1 when no cast is pending.
    float SpellCastTime() const { return spellCastTime; }
    const SpellPtr& CurrentSpell() const { return currentSpell; }
    const std::vector<SpellPtr>& PermanentSpells() const { return permanentSpells; }
    const std::vector<SpellPtr>& Spells() const { return spells; }
    // The first spell of the list with this id (ordinal), or none.
    SpellPtr FindSpell(const std::string& id) const;
    // Every spell used: a one-shot when it is used, a permanent one when it is picked
    // (not at its re-applications). The run's report counts these.
    const Engine::ObservablePtr<const Data::Spell::SpellBase*>& SpellUsed() const { return spellUsedView; }

protected:
    // Forgets the permanent spells (the level finished).
    void ClearPermanentSpells() { permanentSpells.clear(); }
    // The squad the permanent spells go to: the given one, else the hub's.
    std::shared_ptr<Character::IHeroesGroupService> Squad() const;

    std::shared_ptr<Services::Events::IEventsService> eventsService;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroup;

private:
    void OnRoomChanged(Level::LevelController* controller);

    Engine::SubjectPtr<bool> onManaFilled;
    Engine::ObservablePtr<bool> onManaFilledView;
    Engine::SubjectPtr<const Data::Spell::SpellBase*> spellUsed;
    Engine::ObservablePtr<const Data::Spell::SpellBase*> spellUsedView;
    SpellPtr currentSpell;
    float spellCastTime = -1.0f;
    std::vector<SpellPtr> spells;
    std::vector<SpellPtr> permanentSpells;
    float progress = 0.0f;
    float maxProgress = 1.0f;
    bool lockCompleteEvent = false;
    bool filled = false;
    // The bar moves at every crystal picked up: its record is kept from one change to the
    // next while no one else holds it. A change made while one is being told, or after a
    // receiver kept the record, gets a record of its own, so that no receiver sees one
    // change under it.
    std::shared_ptr<Services::Events::UltimateInfo> progressInfo;
    Engine::CompositeDisposable baseSubscriptions;
};

} // namespace Brimrock::Combat
