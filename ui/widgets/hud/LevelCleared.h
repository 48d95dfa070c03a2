// The room-cleared banner: at every finished room its text pops in and out on unscaled
// time (0.3 s in, 1.5 s held, 0.3 s out), so it plays at full speed while the game is slowed down.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Text.h"

namespace Brimrock::Ui {

class LevelCleared : public Engine::MonoBehaviour {
public:
    void Awake() override;
    void OnDisable() override;

    bool IsPlaying() const { return sequence && sequence->IsActive(); }

    // The banner's pop, shared with the HUD: activates `root`, then `text` (or, without
    // one, the root) grows from a quarter of its size while fading in, holds, and grows to
    // twice its size while fading out; `root` is deactivated at the end. Unscaled time,
    // linked to `root`; the caller kills the banner before when one is playing.
    static Engine::SequencePtr PlayBanner(Engine::GameObject* root, Engine::Text* text);

private:
    void OnRoomFinished();
    void KillSequence();

    Engine::Handle<Engine::Text> textMesh;
    Engine::SequencePtr sequence;
};

} // namespace Brimrock::Ui
