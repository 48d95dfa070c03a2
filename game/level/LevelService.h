// The level service of the services hub, built with the asset services, the event bus and
// the squad service; it lives for the process.
//
// The current level is not held in memory: it is the preference "current_level" (an int,
// a 0-based index into the data hub's location list, default 0), clamped into that list
// when read and when written. A level finishes at most once: after its first finish (a
// win or a defeat) further finishes of the same level change nothing, until the next
// level is created.
#pragma once

#include "engine/core/Handle.h"
#include "engine/types/Object.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/level/IAssetServices.h"
#include "game/level/ILevelService.h"
#include "game/services/events/IEventsService.h"

#include <memory>

namespace Brimrock::Level {

class LevelService final : public Engine::Object, public ILevelService {
public:
    LevelService(std::shared_ptr<IAssetServices> assetServices,
                 std::shared_ptr<Services::Events::IEventsService> eventsService,
                 std::shared_ptr<Character::IHeroesGroupService> heroesGroupService);

    int GetAbsoluteLevelForChapter(int chapterIndex) override;
    int CurrentLevel() const override;
    void SetCurrentLevel(int value) override;
    LevelController* ActiveLevelController() const override;
    // In this order: the live level disposed; the level template copied under the game
    // root (room 1 is built inside that call); the level-started event; the squad spawned.
    void PreloadCurrentLevel() override;
    void PrepareCurrentLevel() override;
    void StartLevel() override;
    // The finished location's index is taken before a win raises the current level; the
    // level object stays until it is disposed.
    void FinishLevel(bool isWin) override;
    void DisposeActiveLevel() override;

    // Whether the live (or last) level has finished.
    bool IsLevelFinished() const { return levelFinished_; }

private:
    std::shared_ptr<IAssetServices> assetServices_;
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroupService_;
    Engine::Handle<LevelController> activeLevelController_;
    bool levelFinished_ = false;
};

} // namespace Brimrock::Level
