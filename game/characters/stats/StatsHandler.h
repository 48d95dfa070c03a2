// A character's stats and health: the one place where a hit turns into lost health and
// where death is declared. Every character has one, made by its manager while the manager
// assembles the character, so it hears each hit (CharacterEvents.CharacterDamaged) before
// the parts added after it, and a killing hit is known as such when they see it.
//
// Three copies of the six stats: base (fixed; percentages are taken of it), target (base
// plus every named source; its hp is the maximum health) and current (the live values;
// its hp is the health).
//
//   a hit on the own character     the damage filter (heroes) may change the damage, then
//                                  ChangeHealth(-damage, critical, impaled)
//   ChangeHealth                   ignored on the dead (unless restoring), for heroes
//                                  under the god-health switch, and for losses while
//                                  invincible; health = clamp(health + value, 0, max);
//                                  the requested value is published; a fall to 0 writes
//                                  IsImpaled and declares the death
//   ChangeCurrentStats             current += delta (as given, or percent of base);
//                                  health capped at the maximum; UpdateStats; a living
//                                  character's hp change is published and a fall to 0
//                                  declares the death, also while invincible; on the dead
//                                  the stats change but health stays 0 and nothing about
//                                  health or death is published
//   AddNewStatsSource /            named bonuses on target and current stats; health is
//   RemoveStatsBySource            not capped and, unless it falls to 0, not published
//   restore (CharacterHPRestore)   heroes back to full health, also from death
//   level-up of any hero           heroes heal by HeroesData.levelUpHpIncreaseValue;
//                                  enemies do not react
// Death is declared once per fall to 0, whatever the path; only a restore ends it.
//
// Main thread only. The handler lives as long as its manager, which ends its
// subscriptions when the character's root object is destroyed.
#pragma once

#include "engine/rx/Disposables.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/stats/ComboCounter.h"
#include "game/characters/stats/DamageFilter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Object;
}
namespace Brimrock::Ua {
class IUaCheats;
class IUaService;
} // namespace Brimrock::Ua
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character {

class ICharacterManager;

class StatsHandler final : public IStatsHandler {
public:
    // The damage of every hero attack under the god-damage switch.
    static constexpr int GodDamage = 999999999;
    // Attacks per second of heroes under the god-shooting switch.
    static constexpr float GodAttackSpeed = 10.0f;

    // Subscribes to hits (and, for a hero, to restores and level-ups) at once. Filter and
    // combo counter may be none (enemies); the handler owns both.
    StatsHandler(const Stats& stats, ICharacterManager* characterManager, std::unique_ptr<IDamageFilter> damageFilter,
                 std::unique_ptr<ComboCounter> combo);
    ~StatsHandler() override;
    StatsHandler(const StatsHandler&) = delete;
    StatsHandler& operator=(const StatsHandler&) = delete;

    // --- IStatsHandler ---
    Stats CurrentStats() const override { return currentStats_; }
    int AttackDamage() const override;
    int Health() const override { return currentStats_.hp; }
    bool IsDead() const override { return currentStats_.hp <= 0; }
    float AttackSpeed() const override;
    float MovementSpeed() const override;
    float CritChance() const override { return currentStats_.critChance; }
    float CritAttack() const override { return static_cast<float>(currentStats_.critAtk); }
    bool IsInvincible() const override { return isInvincible_; }
    void SetIsInvincible(bool value) override { isInvincible_ = value; }
    int MaxHealth() const override { return targetStats_.hp; }
    void ChangeHealth(int value, bool isCritical, bool restore, Services::Events::DamageType damageType,
                      bool isImpale) override;
    void ChangeCurrentStats(const Stats& stats, bool areAdditive) override;
    void AddNewStatsSource(const Stats& stats, bool areAdditive, const std::string& source) override;
    void RemoveStatsBySource(const std::string& source, bool shouldRemoveCompletely) override;
    void ReserveStatsSource(const std::string& source, std::size_t entries) override;
    int GetBaseDamage() const override;
    bool CheckDeadOnDamaged(int damage) const override;

    // --- the handler's own ---
    // Stores the value clamped to 0 .. maximum health; publishes nothing.
    void SetHealth(int value);
    // The full restore of the restore event: ChangeHealth(max - health, restore).
    void RestoreHealth();
    // Ends the subscriptions and the combo counter's (the manager calls it when the
    // character's object is destroyed; later events reach nothing).
    void Dispose();

    const Stats& BaseStats() const { return baseStats_; }
    const Stats& TargetStats() const { return targetStats_; }
    ComboCounter* Combo() const { return comboCounter_.get(); }
    // The entries of a source name, oldest first; none for an unknown name or one whose
    // entries were all taken back.
    const std::vector<Stats>* StatsOfSource(const std::string& source) const;

private:
    bool IsHero() const;
    // The developer switches, which act on heroes only: none for an enemy or without the
    // developer service.
    const Ua::IUaCheats* HeroCheats() const;
    void OnCharacterDamaged(const Services::Events::CharacterDamagedInfoPtr& info);
    // The delta of a change: as given, or percent of the base stats.
    Stats DeltaOf(const Stats& stats, bool areAdditive) const;
    // Applies `delta` to the stats named by the flags; the dead keep health 0.
    void Apply(const Stats& delta, bool toTarget, int previousHealth);
    // A living character whose health a stats change took to 0 has died.
    void DeclareFall(int previousHealth, int healthChange);
    void PublishStats() const;

    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    Stats baseStats_;
    Stats targetStats_;
    Stats currentStats_;
    std::shared_ptr<Ua::IUaService> uaService_;
    ICharacterManager* characterManager_;
    Engine::Object* sender_;
    std::unique_ptr<IDamageFilter> filter_;
    std::unique_ptr<ComboCounter> comboCounter_;
    std::map<std::string, std::vector<Stats>> additionalStats_;
    bool isInvincible_ = false;
    std::vector<Engine::DisposablePtr> subscriptions_;
};

} // namespace Brimrock::Character
