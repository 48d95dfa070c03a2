// A debug readout of the living heroes and enemies, refreshed every 0.25 s of game time.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"

#include <string>

namespace Brimrock::Ui {

class CharactersCounter : public Engine::MonoBehaviour {
public:
    static constexpr double IntervalSeconds = 0.25;

    void Start() override;

    // "Heroes: <living> / <all>\nEnemies: <living> / <all>" from the squad and enemy services.
    static std::string CountText();

private:
    Engine::Handle<Engine::Text> text;
};

} // namespace Brimrock::Ui
