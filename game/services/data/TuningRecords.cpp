/*
 * Checks loaded tuning values and answers two small lookups on the tuning tables. The content
 * check works field by field on the record itself: a number outside its range gives way to a
 * fallback, and a curve that would break movement is swapped whole for a standard one, with a
 * warning written to the read context. The two lookups are independent of that check. One turns
 * the authored party rows into a map from hero to count, the other registers a gizmo id on first
 * use and reports its stored flag.
 */
#include "game/services/data/TuningRecords.h"

#include "game/services/data/ContentLimits.h"

#include <cmath>

namespace Brimrock::Data {

// Repairs the record in place, so it has to run after the fields are read and before gameplay uses
// them. The checks do not depend on one another, and a bad field leaves its neighbours as
// authored.
void GameTimingsData::CheckContent(Engine::Json::ReadContext& ctx)
{
    // A freshly built record supplies the fallbacks, so the member initialisers remain the single
    // source of the standard values. Changing an initialiser changes the fallback too.
    const GameTimingsData defaults;
    // Zero is a valid duration or delay. The name passed in is what a report shows, so it must
    // match the member's spelling.
    auto seconds = [&ctx](const char* field, float& value, float fallback) {
        Engine::Json::KeepWithin(ctx, field, value, 0.0f, MaxContentSeconds, fallback);
    };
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
    Engine::Json::KeepWithin(ctx, "onHitShakeMoves", onHitShakeMoves, 0, MaxContentCount, defaults.onHitShakeMoves);
    // Heights and distances in metres: a hero falling in from beyond them never lands.
    auto extent = [&ctx](const char* field, float& value, float fallback) {
        Engine::Json::KeepWithin(ctx, field, value, 0.0f, Engine::Json::MaxContentExtent, fallback);
    };
    extent("appearFallHeight", appearFallHeight, defaults.appearFallHeight);
    extent("dropCurveXMultiplier", dropCurveXMultiplier, defaults.dropCurveXMultiplier);
    extent("dropCurveYMultiplier", dropCurveYMultiplier, defaults.dropCurveYMultiplier);
    extent("randomWidthMultiplier", randomWidthMultiplier, defaults.randomWidthMultiplier);
    extent("onHitShakeValue", onHitShakeValue, defaults.onHitShakeValue);
    extent("bounceStrength", bounceStrength, defaults.bounceStrength);
    Engine::Json::KeepWithin(ctx, "bounceScaleAddition", bounceScaleAddition, 0.0f, 0.1f, defaults.bounceScaleAddition);
    Engine::Json::KeepWithin(ctx, "chainReactionForceMultiplier", chainReactionForceMultiplier, 0.0f, 1.0f,
                             defaults.chainReactionForceMultiplier);
    // The fall of an appearing hero and the hop of a dropped coin are shapes over 0..1 that
    // scale a height or a distance: a key far outside that sends them out of the world.
    auto shape = [&ctx](const char* field, Engine::AnimationCurve& curve, const Engine::AnimationCurve& fallback) {
        // One bad key condemns the whole curve, since mending a single key would leave a shape
        // nobody drew. A curve without keys passes through unchanged.
        for (const Engine::Keyframe& key : curve.Keys()) {
            // Written as a test for good keys: a NaN value fails the comparison and so counts as
            // bad, as an infinite one does.
            if (std::isfinite(key.time) && std::abs(key.value) <= MaxCurveValue) continue;
            // The scope must exist before the warning, which then carries the full path: within
            // "timings" the field "dropCurve" becomes "timings.dropCurve", at the top level just
            // "dropCurve".
            Engine::Json::WhereScope scope(ctx, ctx.where.empty() ? std::string(field) : ctx.where + "." + field);
            ctx.Warning("has a key of value " + Engine::Json::detail::NumberText(key.value, 7) + " at " +
                        Engine::Json::detail::NumberText(key.time, 7) + ", outside -" +
                        Engine::Json::detail::NumberText(MaxCurveValue, 7) + ".." +
                        Engine::Json::detail::NumberText(MaxCurveValue, 7) + "; the standard shape is used");
            // Replaces the curve whose keys are being walked, so the loop has to end right here.
            // That also limits each curve to one warning.
            curve = fallback;
            return;
        }
    };
    shape("appearFallCurve", appearFallCurve, Engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f));
    // The standard hop follows 4t(1 - t): height 0 at t = 0, 1 at 0.5 and 0 again at 1, with
    // slopes 4, 0 and -4.
    shape("dropCurve", dropCurve, Engine::AnimationCurve({{0.0f, 0.0f, 4.0f, 4.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -4.0f, -4.0f}}));
    // The joystick's speed factor at full tilt: at 0 or below the squad could never walk to
    // the exit, and a huge one throws it through the walls.
    // A curve without keys gives 0 everywhere: the same squad that never walks.
    const float fullTilt = accelarationCurve.Evaluate(1.0f);
    // The negated range also catches NaN, for which both comparisons are false; writing it as two
    // "outside" tests would let NaN through.
    if (!(fullTilt > 0.0f && fullTilt <= MaxJoystickSpeedFactor)) {
        Engine::Json::WhereScope scope(ctx, ctx.where.empty() ? std::string("accelarationCurve") : ctx.where + ".accelarationCurve");
        const std::string fault = accelarationCurve.Length() == 0
                                      ? std::string("has no keys")
                                      : "gives " + Engine::Json::detail::NumberText(fullTilt, 7) + " at full joystick tilt, outside 0.." +
                                            Engine::Json::detail::NumberText(MaxJoystickSpeedFactor, 7);
        ctx.Warning(fault + "; a straight curve from 0 to 1 is used");
        accelarationCurve = Engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    }
}

// Builds a new map on each call, so a caller may change the result without touching the record.
Corvel::OrderedMap<std::string, int> HeroesGroupData::DefaultPartyCards() const
{
    Corvel::OrderedMap<std::string, int> cards;
    // The first row of a hero wins: rows of 3 and then 5 cards for the same hero give 3, not 8 or
    // 5.
    for (const HeroesCard& card : defaultPartyCards) cards.TryAdd(card.hero, card.count);
    return cards;
}

// An unknown id is stored as enabled and yields true. A known id keeps its flag, so repeated calls
// never switch a disabled gizmo back on.
bool GizmosData::AddGizmoDrawler(const std::string& id)
{
    if (!gizmos.ContainsKey(id)) gizmos.Add(id, true);
    return gizmos.At(id);
}

} // namespace Brimrock::Data
