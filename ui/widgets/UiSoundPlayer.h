// The UI's sound component: plays one sound of the sound manager's table when asked.
//
// Least version: the named-key form only, played through the game's sound service at
// the origin; the clip form, the self-triggers and the haptic arrive with the meta-game
// kit.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

#include <string>

namespace Brimrock::Ui {

class UiSoundPlayer : public Engine::MonoBehaviour {
public:
    std::string soundKey; // a key of the sound manager's table

    BRIM_FIELDS(soundKey)

    // An empty key logs "Sound key is null or empty" and plays nothing.
    void Play();
};

} // namespace Brimrock::Ui
