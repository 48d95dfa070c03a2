/*
 * Keeps the debug labels over characters up to date. On start a label finds its text component and
 * its character, then subscribes to a repeating tick that reads the developer switch and, when it
 * is on, asks the subclass for the text. The hero and enemy versions differ in what they look up
 * and how they word the state, and share the timing and visibility logic.
 */
#include "game/services/debug/StateDebugTextHelpers.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/NumberText.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "game/services/debug/GizmoContainer.h"
#include "game/services/dev/IUaService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Services::DebugTools {

std::string EnemyActionTypeName(Data::EnemyActionType type)
{
    switch (type) {
    case Data::EnemyActionType::None: return "None";
    case Data::EnemyActionType::AttackBehavior: return "AttackBehavior";
    case Data::EnemyActionType::RandomMovement: return "RandomMovement";
    case Data::EnemyActionType::RandomIdle: return "RandomIdle";
    case Data::EnemyActionType::Movement: return "Movement";
    }
    return Engine::Invariant::ToString(static_cast<int32_t>(type));
}

void StateDebugTextHelper::Start()
{
    label = Engine::Handle<Engine::Text>(GetComponent<Engine::Text>());
    // Virtual: an enemy label also finds its behaviour controller here, before the first tick
    // needs it.
    FindCharacter();
    uaService = ServicesHub::Instance().UaService();
    // The subscription is tied to this component, because the callback captures a raw this that
    // must not be used after destruction.
    Engine::AddTo(Engine::Observable::Interval(StateLabelInterval)->Subscribe([this] { Tick(); }), this);
}

void StateDebugTextHelper::FindCharacter()
{
    characterManager = Engine::Handle<Character::ICharacterManager>(GetComponentInParent<Character::ICharacterManager>());
}

Character::IStatsHandler* StateDebugTextHelper::StatsHandler() const
{
    // Resolved through the handle on each call, so a manager that has gone, or whose handler
    // appears later, is noticed at the next tick.
    Character::ICharacterManager* manager = characterManager.Get();
    return manager ? manager->StatsHandler() : nullptr;
}

void StateDebugTextHelper::Tick()
{
    Engine::Text* text = label.Get();
    if (!text) return;
    // Without a service the switch counts as off and the label is hidden.
    const bool shown = uaService && uaService->UaDebug().AreStatsInfoEnabled();
    text->SetEnabled(shown);
    if (!shown) return;
    text->text = StateText();
}

std::string HeroStateDebugTextHelper::StateText() const
{
    const Character::IStatsHandler* stats = StatsHandler();
    // With no stats handler the hero reads as "False", the same as a living one.
    return stats && stats->IsDead() ? "True" : "False";
}

void EnemyStateDebugTextHelper::FindCharacter()
{
    // The base call fills characterManager, which StatsHandler() reads; without it a dead enemy
    // would never show "True".
    StateDebugTextHelper::FindCharacter();
    enemyBehaviourController = Engine::Handle<Character::IEnemyBehaviourController>(
        GetComponentInParent<Character::IEnemyBehaviourController>());
}

std::string EnemyStateDebugTextHelper::StateText() const
{
    const Character::IStatsHandler* stats = StatsHandler();
    // Death is tested first so that it takes precedence over whatever action the controller still
    // reports.
    if (stats && stats->IsDead()) return "True";
    const Character::IEnemyBehaviourController* behaviour = enemyBehaviourController.Get();
    // An enemy that is not known to be dead and has no controller gets an empty label.
    return behaviour ? EnemyActionTypeName(behaviour->CurrentActionType()) : std::string();
}

} // namespace Brimrock::Services::DebugTools

using Brimrock::Services::DebugTools::EnemyStateDebugTextHelper;
using Brimrock::Services::DebugTools::GizmoContainer;
using Brimrock::Services::DebugTools::HeroStateDebugTextHelper;
// Only concrete components are registered here; the shared label base is abstract, as its
// StateText is pure virtual.
BRIM_COMPONENT(GizmoContainer, "Brimrock.Services.DebugTools")
BRIM_COMPONENT(HeroStateDebugTextHelper, "Brimrock.Services.DebugTools")
BRIM_COMPONENT(EnemyStateDebugTextHelper, "Brimrock.Services.DebugTools")
