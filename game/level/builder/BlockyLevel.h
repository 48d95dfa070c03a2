// The room builder: turns a room map into scene objects with the block assets of the
// location's theme, under the room's "Blocks Container".
//
// Per block of the map, in grid order: Simple blocks get one copy centred on their
// footprint; FreeForm blocks are shaped from four quarter pieces (corner, inner corner,
// straight, fill) chosen by their eight neighbours; Stretch blocks get a cap when exactly
// one end continues the same block, else a fill; blocks with an edge block are ringed by
// free-form edge pieces in the empty cells around them (at most one per cell per build).
// Every copy of a block that the catalogue marks not walkable carries a navigation
// modifier with the "Not Walkable" area, so the bake that follows leaves it out. The
// theme's "Ocean" is placed at height -2.1, hidden while the developer camera's
// back-colour switch is on. A block without a catalogue entry, or without assets of its
// kind in the theme, is skipped with one warning per name and build that names the map
// (a typo in a map must not quietly take a wall out of a room).
//
// Asset paths are loaded once per process and copied per placement; when a block lists
// several paths, each placement draws one with the engine's shared generator.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/rx/Observable.h"
#include "engine/types/Disposable.h"
#include "game/level/map/BlockyLevelData.h"
#include "game/services/data/RoomRecords.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace Engine {
class NavMeshGeometry;
class NavMeshPrebake;
class NavMeshSurface;
}

namespace Brimrock::Level {

class BlockyLevel {
public:
    static constexpr const char* OceanId = "Ocean";
    static constexpr float OceanLevel = -2.1f;
    // The name of the object every room's blocks are created under.
    static constexpr const char* ContainerName = "Blocks Container";

    using BlockInfo = Data::BlocksInfoData::BlockInfo;
    using VisibilitySwitch = std::shared_ptr<Engine::IObservable<bool>>;

    // `oceanHidden` hides the ocean while it carries true; without it each build follows
    // the developer camera's back-colour switch of the services hub (none when the program
    // does not link the developer tools).
    explicit BlockyLevel(VisibilitySwitch oceanHidden = nullptr);
    ~BlockyLevel();
    BlockyLevel(const BlockyLevel&) = delete;
    BlockyLevel& operator=(const BlockyLevel&) = delete;

    // Lays the map out under `parent` with the assets of `theme` (a theme without assets
    // builds nothing), then places the ocean and ties its visibility to the switch.
    void Build(BlockyLevelDataPtr levelData, const std::string& theme, Engine::Transform* parent);
    // One room, the way the rooms manager makes it: a new "Blocks Container" under the
    // level object (keeping its world pose), the previous room's blocks destroyed, the
    // map built into the new container, then `surface` (when given) bakes synchronously.
    // Returns the bake's result (false without a surface). The bake takes the mesh of one of
    // `prepared` that baked exactly what it collects (see NavMeshSurface::BuildNavMesh); with
    // none given, the room's predicted geometry is baked on the workers while its blocks are
    // placed, and taken the same way.
    bool BuildRoom(BlockyLevelDataPtr levelData, const std::string& theme, Engine::GameObject* levelObject,
                   Engine::NavMeshSurface* surface,
                   const std::vector<std::shared_ptr<Engine::NavMeshPrebake>>& prepared = {});
    // Appends to `geometry` the collider shapes BuildRoom(levelData, theme, ...) would give
    // the bake, without building: every block the build would place, as a copy in a new
    // container posed like the current one (the level object is taken to stay put). False
    // when that cannot be told: no current container, a block drawn at random from several
    // assets, or colliders a copy must be made to measure. Draws no random numbers.
    bool PredictRoomGeometry(BlockyLevelDataPtr levelData, const std::string& theme,
                             Engine::NavMeshGeometry& geometry) const;
    // The same for the first room of a level not made yet: the container BuildRoom makes
    // stands at the world's origin whatever the level object's pose (it keeps its world
    // pose when it joins the level), so a stand-in there gives the shapes it will collect.
    static bool PredictFirstRoomGeometry(BlockyLevelDataPtr levelData, const std::string& theme,
                                         Engine::NavMeshGeometry& geometry);
    // The room's objects destroyed and the ocean subscription ended.
    void Dispose();
    // Deactivates the container at once (so a bake later in the frame leaves it out) and
    // destroys it through the engine.
    void ClearObjects();

    // Adds a modifier with the "Not Walkable" area unless the object carries a modifier.
    static void RestrictWalking(Engine::GameObject* object);
    // The template at a resource path, loaded on first use and kept for the process.
    static Engine::GameObject* GetAsset(const std::string& path);
    // The name of the block covering the cell, nullptr for an empty cell.
    const std::string* GetTileName(int x, int y, int z) const;

    Engine::Transform* Container() const { return container_.Get(); }
    Engine::GameObject* Ocean() const { return ocean_.Get(); }
    const BlockyLevelDataPtr& Data() const { return data_; }

    // Copies one of `assetPaths` (drawn at random) under the container at a world position
    // and a local turn about the vertical axis; restricts walking when `info` says the
    // block is not walkable. nullptr for an empty list or an asset that does not load.
    Engine::GameObject* PlaceObject(const std::vector<std::string>* assetPaths, float x, float y, float z,
                                    float rotation, const BlockInfo* info);

private:
    // PredictRoomGeometry with the copies' new container posed like `parent`.
    bool Predict(BlockyLevelDataPtr levelData, const std::string& theme, const Engine::Transform* parent,
                 Engine::NavMeshGeometry& geometry) const;
    void BuildFromData();
    void CreateBlock(const SerializeTile& record);
    void PlaceTile(const SerializeTile& record, const BlockInfo& info);
    void PlaceFreeFormTile(const SerializeTile& record, const BlockInfo& info, const std::string* exclude);
    void PlaceStretchTile(const SerializeTile& record, const BlockInfo& info);
    void PlaceSurfaceEdges(const SerializeTile& record, const BlockInfo& info);
    void CreateOcean();
    bool IsSimilar(const SerializeTile& record, const BlockInfo& info, const std::string* exclude, int x,
                   int z) const;
    // A block that is skipped: one warning per name and build, naming the map.
    void WarnSkipped(const std::string& name, const std::string& why);

    VisibilitySwitch oceanHidden_;
    std::shared_ptr<const Data::BlocksInfoData> blocksInfo_;
    BlockyLevelDataPtr data_;
    Engine::Handle<Engine::Transform> container_;
    const Data::BlockyAssetsPaths* assetsPaths_ = nullptr;
    std::unordered_set<std::string> createdEdges_; // "x_y_z" of cells that got an edge piece
    std::unordered_set<std::string> skippedBlocks_; // names already warned of in this build
    std::string theme_;
    Engine::DisposablePtr disposable_;
    Engine::Handle<Engine::GameObject> ocean_;
    // While predicting: where the shapes go, the container the copies' new one stands
    // for, and whether the prediction still holds.
    Engine::NavMeshGeometry* prediction_ = nullptr;
    const Engine::Transform* predictionParent_ = nullptr;
    bool predictionHolds_ = true;
};

} // namespace Brimrock::Level
