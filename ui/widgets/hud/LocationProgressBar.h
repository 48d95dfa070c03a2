// One room of the location's progress strip: locked, active or completed, with a final
// mark on the last room that gives way once that room is entered.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "ui/core/UiView.h"

namespace Brimrock::Level {
class LevelController;
}

namespace Brimrock::Ui {

class LocationProgressBar : public Pellik::UiView {
public:
    enum State : int { Locked = 0, Active = 1, Completed = 2 };

    Engine::Handle<Engine::GameObject> locked;
    Engine::Handle<Engine::GameObject> active;
    Engine::Handle<Engine::GameObject> completed;
    Engine::Handle<Engine::GameObject> final;
    int roomIndex = 0; // 0-based

    BRIM_FIELDS(locked, active, completed, final, roomIndex)

    // Which room this item stands for; the final mark shows when it is the location's last,
    // then the item follows the live level at once.
    void SetRoomIndex(int index);
    int GetState() const { return state; }

    void OnRoomChanged(Level::LevelController* level);
    void OnRoomFinished(Level::LevelController* level);

    void Awake() override;

private:
    void SetState(int value);

    int state = Locked;
};

} // namespace Brimrock::Ui
