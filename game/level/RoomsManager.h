// The rooms of a level: the current room index and map, and building each room (its
// blocks and its navigation mesh) as the squad goes through the exits. Owned by the level
// controller; one room builder serves the whole level.
//
// The next room's navigation mesh is baked ahead on a worker thread, from the frame after a
// room was built: from the geometry each of the next room number's maps would give (see
// BlockyLevel::PredictRoomGeometry). The exit frame still builds the room it draws and
// takes a prepared mesh only when the room's collected geometry is exactly what was baked,
// so a room plays the same either way.
//
// A level's first room can be prepared the same way before its level exists
// (PrepareFirstRoom, from the battle button's hide delay): the bakes of each map the room
// may draw, for the container a room gets under a level standing at the world's origin.
// The next rooms manager of the same location and theme offers them to its first build.
//
// The rooms manager is the first listener of the arc-entered event (it subscribes in its
// constructor, before the controller's own handler), so the next room stands before the
// controller restarts the room.
#pragma once

#include "game/level/builder/BlockyLevel.h"
#include "game/level/map/BlockyLevelData.h"
#include "game/level/map/ILevelData.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/events/IEventsService.h"

#include "engine/core/Handle.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {
class NavMeshPrebake;
class NavMeshSurface;
}

namespace Brimrock::Level {

class LevelController;

class RoomsManager {
public:
    RoomsManager(std::shared_ptr<Services::Events::IEventsService> eventsService, Data::LocationPtr activeLocation,
                 LevelController* levelController, Engine::NavMeshSurface* navMeshSurface);
    ~RoomsManager();
    RoomsManager(const RoomsManager&) = delete;
    RoomsManager& operator=(const RoomsManager&) = delete;

    // The current room's map; nullptr before the first room.
    std::shared_ptr<ILevelData> CurrentMapData() const { return blockyLevelData_; }
    // 0-based; raised by one on every exit, past the last room too.
    int CurrentRoomIndex() const { return currentRoomIndex_; }

    // Builds the current room from `testMap` (a map resource path) or, when it is empty,
    // from a random preinstalled map of the room number; the previous room's blocks go,
    // and the navigation mesh is baked over the new ones before this returns. A room
    // number without a map gets the default map, with a warning.
    void InstantiateRoom(const std::string& testMap);
    // The map `testMap` names, else one of the location's maps for the current room
    // number, drawn with the shared generator; nullptr when the location lists none.
    BlockyLevelDataPtr GetBlockyLevelData(const std::string& testMap) const;
    // The resource path of the map the current room was built from: the default map's when
    // none was listed or the listed one was replaced (missing, unreadable, unplayable, or
    // beyond the navigation bake's budget).
    const std::string& CurrentMapPath() const { return currentMapPath_; }
    // The map path chosen for the room (empty when none was listed) and, when the room was
    // built from another map, why: the reader's reason, with the parser's own words.
    const std::string& RequestedMapPath() const { return requestedMapPath_; }
    const std::string& MapFallbackReason() const { return mapFallbackReason_; }
    // Why the current room has no grid at all (neither its map nor the default map could
    // be read), or empty.
    const std::string& Unbuildable() const { return unbuildable_; }
    // The next room, or after the last room the last-gates event (nothing is built then).
    void GoToNextRoom();
    // Destroys the room's blocks, drops the scheduler calls aimed at it and leaves the
    // arc-entered event. Called once, when the level object is destroyed.
    void Dispose();

    BlockyLevel& Builder() { return blockyLevel_; }
    // The bake result of the last room (false when it came out empty or there is no surface).
    bool LastBakeSucceeded() const { return lastBakeSucceeded_; }
    // Whether the last room took a mesh baked ahead, and the bakes under way for the next.
    bool LastBakePrepared() const { return lastBakePrepared_; }
    const std::vector<std::shared_ptr<Engine::NavMeshPrebake>>& Prebakes() const { return prebakes_; }
    // Starts the bakes of the next room's maps now (the rooms manager does it itself one
    // frame after a room was built); nothing after the last room.
    void PrebakeNextRoom();
    // Starts the bakes of the first room of `location` (each of its maps for room 1, or
    // `testMap`), for the next rooms manager of that location to offer to its first build;
    // replaces what an earlier call prepared. Loads the maps and their block templates now.
    // Nothing is drawn from the shared generator and nothing of the scene changes.
    static void PrepareFirstRoom(const Data::LocationPtr& location, const std::string& testMap,
                                 const Engine::NavMeshSurface& templateSurface);
    // The bakes PrepareFirstRoom holds until a first room takes them.
    static const std::vector<std::shared_ptr<Engine::NavMeshPrebake>>& PreparedFirstRoom();

private:
    // `testMap`, else a random preinstalled map of the room number; empty when none is listed.
    std::string ChooseMapPath(const std::string& testMap) const;
    // Why the room just built has no usable exit (naming the catalogue or the exit block), or empty.
    std::string MissingExit() const;

    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    Engine::Handle<Engine::NavMeshSurface> navMeshSurface_;
    Data::LocationPtr activeLocation_;
    Engine::Handle<LevelController> levelController_;
    BlockyLevel blockyLevel_;
    BlockyLevelDataPtr blockyLevelData_;
    std::string currentMapPath_;
    std::string requestedMapPath_;
    std::string mapFallbackReason_;
    std::string unbuildable_;
    int currentRoomIndex_ = 0;
    bool lastBakeSucceeded_ = false;
    bool lastBakePrepared_ = false;
    bool disposed_ = false;
    std::vector<std::shared_ptr<Engine::NavMeshPrebake>> prebakes_;
    // Lives as long as this manager: the posted start of the prebakes checks it.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace Brimrock::Level
