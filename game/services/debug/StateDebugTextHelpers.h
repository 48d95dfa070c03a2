// Small text labels over heroes and enemies that show a character's state while the
// developer menu's stats switch is on. Each label checks the switch every quarter of a
// second (game time) for as long as its object lives: the label is shown exactly while
// the switch is on, and its text is refreshed only then (hidden labels keep their last
// text).
//
//   hero label   the hero's dead flag, "True" or "False"
//   enemy label  "True" for a dead enemy, otherwise the name of the state its behaviour
//                controller is running ("AttackBehavior", "RandomMovement", ...)
//
// The label component sits on the text object inside the character; the character's
// manager and, for an enemy, its behaviour controller are found on the parents when the
// label starts.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IEnemyBehaviourController.h"
#include "game/characters/IStatsHandler.h"

#include <memory>
#include <string>

namespace Brimrock::Ua {
class IUaService;
}

namespace Brimrock::Services::DebugTools {

// Seconds between two checks of a label.
inline constexpr double StateLabelInterval = 0.25;

// The name of an enemy state kind; a number outside the list as its decimal text.
std::string EnemyActionTypeName(Data::EnemyActionType type);

class StateDebugTextHelper : public Engine::MonoBehaviour {
public:
    void Start() override;

    Engine::Text* Label() const { return label.Get(); }

protected:
    // The label's text for the character's current state.
    virtual std::string StateText() const = 0;
    // Finds what StateText reads, when the label starts.
    virtual void FindCharacter();

    // The manager's stats handler, or none (no manager, or one not built yet).
    Character::IStatsHandler* StatsHandler() const;

    Engine::Handle<Engine::Text> label;
    Engine::Handle<Character::ICharacterManager> characterManager;

private:
    void Tick();

    std::shared_ptr<Ua::IUaService> uaService;
};

class HeroStateDebugTextHelper final : public StateDebugTextHelper {
protected:
    std::string StateText() const override;
};

class EnemyStateDebugTextHelper final : public StateDebugTextHelper {
protected:
    std::string StateText() const override;
    void FindCharacter() override;

private:
    Engine::Handle<Character::IEnemyBehaviourController> enemyBehaviourController;
};

} // namespace Brimrock::Services::DebugTools
