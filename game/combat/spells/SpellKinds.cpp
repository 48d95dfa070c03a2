// What each spell kind does when cast: the runtimes the records' kinds call. Installed
// once, when the combat library is loaded.
//
// Delayed work (freeze stacks, spell projectiles) goes through the framework scheduler
// with an owner that is watched: a freeze stack is owned by its enemy's root object, a
// projectile by the level object, so neither runs once its owner is gone.
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Observable.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/scheduling/Scheduler.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/ISkinHandler.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/IAttackController.h"
#include "game/combat/buffs/IBuffsHandler.h"
#include "game/combat/projectiles/IBulletBehaviour.h"
#include "game/combat/records/Spells.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/level/IAssetServices.h"
#include "game/level/IEnemyService.h"
#include "game/level/IIndicatorService.h"
#include "game/level/ILevelService.h"
#include "game/level/IVfxService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/helpers/SlowMotionHelper.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

#include <limits>
#include <list>
#include <vector>

namespace Brimrock::Combat {

using Character::ICharacterManager;
using namespace Data::Spell;

namespace {

Services::ServicesHub& Hub() { return Services::ServicesHub::Instance(); }

// A copy of a list of characters, walked while the walk may change the original (a death
// during the loop changes it). Its storage comes from lists given back by earlier copies,
// so that a cast in the middle of a fight needs no new one; copies may nest.
class CharacterCopy {
public:
    CharacterCopy()
    {
        std::vector<std::vector<ICharacterManager*>>& spare = Spare();
        if (!spare.empty()) {
            list_ = std::move(spare.back());
            spare.pop_back();
        }
    }
    CharacterCopy(CharacterCopy&& other) noexcept : list_(std::move(other.list_)), owned_(other.owned_)
    {
        other.owned_ = false;
    }
    CharacterCopy(const CharacterCopy&) = delete;
    CharacterCopy& operator=(const CharacterCopy&) = delete;
    CharacterCopy& operator=(CharacterCopy&&) = delete;
    ~CharacterCopy()
    {
        if (!owned_) return;
        list_.clear();
        Spare().push_back(std::move(list_));
    }

    template <class Range>
    void Assign(const Range& from)
    {
        list_.assign(from.begin(), from.end());
    }
    bool empty() const { return list_.empty(); }
    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    static std::vector<std::vector<ICharacterManager*>>& Spare()
    {
        static std::vector<std::vector<ICharacterManager*>> spare;
        return spare;
    }
    std::vector<ICharacterManager*> list_;
    bool owned_ = true;
};

CharacterCopy SquadHeroes()
{
    CharacterCopy copy;
    if (auto squad = Hub().HeroesGroupService()) copy.Assign(squad->Heroes());
    return copy;
}

CharacterCopy RoomEnemies()
{
    CharacterCopy copy;
    if (auto enemies = Hub().EnemyService()) copy.Assign(enemies->Enemies());
    return copy;
}

// The room's enemies copied into `into` (emptied first): a list kept by its caller, so
// that a cast in the middle of a fight needs no new one.
void RoomEnemiesInto(std::vector<ICharacterManager*>& into)
{
    into.clear();
    if (auto enemies = Hub().EnemyService()) into.assign(enemies->Enemies().begin(), enemies->Enemies().end());
}

// Reused by casts, which never nest (main thread only).
std::vector<ICharacterManager*> roomScratch;

// A freeze template that delayed stacks are still to apply, kept alive for them. A stack's
// call holds only the enemy and this record, small enough for the call's own storage; a
// record whose stacks have all run and whose template nobody else holds goes at the next
// cast (one whose calls were dropped with their enemy stays; there are as few as there are
// templates).
struct PendingStacks {
    BuffPtr buff;
    int pending = 0;
};

PendingStacks* KeepForStacks(const BuffPtr& buff)
{
    static auto* kept = new std::list<PendingStacks>();
    kept->remove_if([&buff](const PendingStacks& p) { return p.pending == 0 && p.buff != buff && p.buff.use_count() == 1; });
    for (PendingStacks& p : *kept)
        if (p.buff == buff) return &p;
    kept->push_back(PendingStacks{buff, 0});
    return &kept->back();
}

// Without a squad service this gives the world origin, so effects and random targets based on it
// still have a position.
Engine::Vector3 SquadCentre()
{
    auto squad = Hub().HeroesGroupService();
    return squad ? squad->AveragePosition() : Engine::Vector3::zero;
}

// Takes the front of the squad's order and does not ask whether that hero is alive; the bomber's
// canUse makes its own choice for that reason.
ICharacterManager* FirstHero()
{
    auto squad = Hub().HeroesGroupService();
    return squad && !squad->Heroes().empty() ? squad->Heroes().front() : nullptr;
}

// A null character, or one without a stats handler, counts as dead, so callers can filter with
// this one test.
bool IsDead(ICharacterManager* character)
{
    Character::IStatsHandler* stats = character ? character->StatsHandler() : nullptr;
    return !stats || stats->IsDead();
}

// An empty id means the spell has no such effect. Callers pass a position for an effect in the
// world, or a parent for one attached to a character.
void PlayVfx(const std::string& id, Engine::Transform* parent, std::optional<Engine::Vector3> position)
{
    if (id.empty()) return;
    if (auto vfx = Hub().VfxService()) vfx->PlayVFX(id, parent, position, std::nullopt, std::nullopt, true, true);
}

// A missing target or buffs handler makes this do nothing, which lets the loops below pass null
// entries straight in. The sender may be null too.
void AddBuff(ICharacterManager* target, ICharacterManager* sender, const BuffPtr& buff)
{
    if (IBuffsHandler* buffs = target ? target->BuffsHandler() : nullptr) buffs->AddBuff(sender, buff);
}

Corvel::Scheduling::IScheduler* Scheduler() { return Corvel::Scheduling::Scheduler::Instance(); }

// --- projectiles ---

// A projectile spell that delayed projectiles are still to come from: its definition, held
// weakly (a shared one that has gone spawns nothing). A call holds only this record, small
// enough for the call's own storage; there is one per definition, and one whose calls have
// all run goes once its definition has.
struct PendingProjectiles {
    std::weak_ptr<const Engine::Object> definition;
    bool shared = false;
    const ProjectileSpell* raw = nullptr;
    int pending = 0;
};

PendingProjectiles* KeepForProjectiles(const ProjectileSpell& spell)
{
    static auto* kept = new std::list<PendingProjectiles>();
    std::weak_ptr<const Engine::Object> definition = spell.weak_from_this();
    const bool shared = !definition.expired();
    kept->remove_if([](const PendingProjectiles& p) { return p.pending == 0 && p.shared && p.definition.expired(); });
    for (PendingProjectiles& p : *kept) {
        const bool same = p.raw == &spell && p.shared == shared &&
                          (!shared || (!p.definition.owner_before(definition) && !definition.owner_before(p.definition)));
        if (same) return &p;
    }
    kept->push_back(PendingProjectiles{std::move(definition), shared, &spell, 0});
    return &kept->back();
}

// One projectile of a projectile spell: at an enemy on screen, else at a random point
// around the squad; falls from initOffset above (or beside) its target point.
void SpawnProjectile(const ProjectileSpell& spell)
{
    // Lists kept between projectiles; a spawn never runs inside another.
    static std::vector<ICharacterManager*> room;
    static std::vector<ICharacterManager*> visible;
    visible.clear();
    if (auto indicator = Hub().IndicatorService()) {
        RoomEnemiesInto(room);
        for (ICharacterManager* enemy : room) {
            Engine::GameObject* root = enemy ? enemy->Root() : nullptr;
            Engine::Vector3 screen;
            if (root && !IsDead(enemy) && indicator->IsTargetOnScreen(root->GetTransform(), screen))
                visible.push_back(enemy);
        }
    }
    ICharacterManager* aimed = nullptr;
    Engine::Vector3 target;
    if (!visible.empty()) {
        aimed = visible[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(visible.size())))];
        target = aimed->Root()->GetTransform()->Position();
    } else {
        const int x = Engine::Random::Range(-15, 15);
        const int z = Engine::Random::Range(-15, 15);
        target = SquadCentre() + Engine::Vector3(static_cast<float>(x), 0.0f, static_cast<float>(z));
    }
    const Engine::Vector3 start = target + spell.initOffset;
    const Engine::Vector3 direction = (target - start).Normalized();
    const float distance = spell.initOffset.Magnitude();

    auto assets = Hub().AssetServices();
    auto levels = Hub().LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    Engine::GameObject* object = nullptr;
    try {
        if (assets) object = assets->Bullet().GetBullet(spell.projectileType, level ? level->GetTransform() : nullptr);
    } catch (const Engine::KeyNotFoundException&) {
        object = nullptr; // a type the projectile table does not hold
    }
    if (!object) {
        Corvel::CustomDebug::LogError("No bullets found");
        return;
    }
    object->GetTransform()->SetPositionAndRotation(start, Engine::Quaternion::LookRotation(direction));
    IBulletBehaviour* behaviour = RangeAttack::GetBulletBehaviour(object);
    static const Engine::AnimationCurve fullSpeed = Engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f);
    static const Engine::AnimationCurve flat = Engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.0f);
    static const std::vector<Skills::BulletPierceTargetType> piercesNothing;
    behaviour->Initialize(nullptr, aimed, Services::LayerManager::EnemyLayer(), std::string(), spell.projectileSpeed,
                          distance, 9999.0f, fullSpeed, false, false, nullptr);
    behaviour->SetStats(direction, flat, true, spell.aimAtTarget, spell.projectileDamage, false, piercesNothing,
                        std::nullopt);
}

// --- shotgun ---

// The first hero's attack target, else the enemy nearest the squad's centre (the first
// of equally near ones); none without heroes or enemies.
Engine::Transform* ShotgunTarget()
{
    const CharacterCopy heroes = SquadHeroes();
    const CharacterCopy enemies = RoomEnemies();
    if (heroes.empty() || enemies.empty()) return nullptr;
    for (ICharacterManager* hero : heroes) {
        IAttackController* attack = hero ? hero->AttackController() : nullptr;
        if (attack && attack->Target()) return attack->Target();
    }
    const Engine::Vector3 centre = SquadCentre();
    Engine::Transform* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (ICharacterManager* enemy : enemies) {
        Engine::GameObject* root = enemy ? enemy->Root() : nullptr;
        if (!root) continue;
        const float distance = Engine::Vector3::Distance(root->GetTransform()->Position(), centre);
        if (distance < best) {
            best = distance;
            nearest = root->GetTransform();
        }
    }
    return nearest;
}

// --- bomber ---

// A cast holds one subscription of each kind at a time; a slot, unlike a set, needs no
// room of its own for it.
struct BomberCast {
    Engine::SerialDisposable effects;
    Engine::SerialDisposable lifetime;
    ICharacterManager* raised = nullptr;           // the hero whose attack speed is raised
    Engine::Handle<Engine::GameObject> raisedRoot; // its root: the raise is taken back only while it stands
};

// Creates the state on first use and keeps it in the spell, so the reference lasts as long as
// runtimeState is left alone. The cast back is unchecked: nothing but a BomberCast may be stored
// there.
BomberCast& BomberState(BomberUltimate& spell)
{
    if (!spell.runtimeState) spell.runtimeState = std::make_shared<BomberCast>();
    return *std::static_pointer_cast<BomberCast>(spell.runtimeState);
}

// The amount is a difference, not a new speed, so passing the same number negated undoes an
// earlier call. The other fields of the change keep their defaults.
void ChangeAttackSpeed(ICharacterManager* character, float amount)
{
    Character::IStatsHandler* stats = character ? character->StatsHandler() : nullptr;
    if (!stats) return;
    Character::Stats change;
    change.atkSpeed = amount;
    stats->ChangeCurrentStats(change, true);
}

// Takes back the increase in force and ends the death effects.
void EndBomber(BomberUltimate& spell)
{
    BomberCast& cast = BomberState(spell);
    cast.effects.SetDisposable(nullptr);
    if (spell.newAttackSpeed && cast.raisedRoot.Get()) ChangeAttackSpeed(cast.raised, -*spell.newAttackSpeed);
    spell.newAttackSpeed.reset();
    cast.raised = nullptr;
    cast.raisedRoot = Engine::Handle<Engine::GameObject>();
}

void InstallRuntimes()
{
    AttackSpeedSpell::Runtime().useOn = [](AttackSpeedSpell& spell, ICharacterManager* hero) {
        AddBuff(hero, nullptr, spell.attackSpeedBuff);
    };
    MoveSpeedSpell::Runtime().useOn = [](MoveSpeedSpell& spell, ICharacterManager* hero) {
        AddBuff(hero, nullptr, spell.moveSpeedBuff);
    };
    BuffSpell::Runtime().use = [](BuffSpell& spell) {
        for (ICharacterManager* hero : SquadHeroes()) AddBuff(hero, nullptr, spell.buff);
    };
    DebuffSpell::Runtime().use = [](DebuffSpell& spell) {
        ICharacterManager* sender = FirstHero();
        for (ICharacterManager* enemy : RoomEnemies()) AddBuff(enemy, sender, spell.debuff);
    };

    FreezeSpell::Runtime().use = [](FreezeSpell& spell) {
        PlayVfx(spell.vfxOnUse, nullptr, SquadCentre());
        Corvel::Scheduling::IScheduler* scheduler = Scheduler();
        if (!scheduler) return;
        PendingStacks* stacks = KeepForStacks(spell.freezeBuff);
        RoomEnemiesInto(roomScratch);
        for (ICharacterManager* enemy : roomScratch) {
            Engine::GameObject* root = enemy ? enemy->Root() : nullptr;
            if (!root) continue;
            for (int i = 0; i < spell.buffStacks; ++i) {
                ++stacks->pending;
                // The enemy's root owns the call: once it is gone the call never runs.
                scheduler->CallMethodWithDelay(
                    Corvel::Scheduling::SchedulerTarget(root),
                    [enemy, stacks] {
                        --stacks->pending;
                        AddBuff(enemy, nullptr, stacks->buff);
                    },
                    spell.delayBetweenStacks * static_cast<float>(i), false);
            }
        }
        roomScratch.clear();
    };

    HealSpell::Runtime().use = [](HealSpell& spell) {
        PlayVfx(spell.vfxOnUse, nullptr, SquadCentre());
        for (ICharacterManager* hero : SquadHeroes()) {
            Character::IStatsHandler* stats = hero ? hero->StatsHandler() : nullptr;
            if (!stats) continue;
            const int amount = spell.applyType == HealSpell::ApplyType::Additive
                                   ? spell.healthAmount
                                   : static_cast<int>(spell.healthPercentage * static_cast<float>(stats->MaxHealth()));
            stats->ChangeHealth(amount, false, false, Services::Events::DamageType::None, false);
            Character::ISkinHandler* skin = hero->SkinHandler();
            PlayVfx(spell.vfxOnEachCharacter, skin ? skin->EffectsRoot() : nullptr, std::nullopt);
        }
    };

    ProjectileSpell::Runtime().use = [](ProjectileSpell& spell) {
        PlayVfx(spell.vfxOnUse, nullptr, SquadCentre());
        Corvel::Scheduling::IScheduler* scheduler = Scheduler();
        auto levels = Hub().LevelService();
        Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
        if (!scheduler) return;
        // The level owns the calls (outside a level, nothing does); each also checks that
        // the definition is still there.
        PendingProjectiles* cast = KeepForProjectiles(spell);
        for (int i = 0; i < spell.projectilesCount; ++i) {
            Corvel::Scheduling::SchedulerTarget owner = level ? Corvel::Scheduling::SchedulerTarget(level->GetGameObject())
                                                              : Corvel::Scheduling::SchedulerTarget::Identity(cast->raw);
            ++cast->pending;
            scheduler->CallMethodWithDelay(
                std::move(owner),
                [cast] {
                    --cast->pending;
                    if (cast->shared && cast->definition.expired()) return;
                    SpawnProjectile(*cast->raw);
                },
                spell.delayBetween * static_cast<float>(i), false);
        }
    };

    ShotgunUltimate::Runtime().initialize = [](ShotgunUltimate& spell) {
        if (!spell.slowMotionHelper) spell.slowMotionHelper = std::make_shared<Helpers::SlowMotionHelper>();
    };
    ShotgunUltimate::Runtime().canUse = [](ShotgunUltimate& spell) {
        spell.target = ShotgunTarget();
        return spell.target.Get() != nullptr;
    };
    ShotgunUltimate::Runtime().use = [](ShotgunUltimate& spell) {
        Engine::Transform* target = spell.target.Get();
        ICharacterManager* hero = FirstHero();
        if (!target || !hero || !spell.attackSkill) return;
        if (auto* slow = dynamic_cast<Helpers::SlowMotionHelper*>(spell.slowMotionHelper.get())) slow->Run(0.15f);
        // A copy of its own for the shot: the definition's skill is content and never
        // attacks. It is disposed right after the shot, its subscriptions with it, so
        // nothing of it outlives the hero it was bound to (the content's skill fires its
        // volley at once). The next shot makes the same copy afresh from the content
        // unless something still holds it (a delayed projectile of the last shot).
        if (!spell.shot || spell.shot.use_count() != 1 || !spell.shot->CopyFrom(*spell.attackSkill))
            spell.shot = spell.attackSkill->Copy();
        const Skills::AttackSkillPtr skill = spell.shot;
        skill->Initialize(nullptr, hero);
        const Character::Stats& stats = spell.ultimateStats;
        const bool critical = stats.critChance > static_cast<float>(Engine::Random::Range(0, 100));
        const float base = (critical ? static_cast<float>(stats.critAtk) * 0.01f : 1.0f) * static_cast<float>(stats.atk);
        const int damage = Engine::Mathf::RoundToInt(base) * spell.damageMultiplier;
        Engine::GameObject* heroRoot = hero->Root();
        const int layer = Services::LayerManager::GetProjectileTargetLayer(heroRoot ? heroRoot->Layer() : 0);
        skill->TryAttack(nullptr, SquadCentre(), target->Position(), damage, critical, layer, spell.destroyVfxName);
        skill->Dispose();
        spell.target = Engine::Handle<Engine::Transform>();
    };
    ShotgunUltimate::Runtime().dispose = [](ShotgunUltimate& spell) {
        if (auto* slow = dynamic_cast<Helpers::SlowMotionHelper*>(spell.slowMotionHelper.get())) slow->Clear();
    };

    BomberUltimate::Runtime().initialize = [](BomberUltimate& spell) { BomberState(spell); };
    BomberUltimate::Runtime().canUse = [](BomberUltimate& spell) {
        // Bound at the moment of use to the squad's first living hero.
        spell.characterManager = nullptr;
        for (ICharacterManager* hero : SquadHeroes())
            if (hero && !IsDead(hero) && hero->Root()) {
                spell.characterManager = hero;
                break;
            }
        return spell.characterManager != nullptr;
    };
    BomberUltimate::Runtime().use = [](BomberUltimate& spell) {
        ICharacterManager* hero = spell.characterManager;
        if (!hero || !hero->StatsHandler() || !hero->Root()) return;
        BomberCast& cast = BomberState(spell);
        // One cast at a time: a cast still running ends first.
        cast.lifetime.SetDisposable(nullptr);
        EndBomber(spell);
        cast.raised = hero;
        cast.raisedRoot = hero->Root();
        spell.newAttackSpeed = hero->StatsHandler()->AttackSpeed() * spell.attackSpeedCoefficient;
        ChangeAttackSpeed(hero, *spell.newAttackSpeed);
        if (auto events = Hub().EventsService()) {
            const std::string vfx = spell.vfxOnUse;
            cast.effects.SetDisposable(events->CharacterEvents().CharacterDied()->Subscribe([hero, vfx](ICharacterManager* died) {
                if (!died || died == hero) return;
                Engine::GameObject* root = died->Root();
                if (root) PlayVfx(vfx, root->GetTransform(), root->GetTransform()->Position());
            }));
        }
        BomberUltimate* raw = &spell;
        cast.lifetime.SetDisposable(
            Engine::Observable::Timer(spell.lifeTime)->Subscribe([raw](std::int64_t) { EndBomber(*raw); }));
    };
    BomberUltimate::Runtime().dispose = [](BomberUltimate& spell) {
        BomberState(spell).lifetime.SetDisposable(nullptr);
        EndBomber(spell);
    };
}

// Initialising this constant is what runs the installation. That happens during static
// initialisation, so InstallRuntimes should go on storing functions without asking the hub for
// services.
const bool Installed = [] {
    InstallRuntimes();
    return true;
}();

} // namespace

} // namespace Brimrock::Combat
