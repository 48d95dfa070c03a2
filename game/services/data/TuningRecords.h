// The tuning records that many parts of the game read: game timings, squad tuning and
// deck limits, experience levels, combo settings, floating-message templates, debug-drawing
// switches and the UI data. Defaults are those a new asset starts with; the shipped assets
// carry the values of the content. Times are in seconds.
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Json.h"
#include "engine/core/Reflect.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector2.h"
#include "framework/common/Collections.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Brimrock::Data {

// "Data/Game/Data_GameTiming".
class GameTimingsData : public Engine::ScriptableObject {
public:
    // The joystick's speed factor over the input's length; a record without one walks at
    // the speed the input gives.
    Engine::AnimationCurve accelarationCurve = Engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    float appearFallDuration = 0.2f;
    float appearFallHeight = 15.0f;
    Engine::AnimationCurve appearFallCurve;
    float coinsDropDuration = 0.4f;
    float coinsCollectMaxDelay = 0.15f;
    float coinsFlyUpDuration = 0.4f;
    float multipleCoinsDelay = 0.05f;
    Engine::AnimationCurve dropCurve;
    float dropCurveXMultiplier = 0.0f;
    float dropCurveYMultiplier = 0.0f;
    float randomWidthMultiplier = 0.0f;
    float levelFinishDelay = 1.0f;
    float finalPopupShowDelay = 1.0f;
    float updateTargetsInterval = 0.1f;
    bool showEnemiesAfterPlayerMove = false;
    float startSpawnDelay = 0.0f;
    float simpleAppearDelay = 0.1f;
    float enemiesAppearDelay = 0.1f;
    float enemiesDestroyDelay = 1.0f;
    float enemiesDeathAnimDuration = 4.0f;
    float enemiesAimShowDuration = 0.25f;
    float enemiesAimHideDelay = 0.2f;
    float afterHitImmunityTimer = 0.0f;
    float afterDeathImmunityTimer = 0.0f;
    float onHitShakeTime = 0.3f;
    int onHitShakeMoves = 3;
    float onHitShakeValue = 0.15f;
    float healthBarVisibilityTimer = 3.0f;
    bool isBounceEnabled = false;
    float bounceStrength = 0.1f;
    float bounceDuration = 0.2f;
    float bounceScaleAddition = 0.01f;       // 0..0.1
    float chainReactionForceMultiplier = 0.1f; // 0..1
    float chainReactionMinForce = 100.0f;

    BRIM_FIELDS(accelarationCurve, appearFallDuration, appearFallHeight, appearFallCurve, coinsDropDuration,
                coinsCollectMaxDelay, coinsFlyUpDuration, multipleCoinsDelay, dropCurve, dropCurveXMultiplier,
                dropCurveYMultiplier, randomWidthMultiplier, levelFinishDelay, finalPopupShowDelay,
                updateTargetsInterval, showEnemiesAfterPlayerMove, startSpawnDelay, simpleAppearDelay,
                enemiesAppearDelay, enemiesDestroyDelay, enemiesDeathAnimDuration, enemiesAimShowDuration,
                enemiesAimHideDelay, afterHitImmunityTimer, afterDeathImmunityTimer, onHitShakeTime, onHitShakeMoves,
                onHitShakeValue, healthBarVisibilityTimer, isBounceEnabled, bounceStrength, bounceDuration,
                bounceScaleAddition, chainReactionForceMultiplier, chainReactionMinForce)

    // The one read that differs from its field: the whole number as a float.
    float OnHitShakeMoves() const { return static_cast<float>(onHitShakeMoves); }

    // Content: every pause, delay and animation 0 .. MaxContentSeconds; one outside (or NaN)
    // takes its default, since a level's end, a spawn or a death that waits for it would
    // never come.
    void CheckContent(Engine::Json::ReadContext& ctx);
};

struct HeroesCard {
    std::string hero; // hero id
    int count = 0;
    BRIM_FIELDS(hero, count)

    const std::string& HeroId() const { return hero; }
    int Count() const { return count; }
};

// "Data/Heroes/Data_HeroesGroup": squad movement and targeting, deck limits, the starting party.
class HeroesGroupData : public Engine::ScriptableObject {
public:
    float groupRotationSpeed = 0.06f;
    float distanceToCatchUp = 7.0f;
    float catchUpDoneDistance = 1.0f;
    float catchUpSpeedMultiplier = 1.15f;
    float heroRadiusExpansion = 0.0f;
    float slotAttractionPower = 1.0f;
    float maxSlotAttraction = 1.0f;
    float slotAttractionThreshold = 0.0f;
    float leadHeroInfluence = 1.0f;
    bool useDynamicSpeed = false;
    bool rotateOnChangeDirectionOnly = true;
    float timeAfterChange = 0.0f;
    float thresholdAngle = 0.0f;
    float emptyZone = 0.0f;
    Engine::Vector2 shootingDelayRange{0.0f, 1.0f}; // seconds
    bool useGroupTarget = false;
    float distancePriorityMultiplier = 0.75f;
    float anglePriorityMultiplier = 0.1f;
    float directionPointDistance = 5.0f;
    bool canShootOnRun = false;
    int minHeroesCardsInDeck = 0;
    int maxHeroesCardsInDeck = 0;
    bool progressiveGroupSize = false;
    bool showHeroCardInSpellsPopup = false;
    int maxHeroesCardsInSpells = 0;
    std::vector<HeroesCard> defaultPartyCards;

    BRIM_FIELDS(groupRotationSpeed, distanceToCatchUp, catchUpDoneDistance, catchUpSpeedMultiplier, heroRadiusExpansion,
                slotAttractionPower, maxSlotAttraction, slotAttractionThreshold, leadHeroInfluence, useDynamicSpeed,
                rotateOnChangeDirectionOnly, timeAfterChange, thresholdAngle, emptyZone, shootingDelayRange,
                useGroupTarget, distancePriorityMultiplier, anglePriorityMultiplier, directionPointDistance,
                canShootOnRun, minHeroesCardsInDeck, maxHeroesCardsInDeck, progressiveGroupSize,
                showHeroCardInSpellsPopup, maxHeroesCardsInSpells, defaultPartyCards)

    // Hero id to count in list order, built afresh on every read; the first entry of a
    // hero wins.
    Corvel::OrderedMap<std::string, int> DefaultPartyCards() const;
};

// "Data/Experience/Data_Experience".
class ExperienceData : public Engine::ScriptableObject {
public:
    std::vector<int> experienceLevels; // each at least 0
    int experienceStepLevel = 0;
    BRIM_FIELDS(experienceLevels, experienceStepLevel)

    const std::vector<int>& ExperienceLevels() const { return experienceLevels; }
    int ExperienceStepLevel() const { return experienceStepLevel; }
};

// "Data/Combo/Data_Combo".
class ComboData : public Engine::ScriptableObject {
public:
    float timer = 2.0f;
    float comboMultiplier = 0.0f;
    BRIM_FIELDS(timer, comboMultiplier)

    float Timer() const { return timer; }
    float ComboMultiplier() const { return comboMultiplier; }
};

// "Data/Messages/Data_Messages": message type to the template of its floating message.
class MessageData : public Engine::ScriptableObject {
public:
    Corvel::SerializableDictionary<std::string, std::string> messageTemplates;
    BRIM_FIELDS(messageTemplates)

    // A type the table lacks is a key-not-found error.
    const std::string& GetMessagePath(const std::string& type) const { return messageTemplates.At(type); }
    std::vector<std::string> MessageTypes() const { return messageTemplates.Keys(); }
};

// "Data/Helpers/Data_Gizmos": the debug-drawing switches, by drawing id.
class GizmosData : public Engine::ScriptableObject {
public:
    using Listener = std::function<void(const Corvel::SerializableDictionary<std::string, bool>&)>;

    Corvel::SerializableDictionary<std::string, bool> gizmos;
    BRIM_FIELDS(gizmos)

    // Registers the id switched on when it is new; returns its switch.
    bool AddGizmoDrawler(const std::string& id);

    // Listeners of the whole table; nothing in the running game raises it.
    std::vector<Listener> OnValuesUpdated;
};

// "Data/Ui/Data_Ui".
class UiData : public Engine::ScriptableObject {
public:
    // category -> view name -> resource path of the view
    Corvel::SerializableDictionary<std::string, Corvel::SerializableDictionary<std::string, std::string>> viewByCategories;
    bool isSkillsPanelEnabled = false; // mana and spells on
    float timeSlowing = 0.3f;          // time scale while the in-game card choice shows, 0..1
    float timeSlowingDuration = 0.5f;  // seconds of the time-scale change

    BRIM_FIELDS(viewByCategories, isSkillsPanelEnabled, timeSlowing, timeSlowingDuration)

    bool IsSkillsPanelEnabled() const { return isSkillsPanelEnabled; }
    float TimeSlowing() const { return timeSlowing; }
    float TimeSlowingDuration() const { return timeSlowingDuration; }
    // Two look-ups in turn; a missing key is a key-not-found error.
    const std::string& GetViewPath(const std::string& category, const std::string& name) const
    {
        return viewByCategories.At(category).At(name);
    }
};

} // namespace Brimrock::Data
