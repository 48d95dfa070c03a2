// The arrow under a hero that shows the way out of a cleared room. It sits on the common
// template "CharacterDoorDirection", whose copy the hero's manager puts under the hero.
//
// Hidden from its creation; each cleared room shows it pointing at the running level's
// exit (the world origin when the level has no exit marker; it stays hidden when no level
// runs), each room change hides it. While shown it turns every frame about the vertical
// axis only, towards the exit. The hero's death destroys it.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"

#include <memory>

namespace Brimrock::Character {

class ICharacterManager;

class DoorDirectionController final : public Engine::MonoBehaviour {
public:
    void Initialize(ICharacterManager* characterManager);

    // The point the arrow turns to; zero until a room is cleared.
    const Engine::Vector3& Target() const { return target_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Show();
    void Release();

    Engine::Vector3 target_;
    ICharacterManager* manager_ = nullptr;
    std::shared_ptr<Engine::CompositeDisposable> disposable_;
};

} // namespace Brimrock::Character
