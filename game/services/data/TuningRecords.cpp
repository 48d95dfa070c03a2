/*
 * Puts out-of-range timings back to their defaults after content is read, turns the starting party
 * list into a lookup by hero, and hands out debug-drawing switches by id. The timing check and the
 * switch registration change their record in place, while the party lookup leaves its record
 * untouched.
 */
#include "game/services/data/TuningRecords.h"

#include "game/services/data/ContentLimits.h"

namespace Brimrock::Data {

void GameTimingsData::CheckContent(Engine::Json::ReadContext& ctx)
{
    // A default-constructed record supplies the fallbacks, so the member initialisers in the
    // header stay the one place where defaults are set.
    const GameTimingsData defaults;
    auto seconds = [&ctx](const char* field, float& value, float fallback) {
        Engine::Json::KeepWithin(ctx, field, value, 0.0f, MaxContentSeconds, fallback);
    };
    // Each value is judged on its own and replaced, not clamped: an appearFallDuration of -1
    // becomes 0.2, not 0.
    seconds("appearFallDuration", appearFallDuration, defaults.appearFallDuration);
    seconds("coinsDropDuration", coinsDropDuration, defaults.coinsDropDuration);
    seconds("coinsCollectMaxDelay", coinsCollectMaxDelay, defaults.coinsCollectMaxDelay);
    seconds("coinsFlyUpDuration", coinsFlyUpDuration, defaults.coinsFlyUpDuration);
    seconds("multipleCoinsDelay", multipleCoinsDelay, defaults.multipleCoinsDelay);
    seconds("levelFinishDelay", levelFinishDelay, defaults.levelFinishDelay);
    seconds("finalPopupShowDelay", finalPopupShowDelay, defaults.finalPopupShowDelay);
    seconds("updateTargetsInterval", updateTargetsInterval, defaults.updateTargetsInterval);
    seconds("startSpawnDelay", startSpawnDelay, defaults.startSpawnDelay);
    seconds("simpleAppearDelay", simpleAppearDelay, defaults.simpleAppearDelay);
    seconds("enemiesAppearDelay", enemiesAppearDelay, defaults.enemiesAppearDelay);
    seconds("enemiesDestroyDelay", enemiesDestroyDelay, defaults.enemiesDestroyDelay);
    seconds("enemiesDeathAnimDuration", enemiesDeathAnimDuration, defaults.enemiesDeathAnimDuration);
    seconds("enemiesAimShowDuration", enemiesAimShowDuration, defaults.enemiesAimShowDuration);
    seconds("enemiesAimHideDelay", enemiesAimHideDelay, defaults.enemiesAimHideDelay);
    seconds("afterHitImmunityTimer", afterHitImmunityTimer, defaults.afterHitImmunityTimer);
    seconds("afterDeathImmunityTimer", afterDeathImmunityTimer, defaults.afterDeathImmunityTimer);
    seconds("onHitShakeTime", onHitShakeTime, defaults.onHitShakeTime);
    seconds("healthBarVisibilityTimer", healthBarVisibilityTimer, defaults.healthBarVisibilityTimer);
    seconds("bounceDuration", bounceDuration, defaults.bounceDuration);
    // A whole number, so it cannot go through the float helper and has a count as its upper bound.
    Engine::Json::KeepWithin(ctx, "onHitShakeMoves", onHitShakeMoves, 0, MaxContentCount, defaults.onHitShakeMoves);
}

Corvel::OrderedMap<std::string, int> HeroesGroupData::DefaultPartyCards() const
{
    Corvel::OrderedMap<std::string, int> cards;
    // Counts of a repeated hero are not summed: (a, 2), (b, 1), (a, 5) gives a = 2, b = 1.
    for (const HeroesCard& card : defaultPartyCards) cards.TryAdd(card.hero, card.count);
    return cards;
}

bool GizmosData::AddGizmoDrawler(const std::string& id)
{
    // Adding only a missing id keeps a switch that was set to off, and guarantees that the look-up
    // below finds its key.
    if (!gizmos.ContainsKey(id)) gizmos.Add(id, true);
    return gizmos.At(id);
}

} // namespace Brimrock::Data
