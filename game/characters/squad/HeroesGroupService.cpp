/*
 * Runs the hero squad of a level: squad cards become heroes with formation slots and markers, and
 * the level is lost when the last hero dies. A spawn fills the lists first, then lays out the
 * formation, warps the heroes to their slots and runs their appear actions, in that order. Each
 * frame the squad centre and its forward stretch are recomputed from the heroes' positions;
 * GetHeroTargetPosition adds both to a hero's slot. A dead hero moves from heroes_ to deadHeroes_
 * and keeps its object until the next room or Dispose. The lists hold bare pointers, which
 * DropVanishedHeroes checks against handles.
 */
#include "game/characters/squad/HeroesGroupService.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/rx/Observable.h"
#include "engine/tween/Tweens.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterAppearHandler.h"
#include "game/characters/IEnemyBehaviourController.h"
#include "game/characters/IHealthBarHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/managers/EnemyManager.h"
#include "game/characters/movement/HeroNavMeshMovementController.h"
#include "game/characters/squad/SquadMarkers.h"
#include "game/characters/stats/CharacterInvincibilityHandler.h"
#include "game/combat/IAttackController.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/IAssetServices.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/HeroAssetService.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

BRIM_INTERFACE(Brimrock::Character::IHeroesGroupService, "Brimrock.Character")
BRIM_TYPE(Brimrock::Character::HeroesGroupService, "Brimrock.Character",
          .Implements<Brimrock::Character::IHeroesGroupService>())

namespace Brimrock::Character {

namespace {

using Corvel::CustomDebug;

// Passes a null hero through as a null root, so callers need one check for both cases.
Engine::GameObject* RootOf(ICharacterManager* hero) { return hero ? hero->Root() : nullptr; }

// A hero without a root counts as standing at the world origin.
Engine::Vector3 RootPosition(ICharacterManager* hero)
{
    Engine::GameObject* root = RootOf(hero);
    return root ? root->GetTransform()->Position() : Engine::Vector3::zero;
}

// A character without a hero record counts as not excluded.
bool IsExcludedFromCentre(ICharacterManager* hero)
{
    auto info = std::dynamic_pointer_cast<Data::HeroInfo>(hero->CharacterInfo());
    return info && info->excludeAveragePosition;
}

// Ends the work of a hero's components separately from destroying its object: a dead hero is
// disposed at once, while its root stays in the scene until the next room or Dispose.
void DisposeComponents(Engine::GameObject* root)
{
    if (!root) return;
    for (Engine::IDisposable* disposable : root->GetComponents<Engine::IDisposable>()) disposable->Dispose();
}

// Searches the scene at every call; without scene references the hero is instantiated with a null
// parent.
Engine::Transform* GameRoot()
{
    auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>();
    return refs ? refs->gameRoot.Get() : nullptr;
}

} // namespace

// The records must be in place before the formation is built from them, and the formation before
// the subscriptions, whose handlers use it.
HeroesGroupService::HeroesGroupService()
{
    // 1
    auto& hub = Services::ServicesHub::Instance();
    auto& data = Data::DataHub::Instance();
    assetServices_ = hub.AssetServices();
    eventsService_ = hub.EventsService();
    groupData_ = data.HeroesGroup();
    // A default record stands in for an absent one, here and for the timings, because the rest of
    // the class dereferences both without a check.
    if (!groupData_) groupData_ = std::make_shared<Data::HeroesGroupData>();
    timings_ = data.GameTimings();
    if (!timings_) timings_ = std::make_shared<Data::GameTimingsData>();
    // Without squad data the dictionary stays empty, and every later card lookup ends in its "not
    // found" branch.
    if (auto squads = data.Squads()) squadsData_ = squads->GetCardsInfoAsDictionary();
    formation_ = std::make_unique<HeroesGroup::HeroesFormation>(groupData_, eventsService_);

    if (eventsService_) {
        auto& level = eventsService_->LevelEvents();
        auto& characters = eventsService_->CharacterEvents();
        // 2, 3
        subscriptions_.Add(level.RoomChanged()->Subscribe([this](Level::LevelController* c) { OnRoomChanged(c); }));
        // The event also reports characters that are not heroes; they are filtered out before the
        // squad is touched.
        subscriptions_.Add(characters.CharacterDied()->Subscribe([this](ICharacterManager* died) {
            if (died && died->IsHero()) OnHeroDied(died);
        }));
        // 4
        const auto id = Services::Events::ListenerId::Of(this);
        auto& input = eventsService_->InputEvents();
        // The stick's two axes are laid on the ground plane: a push of (0, 1) becomes (0, 0, 1),
        // world +z. The length is kept, so a half-tilted stick gives a vector of half the length.
        input.OnChangeDirectionJoystick().Add(id, [this](const Engine::Vector2& d) { pointerDirection_ = {d.x, 0.0f, d.y}; });
        // 7
        input.OnPointerDown().Add(id, [this](Engine::PointerEventData*) { isPointerDown_ = true; });
        input.OnPointerUp().Add(id, [this](Engine::PointerEventData*) { isPointerDown_ = false; });
        // 8
        subscriptions_.Add(level.OnCardPicked()->Subscribe([this](std::uint32_t card) {
            // The mode is asked at each pick rather than at subscription, so a change of
            // growsByPicks_ after construction takes effect.
            if (GrowsByPicks()) OnCardPicked(card);
        }));
    }
    // 5
    subscriptions_.Add(Engine::Observable::EveryFixedUpdate()->Subscribe([this](std::int64_t) { OnFixedStep(); }));
    subscriptions_.Add(Engine::Observable::EveryUpdate()->Subscribe([this](std::int64_t) { OnFrame(); }));
    // 6
    updateTargetsInterval_ = timeToUpdateTargets_ = timings_->updateTargetsInterval;
    // 9
    if (auto ua = hub.UaService())
        subscriptions_.Add(ua->Gameplay().OnAddSquad()->Subscribe([this](const std::string& squad) { OnAddSquad(squad); }));
}

// Every callback that captures this has to go before the members do. The pending defeat call
// captures nothing, but would still end the level after the squad service is gone, so it is killed
// too.
HeroesGroupService::~HeroesGroupService()
{
    subscriptions_.Dispose();
    if (defeatCall_ && defeatCall_->IsActive()) defeatCall_->Kill();
    if (eventsService_) {
        const auto id = Services::Events::ListenerId::Of(this);
        auto& input = eventsService_->InputEvents();
        input.OnChangeDirectionJoystick().Remove(id);
        input.OnPointerDown().Remove(id);
        input.OnPointerUp().Remove(id);
    }
}

// ---------------------------------------------------------------- reads

float HeroesGroupService::GroupRadius() const { return formation_->Radius() + groupData_->emptyZone; }

// Returns a reference into the shared deck, or to one static empty list when none was set. It is
// good only while deck_ keeps that list; callers that spawn from it take a copy.
const IHeroesGroupService::CardIds& HeroesGroupService::Deck() const
{
    static const CardIds none;
    return deck_ ? *deck_ : none;
}

// Centre plus rotated slot plus stretch along the stick. With the centre at (10, 0, 5), a slot
// offset of (1, 0, 0), direction (0, 0, 1) and a stretch of 0.5 the target is (11, 0, 5.5). A hero
// without a slot is sent to the centre itself.
Engine::Vector3 HeroesGroupService::GetHeroTargetPosition(ICharacterManager* hero) const
{
    if (!formation_->Contains(hero)) return averagePosition_;
    return averagePosition_ + formation_->GetHeroPosition(hero) + pointerDirection_ * groupStretch_;
}

// Null both for a hero without a marker and for one whose marker object has been destroyed, since
// the slot holds a handle.
HeroesGroup::HeroSlotPoint* HeroesGroupService::HeroPoint(ICharacterManager* hero) const
{
    for (const Slot& slot : heroPoints_)
        if (slot.hero == hero) return slot.point.Get();
    return nullptr;
}

Engine::GameObject* HeroesGroupService::TargetPoint() const { return targetPoint_.Get(); }

// ---------------------------------------------------------------- cards

void HeroesGroupService::SetCardsData(const std::vector<Data::CardVo>& cards, std::shared_ptr<const CardIds> deck)
{
    // Replaces the whole collection. Heroes already on the field are untouched; the new cards
    // count from the next spawn on.
    cards_.clear();
    for (const Data::CardVo& card : cards) {
        // emplace leaves an existing entry alone, so the first card with an id wins and the
        // message can still name it.
        if (!cards_.emplace(card.Id, card).second)
            CustomDebug::LogError("[HeroesGroupService] The card id " + std::to_string(card.Id) + " of '" + card.CardId +
                                  "' is already owned by '" + cards_.at(card.Id).CardId + "': the later card is left out");
    }
    deck_ = std::move(deck);
}

// Clears the formation but not heroes_, so a squad already on the field must be taken down first,
// as Restore does with Dispose(true). The base position has to be set before the warp, which reads
// it through GetHeroTargetPosition.
void HeroesGroupService::Spawn()
{
    // 1
    formation_->ClearAll();
    // 2
    if (assetServices_) targetPoint_ = assetServices_->Hero().InstantiateTargetPoint(LevelParent());
    // 3
    useGroupTarget_ = groupData_->useGroupTarget;
    // The room that starts next places the squad at its enter point; the entrance falls
    // start there already.
    if (auto levels = Services::ServicesHub::Instance().LevelService())
        if (Level::LevelController* level = levels->ActiveLevelController()) SetBasePosition(level->LevelEnterPoint());
    // 4
    if (GrowsByPicks()) {
        // SpawnHeroesFromCard appends each id to selectedCards_ again, so the list is copied and
        // emptied first. Picks {3, 7} are spawned from the copy and the member ends as {3, 7};
        // looping over the member itself would grow it while it is being read.
        if (!selectedCards_.empty()) {
            const CardIds picked = selectedCards_;
            selectedCards_.clear();
            for (std::uint32_t id : picked) SpawnHeroesFromCard(id);
        }
    } else {
        // A copy, because spawning raises events, and a listener that set new cards would release
        // the list under the loop.
        const CardIds deck = Deck();
        for (std::uint32_t id : deck) SpawnHeroesFromCard(id);
        // A deck that fields no hero (its heroes could not be built): no later pick can bring
        // one in, and with none on the field the room would wait for a squad to the frame cap.
        if (heroes_.empty() && !deck.empty())
            if (auto levels = Services::ServicesHub::Instance().LevelService())
                if (Level::LevelController* level = levels->ActiveLevelController())
                    level->FailForMissingContent("no hero of the squad could take the field");
    }
    // 5
    isEveryoneDead_ = false;
    // 6
    formation_->UpdateFormation();
    // 7
    if (eventsService_) eventsService_->CharacterEvents().GroupChanged();
    // 8
    WarpHeroesToSlots();
    // Comes after the warp so that the appear actions start at the heroes' slots.
    AppearHeroes();
}

// Spawns one card's heroes without laying them out: SpawnHero adds slots with the layout deferred,
// and the caller runs UpdateFormation once for the whole batch. An unknown card or squad returns
// before any list changes.
void HeroesGroupService::SpawnHeroesFromCard(std::uint32_t id)
{
    const auto card = cards_.find(id);
    if (card == cards_.end()) {
        CustomDebug::Log("No card in collection. Id: " + std::to_string(id));
        return;
    }
    const Data::SquadCard* squad = squadsData_.Find(card->second.CardId);
    if (!squad) {
        CustomDebug::Log("No card data. Card id: " + card->second.CardId);
        return;
    }
    lastSpawnedSquad_.clear();
    // A card with unitsCount 3 makes three heroes of the same record and level. Those that fail
    // are left out, so the squad event may carry fewer heroes, even none.
    for (int i = 0; i < squad->unitsCount; ++i)
        if (ICharacterManager* hero = SpawnHero(card->second.CardId, card->second.Level)) lastSpawnedSquad_.push_back(hero);
    // Recorded even when no hero could be built, so in pick mode the next Spawn tries the card
    // again.
    selectedCards_.push_back(id);
    if (eventsService_) eventsService_->CharacterEvents().SpawnSquad(lastSpawnedSquad_);
}

// Builds one hero and enters it in the squad, the appear queue, the formation and the marker list.
// Every failure returns null before the first of these entries, so a failed hero leaves no trace.
// The SpawnHero event comes last, when all entries exist but the new slot has not been laid out
// yet.
ICharacterManager* HeroesGroupService::SpawnHero(const std::string& id, int squadLevel)
{
    const std::string which = "card '" + id + "' (level " + std::to_string(squadLevel) + ")";
    auto heroesData = Data::DataHub::Instance().Heroes();
    if (!heroesData || !heroesData->infoPathsByIdes.ContainsKey(id) || !heroesData->GetInfo(id)) {
        CustomDebug::LogError("[HeroesGroupService] No hero record for " + which + ": its hero is not spawned");
        return nullptr;
    }
    // 1
    Data::HeroInfoPtr info = heroesData->GetInfo(id);
    // The first row with the hero's id is applied, before BaseStats is read below, so that
    // whatever it changes in the base stats reaches the new hero.
    const std::string heroId = info->Id();
    for (const Data::CharacterRemoteData& row : heroesData->RemoteData()) {
        if (row.key != heroId) continue;
        info->SetRemoteData(row);
        break;
    }
    // 2: a saved level the table does not hold is taken as its nearest row.
    Data::SquadCardUpgradeDataPtr table;
    if (heroesData->upgradePathsByIds.TryGetValue(heroId, table) && table) {
        const int rows = static_cast<int>(table->Upgrades.size());
        // Row 0 is not a playable level, so the highest level is rows - 1. With 11 rows the range
        // is 1 to 10: a saved 15 becomes 10 and a saved 0 becomes 1. A table of fewer than two
        // rows has no such range and is not clamped.
        if (rows >= 2 && (squadLevel < 1 || squadLevel > rows - 1)) {
            const int clamped = std::clamp(squadLevel, 1, rows - 1);
            CustomDebug::LogWarning("[HeroesGroupService] The level of " + which + " is outside its upgrade table: level " +
                                    std::to_string(clamped) + " is used");
            squadLevel = clamped;
        }
    }
    // A negative level never reaches the lookup. Level 0 may, when no clamp applied, and is
    // refused by the next check.
    const Data::SquadCardUpgrade* upgrade =
        squadLevel >= 0 ? heroesData->GetUpgradeInfoForLevel(heroId, squadLevel) : nullptr;
    if (!upgrade || squadLevel < 1) {
        CustomDebug::LogError("[HeroesGroupService] No upgrade row for " + which + ": its hero is not spawned");
        return nullptr;
    }
    // 3
    Stats stats = info->BaseStats();
    // Health and damage come from the upgrade row; the other four stats stay as the record gives
    // them.
    stats.hp = upgrade->Health;
    stats.atk = upgrade->Damage;
    // 4
    if (!assetServices_) return nullptr;
    ICharacterManager* hero = assetServices_->Hero().InstantiateCurrentHero(GameRoot(), stats, info);
    if (!hero) return nullptr;
    // 5
    heroes_.push_back(hero);
    // The list holds an interface pointer that cannot tell whether its object still exists. The
    // handle can, and DropVanishedHeroes relies on it; a hero that is no component gets no handle
    // and is never taken for vanished.
    if (auto* component = dynamic_cast<Engine::Component*>(hero)) heroHandles_[hero] = Engine::Handle<Engine::Component>(component);
    if (ICharacterAppearHandler* appear = hero->CharacterAppearHandler()) {
        auto* component = dynamic_cast<Engine::Component*>(appear);
        // The action is queued, not run, because the hero has no final position yet. The last
        // field marks handlers that are components: for others the handle is empty and would
        // wrongly read as destroyed.
        appearQueue_.push_back({appear, Engine::Handle<Engine::Component>(component), component != nullptr});
    }
    // 6
    formation_->AddHero(hero, info->unitPositionRadius + groupData_->heroRadiusExpansion, info->preferredAngleInParty,
                        info->radialLayerInParty, false);
    // 7
    if (assetServices_) {
        // The marker gets the bare unit radius, while the formation slot above also includes
        // heroRadiusExpansion: with 0.5 and 0.25 the slot takes 0.75 and the marker 0.5. A hero
        // whose marker cannot be made still joins the squad.
        if (auto* point = assetServices_->Hero().InstantiateHeroPoint<HeroesGroup::HeroSlotPoint>(LevelParent())) {
            point->Initialize(hero, info->unitPositionRadius);
            heroPoints_.push_back({hero, Engine::Handle<HeroesGroup::HeroSlotPoint>(point)});
        }
    }
    // 8
    if (eventsService_) eventsService_->CharacterEvents().SpawnHero(hero);
    return hero;
}

// Either the content record or the service's own switch is enough to make the squad grow by picks.
bool HeroesGroupService::GrowsByPicks() const { return groupData_->progressiveGroupSize || growsByPicks_; }

// A new hero changes the layout for everybody, so the whole squad is warped, but only the
// newcomers are in the appear queue.
void HeroesGroupService::OnCardPicked(std::uint32_t id)
{
    SpawnHeroesFromCard(id);
    formation_->UpdateFormation();
    WarpHeroesToSlots();
    AppearHeroes();
}

void HeroesGroupService::OnAddSquad(const std::string& squadId)
{
    CustomDebug::Log("Spawn squad " + squadId);
    const Data::SquadCard* squad = squadsData_.Find(squadId);
    if (!squad) {
        CustomDebug::LogError("[HeroesGroupService] '" + squadId + "' is no squad card: nothing is spawned");
        return;
    }
    // These heroes join at level 1 whatever the collection holds, and no card id is recorded for
    // them.
    for (int i = 0; i < squad->unitsCount; ++i) SpawnHero(squadId, 1);
}

// ---------------------------------------------------------------- the squad's life

void HeroesGroupService::WarpHeroesToSlots()
{
    // Heroes with another kind of movement controller, or none, fail the cast and stay where they
    // are. The layout and the centre must be current when this runs.
    for (ICharacterManager* hero : heroes_)
        if (auto* mover = dynamic_cast<HeroNavMeshMovementController*>(hero->MovementController()))
            mover->WarpHero(GetHeroTargetPosition(hero));
}

void HeroesGroupService::AppearHeroes()
{
    // The queue is moved out first, so an appear action that spawns another hero fills the member
    // queue and not the list being walked.
    const auto queue = std::move(appearQueue_);
    appearQueue_.clear();
    // Handlers whose component was destroyed while they waited are skipped.
    for (const Appear& appear : queue)
        if (!appear.isComponent || appear.component.IsAlive()) appear.handler->TryPerformAction(nullptr);
}

void HeroesGroupService::OnHeroDied(ICharacterManager* hero)
{
    // Only a squad member dies here, once.
    if (std::find(heroes_.begin(), heroes_.end(), hero) == heroes_.end()) return;
    // 1
    DisposeComponents(RootOf(hero));
    // 2
    deadHeroes_.push_back(hero);
    // The hero leaves heroes_ before the event goes out, so listeners already see the squad
    // without it, while its object, slot and marker still exist. Its entry in heroHandles_ stays,
    // because the dead list is checked for vanished heroes too.
    std::erase(heroes_, hero);
    // 3
    if (eventsService_) eventsService_->CharacterEvents().PreDestroyCharacter(hero);
    // 4
    DestroyPoint(hero);
    // 5
    formation_->RemoveHero(hero);
    // 6
    if (heroes_.empty()) {
        isEveryoneDead_ = true;
        TryShowPopup();
    }
}

void HeroesGroupService::TryShowPopup()
{
    // At most one defeat call is pending; a new one restarts the delay.
    if (defeatCall_ && defeatCall_->IsActive()) defeatCall_->Kill();
    // The level service is looked up when the delay ends, so the call holds no pointer that could
    // go stale meanwhile.
    defeatCall_ = Engine::Tweens::DelayedCall(
        timings_->finalPopupShowDelay,
        [] {
            if (auto levels = Services::ServicesHub::Instance().LevelService()) levels->FinishLevel(false);
        },
        true);
}

// The centre still belongs to the old room here, so it is moved to the new enter point before the
// warp. Vanished heroes are dropped first because the warp and the disposal below dereference
// every hero they meet.
void HeroesGroupService::OnRoomChanged(Level::LevelController* controller)
{
    // 1
    SetBasePosition(controller ? controller->LevelEnterPoint() : Engine::Vector3::zero);
    // 2
    DropVanishedHeroes();
    WarpHeroesToSlots();
    // 3
    const HeroList dead = deadHeroes_;
    // Works on a copy, since DisposeHero erases from deadHeroes_.
    for (ICharacterManager* hero : dead) DisposeHero(hero);
}

// Leaves the formation alone: a dead hero gave up its slot in OnHeroDied. The root is fetched
// first, while the hero's pointer is still valid.
void HeroesGroupService::DisposeHero(ICharacterManager* hero)
{
    if (Engine::GameObject* root = RootOf(hero)) Engine::Destroy(root);
    std::erase(heroes_, hero);
    heroHandles_.erase(hero);
    std::erase(deadHeroes_, hero);
    DestroyPoint(hero);
}

// Does nothing for a hero without an entry, so the call at death and the later one from
// DisposeHero do not conflict. The entry goes even when the marker object is already destroyed.
void HeroesGroupService::DestroyPoint(ICharacterManager* hero)
{
    const auto it = std::find_if(heroPoints_.begin(), heroPoints_.end(), [hero](const Slot& s) { return s.hero == hero; });
    if (it == heroPoints_.end()) return;
    if (HeroesGroup::HeroSlotPoint* point = it->point.Get()) Engine::Destroy(point->GetGameObject());
    heroPoints_.erase(it);
}

// Takes the squad down and spawns it anew, keeping the picked cards. The event and the immunity
// must follow Spawn, because they are meant for the new hero objects.
void HeroesGroupService::Restore()
{
    Dispose(true);
    Spawn();
    if (eventsService_) eventsService_->CharacterEvents().HpRestore(nullptr);
    // The revived squad starts with the immunity of a revive, shield shown.
    for (ICharacterManager* hero : heroes_)
        if (Engine::GameObject* root = RootOf(hero))
            if (auto* invincibility = root->GetComponent<CharacterInvincibilityHandler>())
                invincibility->SetCharacterInvincible(timings_->afterDeathImmunityTimer, true);
    // The old heroes were destroyed by Dispose, so each enemy with a behaviour controller is
    // handed the new squad as its targets.
    if (auto enemies = Services::ServicesHub::Instance().EnemyService()) {
        for (ICharacterManager* enemy : enemies->Enemies()) {
            auto* manager = dynamic_cast<EnemyManager*>(enemy);
            Engine::GameObject* root = manager ? manager->Root() : nullptr;
            if (!root) continue;
            if (auto* behaviour = root->GetComponent<IEnemyBehaviourController>()) behaviour->SetTargets(heroes_);
        }
    }
}

// Empties the field but keeps the subscriptions and the card collection, so Spawn can follow.
// saveSelected keeps the picked cards for that spawn.
void HeroesGroupService::Dispose(bool saveSelected)
{
    // 1
    for (const Slot& slot : heroPoints_)
        if (HeroesGroup::HeroSlotPoint* point = slot.point.Get()) Engine::Destroy(point->GetGameObject());
    heroPoints_.clear();
    // 2
    DropVanishedHeroes();
    // The lists are emptied first: outside the frame loop a destroy is immediate, and a
    // hero's teardown (its behaviour tree stopping) asks the squad about its heroes.
    const HeroList leaving = std::move(heroes_);
    heroes_.clear();
    heroHandles_.clear();
    const HeroList dead = std::move(deadHeroes_);
    deadHeroes_.clear();
    // Living heroes have their components disposed before the destroy; the dead ones went through
    // that in OnHeroDied and are only destroyed.
    for (ICharacterManager* hero : leaving) {
        Engine::GameObject* root = RootOf(hero);
        DisposeComponents(root);
        if (root) Engine::Destroy(root);
    }
    // 3
    for (ICharacterManager* hero : dead)
        if (Engine::GameObject* root = RootOf(hero)) Engine::Destroy(root);
    // 4
    if (Engine::GameObject* point = targetPoint_.Get()) Engine::Destroy(point);
    targetPoint_ = Engine::Handle<Engine::GameObject>();
    // 5
    formation_->ClearAll();
    // Waiting handlers belong to heroes that were just destroyed, and AppearHeroes could not
    // detect that for a handler that is no component.
    appearQueue_.clear();
    // 6
    if (!saveSelected) selectedCards_.clear();
}

void HeroesGroupService::ShowHealthBar(bool isShow)
{
    for (ICharacterManager* hero : heroes_)
        if (Engine::GameObject* root = RootOf(hero))
            if (auto* bar = root->GetComponent<IHealthBarHandler>()) bar->Show(isShow);
}

// ---------------------------------------------------------------- leaders

const IHeroesGroupService::HeroList& HeroesGroupService::GetHeroesByAttackSkill(const Skills::IAttackSkill* attackSkill)
{
    // The result lives in one shared cache: the next call, including one made through IsLeader,
    // overwrites it, so callers must not hold on to the reference.
    heroesByAttackSkillCash_.clear();
    if (!attackSkill) return heroesByAttackSkillCash_;
    const std::string id = attackSkill->Id();
    for (ICharacterManager* hero : heroes_) {
        Combat::IAttackController* attack = hero->AttackController();
        Skills::AttackSkillPtr skill = attack ? attack->GetAttackSkill() : nullptr;
        IStatsHandler* stats = hero->StatsHandler();
        // Skills are matched by id, so two heroes with separate skill objects of the same id
        // belong to one group.
        if (skill && skill->Id() == id && stats && !stats->IsDead()) heroesByAttackSkillCash_.push_back(hero);
    }
    return heroesByAttackSkillCash_;
}

// The leader is the first living hero in squad order that has the skill. If A, B and C share it, A
// leads, and B takes over once A is dead. Without a skill the group is empty and nobody leads.
bool HeroesGroupService::IsLeader(ICharacterManager* characterManager, const Skills::IAttackSkill* attackSkill)
{
    const HeroList& group = GetHeroesByAttackSkill(attackSkill);
    return !group.empty() && group.front() == characterManager;
}

// ---------------------------------------------------------------- per frame and per step

void HeroesGroupService::OnFixedStep()
{
    timeToUpdateTargets_ -= Engine::Time::FixedDeltaTime();
    if (timeToUpdateTargets_ > 0.0f) return;
    // Restarts from the full interval and drops the overshoot. With an interval of 0.25 and steps
    // of 0.02 the event comes at every 13th step, that is every 0.26 s.
    timeToUpdateTargets_ = updateTargetsInterval_;
    if (eventsService_) eventsService_->CharacterEvents().UpdateAttackTargets();
}

void HeroesGroupService::OnFrame()
{
    // Must come first: the two updates below dereference every hero in the list. The stretch is
    // then measured against the previous frame's centre, because the centre is updated last.
    DropVanishedHeroes();
    UpdateClosestToTarget();
    UpdateAveragePosition();
}

void HeroesGroupService::UpdateClosestToTarget()
{
    if (heroes_.empty()) return;
    ICharacterManager* lead = heroes_.front();
    // Starting at zero, only a hero strictly ahead of the centre can take the lead; otherwise the
    // first in the squad keeps it, and ties go to the earlier one.
    float best = 0.0f;
    for (ICharacterManager* hero : heroes_) {
        const float score = Engine::Vector3::Dot(RootPosition(hero) - averagePosition_, pointerDirection_);
        if (score > best) {
            best = score;
            lead = hero;
        }
    }
    // How far the lead is from its slot. With the centre at the origin, direction (0, 0, 1), the
    // lead at (1, 0, 3) and its slot at (1, 0, 2) this is (0, 0, 1); a leadHeroInfluence of 0.5
    // then moves all slot targets 0.5 forward. A lead behind its slot, or a stick at rest, gives
    // no stretch.
    const Engine::Vector3 offSlot = RootPosition(lead) - averagePosition_ - formation_->GetHeroPosition(lead);
    if (Engine::Vector3::Dot(offSlot, pointerDirection_) > 0.0f)
        groupStretch_ = groupData_->leadHeroInfluence * Engine::Vector3::Project(offSlot, pointerDirection_).Magnitude();
    else
        groupStretch_ = 0.0f;
}

void HeroesGroupService::UpdateAveragePosition()
{
    // Without heroes the last centre is kept, which also rules out a division by zero below.
    if (heroes_.empty()) return;
    heroWithOutExcludeAveragePosition_.clear();
    heroExcludeAveragePosition_.clear();
    for (ICharacterManager* hero : heroes_)
        (IsExcludedFromCentre(hero) ? heroExcludeAveragePosition_ : heroWithOutExcludeAveragePosition_).push_back(hero);
    // Excluded heroes count only when there is nobody else. With counted heroes at x = 0 and x = 4
    // and an excluded one at x = 20 the centre is at x = 2.
    const HeroList& chosen =
        heroWithOutExcludeAveragePosition_.empty() ? heroExcludeAveragePosition_ : heroWithOutExcludeAveragePosition_;
    Engine::Vector3 sum;
    for (ICharacterManager* hero : chosen) sum += RootPosition(hero);
    averagePosition_ = sum / static_cast<float>(chosen.size());
}

// Unlike UpdateAveragePosition, this leaves an excluded hero out only while it attacks from its
// behaviour. The result is a shared cache that the next call overwrites.
const IHeroesGroupService::HeroList& HeroesGroupService::GetActualHeroForAveragePosition(bool useExcludeAveragePosition)
{
    actualHeroForAveragePositionCache_.clear();
    for (ICharacterManager* hero : heroes_) {
        if (useExcludeAveragePosition && IsExcludedFromCentre(hero)) {
            Combat::IAttackController* attack = hero->AttackController();
            if (attack && attack->IsAttackingFromBehavior()) continue;
        }
        actualHeroForAveragePositionCache_.push_back(hero);
    }
    // The list is empty only when the squad is, so callers with a squad can divide by its size.
    if (actualHeroForAveragePositionCache_.empty() && !heroes_.empty())
        actualHeroForAveragePositionCache_.push_back(heroes_.front());
    return actualHeroForAveragePositionCache_;
}

// Holds until the next frame recomputes the centre from the heroes, so the squad has to be warped
// before then. The stretch is reset so that an earlier lead does not shift the new targets.
void HeroesGroupService::SetBasePosition(const Engine::Vector3& position)
{
    averagePosition_ = position;
    groupStretch_ = 0.0f;
}

// ---------------------------------------------------------------- stand-ins and helpers

void HeroesGroupService::AddHero(ICharacterManager* hero)
{
    // Enters the hero in the squad list only: it gets no slot, marker or event, and its target
    // position is therefore the centre. Null and repeated heroes are ignored.
    if (!hero || std::find(heroes_.begin(), heroes_.end(), hero) != heroes_.end()) return;
    heroes_.push_back(hero);
    if (auto* component = dynamic_cast<Engine::Component*>(hero)) heroHandles_[hero] = Engine::Handle<Engine::Component>(component);
}

// Takes the hero out of the squad without destroying its object; the rest of the formation is laid
// out again.
void HeroesGroupService::RemoveHero(ICharacterManager* hero)
{
    std::erase(heroes_, hero);
    heroHandles_.erase(hero);
    formation_->RemoveHero(hero);
}

void HeroesGroupService::DropVanishedHeroes()
{
    // In squad order, so that the layouts the removals run come out the same every time.
    HeroList gone;
    // Collects first and erases afterwards, since erasing would disturb the lists being walked. A
    // vanished hero's pointer serves only as a key here and must not be dereferenced.
    for (const HeroList* list : {&heroes_, &deadHeroes_})
        for (ICharacterManager* hero : *list) {
            const auto handle = heroHandles_.find(hero);
            if (handle != heroHandles_.end() && !handle->second.IsAlive()) gone.push_back(hero);
        }
    for (ICharacterManager* hero : gone) {
        heroHandles_.erase(hero);
        std::erase(heroes_, hero);
        std::erase(deadHeroes_, hero);
        formation_->RemoveHero(hero);
        DestroyPoint(hero);
    }
}

// Null when no level is active; the target point and the hero markers are then requested with a
// null parent.
Engine::Transform* HeroesGroupService::LevelParent() const
{
    auto levels = Services::ServicesHub::Instance().LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    return level ? level->GetTransform() : nullptr;
}

} // namespace Brimrock::Character
