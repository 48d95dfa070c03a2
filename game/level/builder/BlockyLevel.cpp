/*
 * Turns a room's grid map into placed copies of theme templates, and can run the same code as a
 * dry run that only gathers colliders for a navigation bake. Build walks the grid records and
 * sends each one to a placer chosen by its block type; the placers work out neighbours, pieces and
 * rotations, and all end in PlaceObject. PlaceObject is where the two modes part: it makes a copy,
 * or, while prediction_ is set, adds the template's colliders to a geometry. BuildRoom ties the
 * steps together for a room: new container, optional prediction, disposal of the old room, build,
 * then the navigation mesh.
 */
#include "game/level/assets/SnapshotStyles.h"
#include "game/level/builder/BlockyLevel.h"

#include "engine/content/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Objects.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshGeometry.h"
#include "engine/nav/NavMeshModifier.h"
#include "engine/nav/NavMeshPrebake.h"
#include "engine/nav/NavMeshSurface.h"
#include "framework/common/CustomDebug.h"
#include "game/level/internal/HubAccess.h"
#include "game/level/map/BlocksCatalogue.h"
#include "game/services/data/DataHub.h"

#include <algorithm>
#include <unordered_map>

namespace Brimrock::Level {

using Engine::GameObject;
using Engine::Vector3;
using Engine::Vector3Int;

namespace {

template <class V>
const V* FindEntry(const Corvel::SerializableDictionary<std::string, V>& table, const std::string& name)
{
    return table.Find(name);
}

// The process-wide template cache. Templates die with the content (runtime shutdown),
// so an entry whose template is gone is loaded again.
std::unordered_map<std::string, Engine::Handle<GameObject>>& AssetsPool()
{
    // One cache for all builders, including the short-lived ones made by Predict, so templates
    // loaded by a prediction are already at hand for the build that follows.
    static std::unordered_map<std::string, Engine::Handle<GameObject>> pool;
    return pool;
}

// The separators keep different cells apart: (1, 23, 0) gives "1_23_0" and (12, 3, 0) gives
// "12_3_0", which would both be "1230" without them.
std::string EdgeKey(int x, int y, int z) { return std::to_string(x) + "_" + std::to_string(y) + "_" + std::to_string(z); }

} // namespace

// The switch may be empty; Build then falls back to the camera's own switch, if that can be
// reached.
BlockyLevel::BlockyLevel(VisibilitySwitch oceanHidden) : oceanHidden_(std::move(oceanHidden)) {}

// The placed room goes with its builder: Dispose destroys the container object and everything
// under it.
BlockyLevel::~BlockyLevel() { Dispose(); }

// Replaces the builder's state and places the map under the given parent. It does not remove a
// room built earlier, since container_ is simply overwritten; BuildRoom therefore calls Dispose
// first. Without a block catalogue, or without paths for the theme, nothing is placed, not even
// the ocean.
void BlockyLevel::Build(BlockyLevelDataPtr levelData, const std::string& theme, Engine::Transform* parent)
{
    // The former subscription is dropped before the state changes, or it would go on switching the
    // previous ocean.
    if (disposable_) {
        disposable_->Dispose();
        disposable_.reset();
    }
    data_ = std::move(levelData);
    container_ = parent;
    ocean_.Reset();
    blocksInfo_ = Data::DataHub::Instance().BlocksInfo();
    assetsPaths_ = blocksInfo_ ? blocksInfo_->GetContentPaths(theme) : nullptr;
    createdEdges_.clear();
    skippedBlocks_.clear();
    theme_ = theme;
    // Logged but not the end of the build: BuildFromData returns at once on a null map, and the
    // ocean is still created when the theme is known.
    if (!data_) Corvel::CustomDebug::LogError("[BlockyLevel] Build: no room map to build");
    if (assetsPaths_) {
        BuildFromData();
        CreateOcean();
    }

    // A prediction has placed no ocean, so it must not subscribe to anything.
    if (prediction_) return;
    VisibilitySwitch hidden = oceanHidden_;
    if (!hidden)
        if (auto ua = internal::TryUaService()) hidden = ua->Camera().BackColorEnabled();
    if (hidden) {
        // Copied by value, so this must come after CreateOcean has set ocean_. The callback holds
        // the handle and not the builder; once the ocean is destroyed the handle gives null and
        // the callback does nothing.
        Engine::Handle<GameObject> ocean = ocean_;
        disposable_ = hidden->Subscribe([ocean](bool isHidden) {
            if (GameObject* go = ocean.Get()) go->SetActive(!isHidden);
        });
    }
}

// Builds the room under a fresh container and then its navigation mesh. The result speaks only of
// the mesh: with a null surface the room is still built and false comes back.
bool BlockyLevel::BuildRoom(BlockyLevelDataPtr levelData, const std::string& theme, GameObject* levelObject,
                            Engine::NavMeshSurface* surface,
                            const std::vector<std::shared_ptr<Engine::NavMeshPrebake>>& prepared)
{
    GameObject* container = GameObject::Create(ContainerName);
    if (levelObject) container->GetTransform()->SetParent(levelObject->GetTransform(), true);
    // With no bake prepared (a level's first room), the room's predicted geometry is split
    // into tiles here and the workers bake them while its blocks are placed; the surface
    // takes the bake when it collects that geometry, baking the tiles left itself.
    std::vector<std::shared_ptr<Engine::NavMeshPrebake>> offered = prepared;
    // When the caller already offers a bake, no prediction of this room is made here.
    if (surface && prepared.empty() && levelData) {
        Engine::NavMeshGeometry geometry = surface->NewGeometry();
        if (Predict(levelData, theme, container->GetTransform(), geometry))
            offered.push_back(Engine::NavMeshPrebake::StartHere(std::move(geometry), *surface));
    }
    // Dispose must come before Build, because Build overwrites container_ and the old room could
    // then no longer be found. The map pointer is moved only in the call after it, as the
    // prediction above still needed it.
    Dispose();
    Build(std::move(levelData), theme, container->GetTransform());
    return surface && surface->BuildNavMesh(offered);
}

// Uses the pose of the current container, so it returns false before the first build and after
// Dispose; PredictFirstRoomGeometry covers the case without a container.
bool BlockyLevel::PredictRoomGeometry(BlockyLevelDataPtr levelData, const std::string& theme,
                                      Engine::NavMeshGeometry& geometry) const
{
    return Predict(std::move(levelData), theme, container_.Get(), geometry);
}

bool BlockyLevel::PredictFirstRoomGeometry(BlockyLevelDataPtr levelData, const std::string& theme,
                                           Engine::NavMeshGeometry& geometry)
{
    if (!levelData) return false;
    // A stand-in for the container BuildRoom makes, posed as that one is: where it is
    // created, at the world's origin.
    GameObject* standIn = GameObject::Create(ContainerName);
    const bool holds = BlockyLevel().Predict(std::move(levelData), theme, standIn->GetTransform(), geometry);
    Engine::DestroyImmediate(standIn);
    return holds;
}

// Runs Build on a scratch builder, so this builder's map, container and subscription stay
// untouched. False means the geometry can't be relied on to match the later build, because a
// template would be drawn at random or its colliders could not be added; the geometry may then be
// partly filled.
bool BlockyLevel::Predict(BlockyLevelDataPtr levelData, const std::string& theme, const Engine::Transform* parent,
                          Engine::NavMeshGeometry& geometry) const
{
    if (!parent || !levelData) return false;
    // A builder of its own, with no container: it places nothing and owns nothing.
    BlockyLevel scratch(oceanHidden_);
    // Both fields must be set before Build, which reads prediction_ to stay quiet and to place
    // nothing. The container passed is null, so the pose comes from predictionParent_ instead.
    scratch.prediction_ = &geometry;
    scratch.predictionParent_ = parent;
    scratch.Build(std::move(levelData), theme, nullptr);
    return scratch.predictionHolds_;
}

void BlockyLevel::Dispose()
{
    ClearObjects();
    if (disposable_) {
        disposable_->Dispose();
        disposable_.reset();
    }
}

// Destroys the container only; the placed blocks are its children and go with it.
void BlockyLevel::ClearObjects()
{
    if (Engine::Transform* container = container_.Get()) {
        GameObject* go = container->GetGameObject();
        // Switched off before it is destroyed, so the old room is already inactive when BuildRoom
        // goes on to place the next one and collect its geometry.
        go->SetActive(false);
        if (Engine::Application::IsPlaying()) Engine::Destroy(go);
        else Engine::DestroyImmediate(go);
    }
    container_.Reset();
}

void BlockyLevel::BuildFromData()
{
    if (!data_ || !data_->GetGridCache()) return;
    // The records are gathered first: building reads the grid while it places.
    std::vector<SerializeTilePtr> blocks;
    // The grid is nested as x, then y, then z. A cell named SubId is no block of its own and is
    // left out, so a block covering several cells is placed once.
    for (const auto& [x, row] : *data_->GetGridCache())
        for (const auto& [y, column] : row)
            for (const auto& [z, record] : column)
                if (record && record->name != BlockyLevelData::SubId) blocks.push_back(record);
    for (const SerializeTilePtr& record : blocks) CreateBlock(*record);
}

// Reports a block name once per build: ten skipped blocks of one name give one warning. Build
// clears the set, so the next room reports again.
void BlockyLevel::WarnSkipped(const std::string& name, const std::string& why)
{
    // A prediction stays quiet: the build it foresees reports the same.
    if (prediction_ || !skippedBlocks_.insert(name).second) return;
    Corvel::CustomDebug::LogWarning("[BlockyLevel] The block \"" + name + "\" of the map \"" +
                                    (data_ ? data_->LoadedPath() : std::string()) + "\" " + why + "; it is skipped");
}

void BlockyLevel::CreateBlock(const SerializeTile& record)
{
    const BlockInfo* info = BlocksCatalogue::GetBlockInfo(blocksInfo_.get(), record.name);
    if (!info) {
        WarnSkipped(record.name, "has no entry in the block catalogue");
        return;
    }
    switch (info->type) {
    case Data::BlockType::Stretch: PlaceStretchTile(record, *info); break;
    case Data::BlockType::FreeForm: PlaceFreeFormTile(record, *info, nullptr); break;
    case Data::BlockType::Simple: PlaceTile(record, *info); break;
    case Data::BlockType::None: break;
    }
    // Edges depend only on the catalogue entry, so they are also made for a block of type None and
    // for one whose own assets are missing in the theme.
    if (!info->edgeBlock.empty()) PlaceSurfaceEdges(record, *info);
}

// Places one object, drawn from the list, at a world position; the rotation is in degrees about
// the vertical axis and is taken relative to the container. Null comes back for an empty list, a
// missing template and in every prediction. A null info, as for the ocean, means no style and no
// walking restriction.
GameObject* BlockyLevel::PlaceObject(const std::vector<std::string>* assetPaths, float x, float y, float z,
                                     float rotation, const BlockInfo* info)
{
    if (!assetPaths || assetPaths->empty()) return nullptr;
    if (prediction_) {
        // The build draws one of several; which one is not known before.
        if (assetPaths->size() != 1) predictionHolds_ = false;
        // One failure settles the whole prediction, so the remaining objects are passed over
        // without loading their templates.
        if (!predictionHolds_) return nullptr;
        GameObject* asset = GetAsset(assetPaths->front());
        // Mirrors what RestrictWalking does to a real copy, so that the predicted areas agree with
        // the built ones. A missing template adds nothing and leaves the prediction standing, as
        // the build would place nothing there either.
        const int area = info && !info->isWalkable ? Engine::NavMesh::GetAreaFromName("Not Walkable") : -1;
        if (asset && !prediction_->AddCopyColliders(asset, predictionParent_, Vector3(x, y, z),
                                                    predictionParent_->Rotation() *
                                                        Engine::Quaternion::Euler(0.0f, rotation, 0.0f),
                                                    area))
            predictionHolds_ = false;
        return nullptr;
    }
    // The index must stay below the list's size, so this relies on Range leaving out its upper
    // bound: three paths give 0, 1 or 2. Predictions return before this point and use up no random
    // numbers.
    const std::string& path = (*assetPaths)[static_cast<std::size_t>(
        Engine::Random::Range(0, static_cast<int>(assetPaths->size())))];
    GameObject* asset = GetAsset(path);
    if (!asset) {
        Corvel::CustomDebug::LogWarning("[BlockyLevel] PlaceObject: no block asset at \"" + path + "\"");
        return nullptr;
    }
    // Done on the template before copying, because the copies take their style from it.
    if (info) SnapshotStyles::StyleBlockTemplate(*asset, *info);
    const Engine::Quaternion turn = Engine::Quaternion::Euler(0.0f, rotation, 0.0f);
    Engine::Transform* container = container_.Get();
    // Made in its place: its colliders join the physics world where they stay, instead of
    // all at the template's spot first, where each is tested against every block before it.
    GameObject* copy = container ? Engine::Instantiate(asset, Vector3(x, y, z), container->Rotation() * turn, container)
                                 : Engine::Instantiate(asset, container);
    if (!copy) return nullptr;
    if (!container) {
        Engine::Transform* t = copy->GetTransform();
        t->SetPosition(Vector3(x, y, z));
        t->SetLocalRotation(turn);
    }
    if (info && !info->isWalkable) RestrictWalking(copy);
    return copy;
}

// A modifier the template already carries wins: it is left as it is, and no second one is added.
void BlockyLevel::RestrictWalking(GameObject* object)
{
    if (!object || object->GetComponent<Engine::NavMeshModifier>()) return;
    auto* modifier = object->AddComponent<Engine::NavMeshModifier>();
    modifier->overrideArea = true;
    modifier->area = Engine::NavMesh::GetAreaFromName("Not Walkable");
}

GameObject* BlockyLevel::GetAsset(const std::string& path)
{
    auto& pool = AssetsPool();
    if (auto it = pool.find(path); it != pool.end())
        if (GameObject* cached = it->second.Get()) return cached;
    GameObject* loaded = Engine::Resources::Load<GameObject>(path);
    // Only a successful load is kept, so a missing path is looked up again at the next request.
    if (loaded) pool[path] = loaded;
    return loaded;
}

// The name of the block that covers the cell, which may start in another cell, or null when there
// is none.
const std::string* BlockyLevel::GetTileName(int x, int y, int z) const
{
    if (!data_) return nullptr;
    // The cell's block record lives in the map for as long as the map does.
    const SerializeTilePtr parent = data_->GetParentTile(Vector3Int(x, y, z));
    return parent ? &parent->name : nullptr;
}

void BlockyLevel::PlaceTile(const SerializeTile& record, const BlockInfo& info)
{
    const auto* paths = FindEntry(assetsPaths_->blocks, record.name);
    if (!paths) {
        WarnSkipped(record.name, "has no assets of its kind in the theme \"" + theme_ + "\"");
        return;
    }
    const Vector3Int size = BlockyLevelData::GetActualBlockSize(info, record.rotation);
    // A record holds the block's low corner, while a copy is placed by the centre of its
    // footprint: x 4 with a size of 3 gives 5.5. The height is taken unchanged.
    PlaceObject(paths, record.x + size.x * 0.5f, static_cast<float>(record.y), record.z + size.z * 0.5f,
                static_cast<float>(record.rotation), &info);
}

// Tells whether the block at (x, z), on the record's own level, joins up with it: same name, or
// listed among the similar blocks. With no exclude an empty cell does not match; with one, an
// empty cell does.
bool BlockyLevel::IsSimilar(const SerializeTile& record, const BlockInfo& info, const std::string* exclude, int x,
                            int z) const
{
    const std::string* name = GetTileName(x, record.y, z);
    if (name && *name == record.name) return true;
    // Around an edge, everything that is not the ringed block counts as the same.
    if (exclude && (!name || *name != *exclude)) return true;
    return name && std::find(info.similarBlocks.begin(), info.similarBlocks.end(), *name) != info.similarBlocks.end();
}

// Splits the footprint into four quarters and picks each piece from the two sides and the diagonal
// it touches. For edges, exclude names the ringed block, so borders are drawn only towards that
// block.
void BlockyLevel::PlaceFreeFormTile(const SerializeTile& record, const BlockInfo& info, const std::string* exclude)
{
    const auto* paths = FindEntry(assetsPaths_->freeFormBlocks, record.name);
    if (!paths) {
        WarnSkipped(record.name, "has no assets of its kind in the theme \"" + theme_ + "\"");
        return;
    }
    const int s = info.sizeX; // the footprint is taken as s x s
    const int x = record.x, z = record.z;
    // Neighbours are probed just outside the footprint: with x 4 and s 2 these are columns 3 and
    // 6, as x is the low corner.
    const bool up = IsSimilar(record, info, exclude, x, z + s);
    const bool left = IsSimilar(record, info, exclude, x - 1, z);
    const bool right = IsSimilar(record, info, exclude, x + s, z);
    const bool down = IsSimilar(record, info, exclude, x, z - 1);
    const bool upLeft = IsSimilar(record, info, exclude, x - 1, z + s);
    const bool upRight = IsSimilar(record, info, exclude, x + s, z + s);
    const bool downLeft = IsSimilar(record, info, exclude, x - 1, z - 1);
    const bool downRight = IsSimilar(record, info, exclude, x + s, z - 1);

    struct Quarter {
        float px, pz;
        bool a, b, diagonal;
        float cornerIn, corner, straightA, straightB; // rotations
    };
    // Quarter centres lie at one and three quarters of the side: with s 2 and x 4, d is 0.5 and
    // the centres are 4.5 and 5.5.
    const float d = s * 0.25f;
    const Quarter quarters[] = {
        {x + d, z + 3 * d, up, left, upLeft, 180, 180, 180, -90},
        {x + 3 * d, z + 3 * d, up, right, upRight, -90, -90, 0, -90},
        {x + 3 * d, z + d, down, right, downRight, 0, 0, 0, 90},
        {x + d, z + d, down, left, downLeft, 90, 90, 180, 90},
    };
    const float y = static_cast<float>(record.y);
    // Both sides matching gives fill, or the inner corner when only the diagonal is missing;
    // neither gives the outer corner; one gives a straight piece. For the upper-left quarter, up
    // matching and left not gives a straight piece at 180, and the reverse gives one at -90.
    for (const Quarter& q : quarters) {
        const std::vector<std::string>* piece = &paths->fill;
        float rotation = 0;
        if (q.a && q.b && !q.diagonal) {
            piece = &paths->cornerIn;
            rotation = q.cornerIn;
        } else if (!q.a && !q.b) {
            piece = &paths->corner;
            rotation = q.corner;
        } else if (q.a && !q.b) {
            piece = &paths->straight;
            rotation = q.straightA;
        } else if (!q.a && q.b) {
            piece = &paths->straight;
            rotation = q.straightB;
        }
        PlaceObject(piece, q.px, y, q.pz, rotation, &info);
    }
}

void BlockyLevel::PlaceStretchTile(const SerializeTile& record, const BlockInfo& info)
{
    const auto* paths = FindEntry(assetsPaths_->stretchBlocks, record.name);
    if (!paths) {
        WarnSkipped(record.name, "has no assets of its kind in the theme \"" + theme_ + "\"");
        return;
    }
    const int s = info.sizeX;
    const int x = record.x, z = record.z;
    // Rotations other than 0 and 180 are taken as running along z.
    const bool alongX = record.rotation == 0 || record.rotation == 180;
    const Engine::Vector2Int ends[2] = {alongX ? Engine::Vector2Int(x - 1, z) : Engine::Vector2Int(x, z + s),
                                        alongX ? Engine::Vector2Int(x + s, z) : Engine::Vector2Int(x, z - 1)};
    int same = 0;
    for (const auto& end : ends) {
        const std::string* name = GetTileName(end.x, record.y, end.y);
        if (name && *name == record.name) ++same;
    }
    // One matching end means the block closes a row and gets the cap; with none or two it gets the
    // fill. In a row of three, the outer blocks are caps and the middle one is fill.
    PlaceObject(same == 1 ? &paths->cap : &paths->fill, x + s * 0.5f, static_cast<float>(record.y), z + s * 0.5f,
                static_cast<float>(record.rotation), &info);
}

void BlockyLevel::PlaceSurfaceEdges(const SerializeTile& record, const BlockInfo& info)
{
    const int s = info.sizeX;
    // Steps of a whole footprint to the eight neighbours: a block at x 4 with s 2 tries edges at x
    // 2, 4 and 6.
    const int offsets[8][2] = {{-s, 0}, {0, -s}, {-s, -s}, {-s, s}, {0, s}, {s, s}, {s, 0}, {s, -s}};
    SerializeTile edge;
    edge.name = info.edgeBlock;
    edge.y = record.y;
    for (const auto& offset : offsets) {
        edge.x = record.x + offset[0];
        edge.z = record.z + offset[1];
        if (data_->HasTile(edge.Position())) continue;
        // Neighbouring blocks share edge cells; the first block to reach a cell makes its edge,
        // and later ones pass it by. The set lasts for one build.
        if (!createdEdges_.insert(EdgeKey(edge.x, edge.y, edge.z)).second) continue;
        // The info passed is the ringed block's, so its size, similar blocks and walkability apply
        // to the edge pieces; only the assets are looked up under the edge's name.
        PlaceFreeFormTile(edge, info, &record.name);
    }
}

void BlockyLevel::CreateOcean()
{
    const auto* paths = FindEntry(assetsPaths_->blocks, OceanId);
    if (!paths && !prediction_)
        Corvel::CustomDebug::LogWarning("[BlockyLevel] CreateOcean: the theme has no \"Ocean\" block");
    // With no paths PlaceObject returns null and ocean_ stays empty, which the visibility callback
    // allows for.
    ocean_ = PlaceObject(paths, 0.0f, OceanLevel, 0.0f, 0.0f, nullptr);
}

} // namespace Brimrock::Level
