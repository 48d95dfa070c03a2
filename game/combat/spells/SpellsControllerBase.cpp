#include "game/combat/spells/SpellsControllerBase.h"

#include "engine/core/BlockPool.h"
#include "engine/rx/Observable.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/level/LevelController.h"
#include "game/services/core/ITimeService.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Combat {

SpellsControllerBase::SpellsControllerBase(std::vector<SpellPtr> spells)
    : SpellsControllerBase(std::move(spells), Services::ServicesHub::Instance().EventsService())
{
}

SpellsControllerBase::SpellsControllerBase(std::vector<SpellPtr> spellList,
                                           std::shared_ptr<Services::Events::IEventsService> events)
    : eventsService(std::move(events)),
      onManaFilled(std::make_shared<Engine::Subject<bool>>()),
      onManaFilledView(onManaFilled),
      spellUsed(std::make_shared<Engine::Subject<const Data::Spell::SpellBase*>>()),
      spellUsedView(spellUsed),
      spells(std::move(spellList))
{
    // The countdown runs on the game's frame time: a cast time of 0 fires on the next frame.
    baseSubscriptions.Add(Engine::Observable::EveryUpdate()->Subscribe([this](std::int64_t) {
        if (spellCastTime < 0.0f) return;
        auto time = Services::ServicesHub::Instance().TimeService();
        spellCastTime -= time ? time->DeltaTime() : 0.0f;
        if (spellCastTime < 0.0f) {
            // Idle before the spell runs, so a spell cast from inside Use starts a new countdown.
            spellCastTime = -1.0f;
            ActivateSpell();
        }
    }));
    if (eventsService)
        baseSubscriptions.Add(
            eventsService->LevelEvents().RoomChanged()->Subscribe([this](Level::LevelController* level) { OnRoomChanged(level); }));
}

SpellsControllerBase::~SpellsControllerBase()
{
    baseSubscriptions.Dispose();
    onManaFilled->Dispose();
    spellUsed->Dispose();
}

// The hub's own location table, whichever chapter is played: the maximum of the room now current.
void SpellsControllerBase::OnRoomChanged(Level::LevelController* controller)
{
    auto locations = Data::DataHub::Instance().Locations();
    const int room = controller ? controller->CurrentRoomIndex() : 0;
    maxProgress = locations ? locations->GetMaxManaForRoom(room) : 1.0f;
}

void SpellsControllerBase::ChangeProgress(float value)
{
    progress = std::clamp(progress + value, 0.0f, maxProgress);
    // Every pick-up and hit moves the bar: the notice comes from the block pool.
    if (eventsService)
        eventsService->CharacterUltimateEvents().ChangeUltimateProgress(std::allocate_shared<Services::Events::UltimateInfo>(
            Engine::BlockPoolAllocator<Services::Events::UltimateInfo>{}, progress, maxProgress));
    if (progress >= maxProgress) {
        if (filled) return;
        // The bar's state is settled before anyone hears of the fill: a listener that
        // drains the bar at once leaves it empty and ready to fill again.
        const bool locked = lockCompleteEvent;
        lockCompleteEvent = false;
        filled = true;
        if (locked)
            onManaFilled->OnNext(true);
        else if (eventsService)
            eventsService->LevelEvents().ManaLimitReached();
    } else {
        filled = false;
    }
}

void SpellsControllerBase::TutorCheatFill() { ChangeProgress(maxProgress); }

void SpellsControllerBase::CastSpell(const SpellPtr& spell)
{
    if (!spell) return;
    currentSpell = spell;
    spell->Initialize();
    if (spell->CanUse() && spellCastTime < 0.0f) spellCastTime = spell->CastTime();
}

void SpellsControllerBase::ActivateSpell()
{
    // Kept while it runs: a pick inside Use may replace the current spell.
    const SpellPtr spell = currentSpell;
    if (!spell || !spell->CanUse()) return;
    spell->Use();
    if (eventsService) eventsService->CharacterUltimateEvents().UseUltimate();
    spellUsed->OnNext(spell.get());
}

void SpellsControllerBase::CastPermanentSpell(const SpellPtr& spell)
{
    if (!spell) return;
    if (auto squad = Squad()) {
        // A copy: a hero's death inside Use changes the squad's own list.
        const std::vector<Character::ICharacterManager*> heroes = squad->Heroes();
        for (Character::ICharacterManager* hero : heroes) spell->Use(hero);
    }
    permanentSpells.push_back(spell);
    spellUsed->OnNext(spell.get());
}

void SpellsControllerBase::ApplyPermanentSpells(const std::vector<Character::ICharacterManager*>& heroes)
{
    const std::vector<SpellPtr> picked = permanentSpells;
    for (Character::ICharacterManager* hero : heroes)
        for (const SpellPtr& spell : picked) spell->Use(hero);
}

SpellsControllerBase::SpellPtr SpellsControllerBase::FindSpell(const std::string& id) const
{
    for (const SpellPtr& spell : spells)
        if (spell && spell->Id() == id) return spell;
    return nullptr;
}

std::shared_ptr<Character::IHeroesGroupService> SpellsControllerBase::Squad() const
{
    return heroesGroup ? heroesGroup : Services::ServicesHub::Instance().HeroesGroupService();
}

void SpellsControllerBase::Deinitialize() { baseSubscriptions.Dispose(); }

} // namespace Brimrock::Combat
