// The running level: the component on the root of the level object. It owns the rooms
// manager, the star score and the level-wide combat controllers, builds room 1 while the
// level object is being created, and drives the room loop:
//
//   created     room 1 built and baked (inside the instantiate call)
//   first frame room-changed: the room starts (enemies, squad at the level-enter point, exits)
//   all killed  room-finished: the room is cleared and the exits open
//   exit        the next room is built and room-changed follows, or after the last room
//               the last-gates event and, levelFinishDelay seconds of real time later,
//               the level service finishes the level as won
//
// The finish call is started once per level and dies with the level object.
#pragma once

#include "game/services/debug/IGizmoComponent.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "game/level/LevelWideControllers.h"
#include "game/level/ProgressionController.h"
#include "game/level/RoomsManager.h"
#include "game/level/map/ILevelData.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/events/IEventsService.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Level {

class LevelController final : public Services::DebugTools::IGizmoComponent {
public:
    static constexpr const char* DelayCompleteTweenId = "level_segment_complete";

    // True from the moment every enemy of the room is dead until the next room starts.
    bool IsLevelCleared() const { return isLevelCleared_; }
    void SetIsLevelCleared(bool value) { isLevelCleared_ = value; }

    int CurrentRoomIndex() const { return roomsManager_ ? roomsManager_->CurrentRoomIndex() : 0; }
    std::shared_ptr<ILevelData> CurrentMapData() const { return roomsManager_ ? roomsManager_->CurrentMapData() : nullptr; }
    Level::ProgressionController* ProgressionController() const { return progressionController_.get(); }
    // Missing while the combat library is not linked into the program.
    ILevelBulletsController* BulletsOnLevelController() const { return bulletsController_.get(); }
    ILevelSpellsController* UltimateController() const { return ultimateController_.get(); }
    // World position of the first level-enter (or level-exit) marker among the level
    // object's active children; the zero vector when there is none.
    Engine::Vector3 LevelEnterPoint() const;
    Engine::Vector3 LevelExitPoint() const;

    // The location being played (the chapter record's current location).
    const Data::LocationPtr& ActiveLocation() const { return activeLocation_; }
    Level::RoomsManager* RoomsManager() const { return roomsManager_.get(); }
    // Set when the last gates were entered; never cleared.
    bool WasLevelFinished() const { return wasLvlFinished_; }
    // The pending finish call, while it waits.
    const Engine::TweenPtr& CompleteLevelTween() const { return completeLevelTween_; }

    // Starts the current room: the room is not cleared, and room-changed is published; a
    // room that could not be built at all (no map readable, not even the default one)
    // fails the level.
    void StartLevel();
    // Kills the pending finish call (the level is going away); the level is then never
    // finished by it.
    void CancelPendingFinish();
    // A record the level cannot be played without is missing: logs an error naming it (once
    // per record) and finishes the level as failed (once), instead of letting the room
    // stall or be won without enemies.
    void FailForMissingContent(const std::string& what);
    bool FailedForMissingContent() const { return failedForMissingContent_; }

    // Draws nothing.
    void CustomDrawGizmos() override {}
    // The debug-drawing registration, then the first room's start.
    void OnFirstFrame() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void LevelEvents_LastGatesEntered();
    void CharacterEvents_OnAllEnemiesKilled();
    void LevelEvents_OnArcEntered();
    void Gameplay_OnUpdated(const std::string& mapPath);

    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::unique_ptr<Level::RoomsManager> roomsManager_;
    Engine::TweenPtr completeLevelTween_;
    Data::LocationPtr activeLocation_;
    bool wasLvlFinished_ = false;
    // The finish call was started for this level (it is never started twice).
    bool finishCallStarted_ = false;
    std::shared_ptr<ILevelBulletsController> bulletsController_;
    std::shared_ptr<ILevelSpellsController> ultimateController_;
    std::unique_ptr<Level::ProgressionController> progressionController_;
    bool isLevelCleared_ = false;
    bool failedForMissingContent_ = false;
    std::vector<std::string> missingContent_;
};

} // namespace Brimrock::Level
