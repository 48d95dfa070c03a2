// The battle's card choice for the level path, which runs without the game's states: the
// game's own offer view and presenter, bound over the run's in-game screen as the main
// scene binds them, and opened as the in-game state opens them (a spell offer when the
// mana bar is full, any other request the level events carry, none while one is shown).
// A tap on a tile picks: the presenter publishes the pick, which the squad and the spell
// controller take; the script's `autopick on` taps the first tile of every offer.
#pragma once

#include "engine/di/DiContainer.h"
#include "engine/rx/Disposables.h"

#include <memory>
#include <vector>

namespace Engine {
class Canvas;
}
namespace Brimrock::Ui {
class UiViewsIngameCardSelectPresenter;
}

namespace Brimrock {

class LevelRunCardChoice {
public:
    static constexpr const char* ViewTemplate = "Prefabs/Ui/UiViewsIngameCardSelect";
    static constexpr const char* UiSettingsPath = "UiSettings";

    // Builds the offer hidden under `canvas`; without the canvas or the view's template
    // (an error names which) it offers nothing and the run goes on without it.
    explicit LevelRunCardChoice(Engine::Canvas* canvas);
    ~LevelRunCardChoice();
    LevelRunCardChoice(const LevelRunCardChoice&) = delete;
    LevelRunCardChoice& operator=(const LevelRunCardChoice&) = delete;

    // Null when it could not be built.
    Ui::UiViewsIngameCardSelectPresenter* Presenter() const { return presenter_.get(); }
    bool IsShown() const;

private:
    std::shared_ptr<Engine::DiContainer> container_;
    std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> presenter_;
    std::vector<Engine::DisposablePtr> subscriptions_;
};

} // namespace Brimrock
