// The main job's level path: one location played headless from its first room to its
// result. The run selects the chapter and the current level, gives the scene its game
// root, starts the level through the level service and puts the squad's stand-in in it.
//
// Until enemies fight, a room counts as cleared `clearAfter` seconds (scaled time) after
// it started unless something cleared it before: the developer switch publishes the
// all-enemies-killed event for it, which opens the exits. The stand-in then walks through
// the exit arc, the next room is built and baked, and after the last room the level
// finishes with its result and stars.
#pragma once

#include "engine/rx/Disposables.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Brimrock {

class SquadStandIn;

struct LevelRunOptions {
    int level = 0;            // index into the data hub's location list
    float clearAfter = 0.5f;  // seconds; negative: rooms are never cleared by the run
    float walkSpeed = 6.0f;   // of the stand-in, metres per second
};

struct LevelRunRoom {
    int index = 0;            // 0-based
    std::string mapPath;
    int navPolygons = 0;      // of the bake right after the room was built
    bool baked = false;
    bool cleared = false;
};

struct LevelRunResult {
    bool finished = false;
    int index = -1;           // LevelCompleteData
    bool isWin = false;
    std::string completeText; // LevelCompleteData's text form
    int stars = 0;
    int maxStars = 0;
    int level = 0;            // the current level the run played (the asked one, clamped)
    int currentLevelAfter = 0;
    std::string locationName;
    std::vector<LevelRunRoom> rooms;
    // Event order as seen by the run: "level-started", "room-changed 0", "room-finished 0",
    // "last-gates", "level-finished".
    std::vector<std::string> events;
};

class LevelRun {
public:
    explicit LevelRun(LevelRunOptions options);
    ~LevelRun();
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    // Needs a running engine and a loaded scene; builds room 1 before it returns.
    void Start();
    bool IsFinished() const { return result_.finished; }
    const LevelRunResult& Result() const { return result_; }

    // The one-line summary the main job prints.
    std::string Summary() const;

private:
    void OnRoomChanged();
    void RecordBuiltRoom();

    LevelRunOptions options_;
    LevelRunResult result_;
    std::vector<Engine::DisposablePtr> subscriptions_;
    Engine::TweenPtr clearCall_;
    bool started_ = false;
};

} // namespace Brimrock
