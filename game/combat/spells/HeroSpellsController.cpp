/*
 * Connects level, character and cheat events to the progress bar and the cast methods of the base
 * class, so that once constructed the controller works from event callbacks. The constructor
 * subscribes at most once, and the subscriptions share one disposable group because their
 * callbacks hold a raw pointer to the controller. A pick goes from the card event through the
 * squad's owned cards to a spell looked up by id, and then to one of two casts. Loot, the cheat
 * and the drain on a pick meet in ChangeProgress.
 */
#include "game/combat/spells/HeroSpellsController.h"

#include "engine/content/Serialization.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/Loot.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Combat {

namespace {

std::vector<Data::Spell::SpellPtr> SpellsOf(const std::shared_ptr<Data::Spell::SpellsData>& data)
{
    return data ? data->SpellsList() : std::vector<Data::Spell::SpellPtr>{};
}

// A missing service becomes null here, and Subscribe tests for that before it adds the cheat.
std::shared_ptr<Ua::IUaService> TryUa()
{
    try {
        return Services::ServicesHub::Instance().UaService();
    } catch (const Engine::InvalidOperationException&) {
        return nullptr; // the developer menu is not linked into this program
    }
}

} // namespace

HeroSpellsController::HeroSpellsController(std::shared_ptr<Data::Spell::SpellsData> data)
    : HeroSpellsController(SpellsOf(data), Services::ServicesHub::Instance().EventsService(),
                           Services::ServicesHub::Instance().HeroesGroupService(), TryUa())
{
}

HeroSpellsController::HeroSpellsController(std::vector<SpellPtr> spells,
                                           std::shared_ptr<Services::Events::IEventsService> events,
                                           std::shared_ptr<Character::IHeroesGroupService> squad,
                                           std::shared_ptr<Ua::IUaService> ua)
    : SpellsControllerBase(std::move(spells), std::move(events)), uaService(std::move(ua))
{
    // heroesGroup is inherited and the base constructor does not take it, so it is set in the
    // body.
    heroesGroup = std::move(squad);
    auto ui = Data::DataHub::Instance().Ui();
    if (ui && ui->IsSkillsPanelEnabled()) Subscribe();
}

// Ends the subscriptions even when Deinitialize was not called; a callback arriving later would
// use a destroyed controller.
HeroSpellsController::~HeroSpellsController() { disposables.Dispose(); }

void HeroSpellsController::Subscribe()
{
    if (!eventsService) return;
    auto& level = eventsService->LevelEvents();
    disposables.Add(level.LootPickedUp()->Subscribe([this](const Data::ILoot* loot) {
        if (loot) ChangeProgress(loot->UltimateProgress());
    }));
    disposables.Add(level.OnCardPicked()->Subscribe([this](std::uint32_t id) { OnCardPicked(id); }));
    if (uaService)
        disposables.Add(uaService->Cheats().SetFullUltimate()->Subscribe([this] { ChangeProgress(MaxProgress()); }));
    disposables.Add(eventsService->CharacterEvents().OnSpawnSquad()->Subscribe(
        [this](const std::vector<Character::ICharacterManager*>& heroes) { ApplyPermanentSpells(heroes); }));
    disposables.Add(level.RoomChanged()->Subscribe([this](Level::LevelController*) {
        if (!heroesGroup) return;
        // A copy: the squad refills its own list when a hero falls during an application.
        const std::vector<Character::ICharacterManager*> heroes = heroesGroup->Heroes();
        ApplyPermanentSpells(heroes);
    }));
    disposables.Add(level.LevelFinished()->Subscribe(
        [this](const std::shared_ptr<Level::LevelCompleteData>&) { ClearPermanentSpells(); }));
}

void HeroSpellsController::OnCardPicked(std::uint32_t ownedCardId)
{
    if (!heroesGroup) return;
    // The drain comes before the lookup, so an owned id the squad does not hold still costs the
    // bar, while a pick in another kind of popup costs nothing.
    if (heroesGroup->CardPopupType() == Ui::CardPopupType::Spells) ChangeProgress(-MaxProgress());
    const auto& cards = heroesGroup->Cards();
    // Two ids are in play: the squad's map is keyed by the owned card's id, and the spell is then
    // searched by that card's CardId.
    const auto card = cards.find(ownedCardId);
    if (card == cards.end()) return;
    const SpellPtr spell = FindSpell(card->second.CardId);
    if (!spell) return; // a hero card
    if (spell->IsPermanent())
        CastPermanentSpell(spell);
    else
        CastSpell(spell);
}

void HeroSpellsController::Deinitialize()
{
    // The callbacks are cut off first, so no event can reach the base class while it is being
    // taken down.
    disposables.Dispose();
    SpellsControllerBase::Deinitialize();
}

} // namespace Brimrock::Combat

BRIM_TYPE(Brimrock::Combat::HeroSpellsController, "Brimrock.Combat",
          .Ctor<std::shared_ptr<Brimrock::Data::Spell::SpellsData>>())
