// The room builder: which piece each block gets, where and turned how (simple, free-form,
// stretch, edge rings), the "Not Walkable" marks, the ocean and its switch, what the bake
// that follows a build leaves out, and the folder helpers of the map tools.
#include "tests/game/level/RoomsFixture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshModifier.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Physics.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/level/builder/BlockyFilesHandler.h"
#include "game/level/builder/BlockyLevel.h"
#include "game/level/map/BlocksCatalogue.h"
#include "game/services/dev/IUaService.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

using namespace Brimrock::Level;
using Engine::GameObject;
using Engine::LogCapture;
using Engine::LogType;
using Engine::Vector3;

namespace {

std::string T(const char* name, int x, int y, int z, int rotation = 0)
{
    return std::string(R"({"name": ")") + name + R"(", "x": )" + std::to_string(x) + R"(, "y": )" +
           std::to_string(y) + R"(, "z": )" + std::to_string(z) + R"(, "rotation": )" + std::to_string(rotation) +
           "}";
}

// One placed copy: its template, where it stands on the ground and its turn (0..359).
struct Piece {
    std::string name;
    float x, z;
    int yaw;
    bool operator==(const Piece& o) const
    {
        return name == o.name && std::fabs(x - o.x) < 1e-4f && std::fabs(z - o.z) < 1e-4f && yaw == o.yaw;
    }
    bool operator<(const Piece& o) const { return std::tie(x, z, name) < std::tie(o.x, o.z, o.name); }
};

std::ostream& operator<<(std::ostream& os, const Piece& p)
{
    return os << p.name << " (" << p.x << ", " << p.z << ") " << p.yaw;
}

class RoomBuilderTest : public LevelTest::RoomsTest {
protected:
    BlockyLevelDataPtr Map(const std::string& tiles)
    {
        return std::make_shared<BlockyLevelData>(WriteMap("Map" + std::to_string(maps_++), tiles));
    }
    // Builds a map of the "Test" theme under a fresh object; returns its pieces, sorted.
    std::vector<Piece> Build(const std::string& tiles, const char* theme = "Test")
    {
        GameObject* root = GameObject::Create("Room");
        builder_.Build(Map(tiles), theme, root->GetTransform());
        return Pieces(root->GetTransform());
    }
    static std::vector<Piece> Pieces(Engine::Transform* container, float x0 = -1e9f, float x1 = 1e9f,
                                     float z0 = -1e9f, float z1 = 1e9f)
    {
        std::vector<Piece> out;
        for (Engine::Transform* child : container->Children()) {
            std::string name = child->GetGameObject()->Name();
            name = name.substr(0, name.find("(Clone)"));
            const Vector3 p = child->Position();
            if (name == "Ocean" || p.x < x0 || p.x > x1 || p.z < z0 || p.z > z1) continue;
            const int yaw = static_cast<int>(std::lround(child->LocalEulerAngles().y)) % 360;
            out.push_back({name, p.x, p.z, (yaw + 360) % 360});
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The pieces inside one cell of the ground.
    static std::vector<Piece> InCell(const std::vector<Piece>& pieces, int x, int z)
    {
        std::vector<Piece> out;
        for (const Piece& p : pieces)
            if (p.x > x && p.x < x + 1 && p.z > z && p.z < z + 1) out.push_back(p);
        return out;
    }

    std::shared_ptr<Engine::ReactiveProperty<bool>> oceanHidden_ = std::make_shared<Engine::ReactiveProperty<bool>>(false);
    BlockyLevel builder_{oceanHidden_};
    int maps_ = 0;
};

// Neighbours of a free-form block at (0, 0, 0).
std::string Around(const char* name, std::initializer_list<std::pair<int, int>> cells)
{
    std::string out;
    for (const auto& [x, z] : cells) out += ", " + T(name, x, 0, z);
    return out;
}

} // namespace

TEST_F(RoomBuilderTest, FreeFormBlocksPickTheirQuarterPiecesByTheirNeighbours)
{
    const auto sides = {std::pair{0, 1}, std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}};
    const auto all = {std::pair{0, 1}, std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1},
                      std::pair{-1, 1}, std::pair{1, 1}, std::pair{-1, -1}, std::pair{1, -1}};
    // Quarters at low x high z, high x high z, high x low z, low x low z.
    auto quarters = [](const char* a, int ra, const char* b, int rb, const char* c, int rc, const char* d, int rd) {
        return std::vector<Piece>{{d, 0.25f, 0.25f, rd}, {a, 0.25f, 0.75f, ra}, {c, 0.75f, 0.25f, rc},
                                  {b, 0.75f, 0.75f, rb}};
    };
    const auto corners = quarters("Corner", 180, "Corner", 270, "Corner", 0, "Corner", 90);
    struct Case {
        const char* what;
        std::string tiles;
        std::vector<Piece> expected;
    };
    const Case cases[] = {
        {"alone: four corners", T("Bush", 0, 0, 0), corners},
        {"all eight around: four fills", T("Bush", 0, 0, 0) + Around("Bush", all),
         quarters("Fill", 0, "Fill", 0, "Fill", 0, "Fill", 0)},
        {"four sides, no diagonals: four inner corners", T("Bush", 0, 0, 0) + Around("Bush", sides),
         quarters("CornerIn", 180, "CornerIn", 270, "CornerIn", 0, "CornerIn", 90)},
        {"one above: straights above, corners below", T("Bush", 0, 0, 0) + Around("Bush", {{0, 1}}),
         quarters("Straight", 180, "Straight", 0, "Corner", 0, "Corner", 90)},
        {"one to the left: straights on the left", T("Bush", 0, 0, 0) + Around("Bush", {{-1, 0}}),
         quarters("Straight", 270, "Corner", 270, "Corner", 0, "Straight", 90)},
        {"above and left with the diagonal: a fill in that quarter",
         T("Bush", 0, 0, 0) + Around("Bush", {{0, 1}, {-1, 0}, {-1, 1}}),
         quarters("Fill", 0, "Straight", 0, "Corner", 0, "Straight", 90)},
        {"a listed similar block counts", T("Hedge", 0, 0, 0) + Around("Bush", {{0, 1}}),
         quarters("Straight", 180, "Straight", 0, "Corner", 0, "Corner", 90)},
        {"similarity is the centre's list only", T("Bush", 0, 0, 0) + Around("Hedge", {{0, 1}}), corners},
        {"another block is no neighbour", T("Bush", 0, 0, 0) + Around("Rock", all), corners},
        {"a block on another level is no neighbour", T("Bush", 0, 0, 0) + ", " + T("Bush", 0, 1, 1), corners},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InCell(Build(c.tiles), 0, 0), c.expected);
    }
}

TEST_F(RoomBuilderTest, StretchAndSimpleBlocksStandOnTheirFootprint)
{
    struct Case {
        const char* what;
        std::string tiles;
        std::vector<Piece> expected; // every piece but rocks
    };
    const Case cases[] = {
        {"a lone stretch block is a fill", T("Fence", 0, 0, 0), {{"StretchFill", 0.5f, 0.5f, 0}}},
        {"a row of three: cap, fill, cap", T("Fence", 0, 0, 0) + ", " + T("Fence", 1, 0, 0) + ", " + T("Fence", 2, 0, 0),
         {{"Cap", 0.5f, 0.5f, 0}, {"StretchFill", 1.5f, 0.5f, 0}, {"Cap", 2.5f, 0.5f, 0}}},
        {"turned 90 its ends lie along z", T("Fence", 0, 0, 0, 90) + ", " + T("Fence", 0, 0, 1, 90),
         {{"Cap", 0.5f, 0.5f, 90}, {"Cap", 0.5f, 1.5f, 90}}},
        {"turned 90 neighbours along x are no ends", T("Fence", 0, 0, 0, 90) + ", " + T("Fence", 1, 0, 0, 90),
         {{"StretchFill", 0.5f, 0.5f, 90}, {"StretchFill", 1.5f, 0.5f, 90}}},
        {"turned 180 its ends lie along x", T("Fence", 0, 0, 0, 180) + ", " + T("Fence", 1, 0, 0),
         {{"Cap", 0.5f, 0.5f, 180}, {"Cap", 1.5f, 0.5f, 0}}},
        {"another block at an end does not count", T("Fence", 0, 0, 0) + ", " + T("Rock", 1, 0, 0),
         {{"StretchFill", 0.5f, 0.5f, 0}}},
        {"a 2x1 block turned 90 is centred on its turned footprint", T("Long", 3, 0, 4, 90),
         {{"Long", 3.5f, 5.0f, 90}}},
        {"a 2x1 block unturned", T("Long", 3, 0, 4), {{"Long", 4.0f, 4.5f, 0}}},
        {"blocks the catalogue lacks or the theme has no asset for", T("Mystery", 0, 0, 0) + ", " + T("Plain", 2, 0, 0),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Piece> pieces = Build(c.tiles);
        pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.name == "Rock"; }),
                     pieces.end());
        EXPECT_EQ(pieces, c.expected);
    }
    // Heights come from the record's level.
    GameObject* root = GameObject::Create("Room");
    builder_.Build(Map(T("Floor", 2, -1, 5)), "Test", root->GetTransform());
    ASSERT_EQ(root->GetTransform()->ChildCount(), 2); // the floor and the ocean
    EXPECT_EQ(root->GetTransform()->GetChild(0)->Position(), Vector3(2.5f, -1.0f, 5.5f));
}

// A typo in a map or a theme without a block's assets must not quietly take a piece out of
// a room: each such name is told once per build, with the map it lies in.
TEST_F(RoomBuilderTest, ASkippedBlockIsToldOncePerNameWithItsMap)
{
    LogCapture capture;
    auto skipped = [&capture] {
        std::vector<std::string> out;
        for (const auto& entry : capture.Entries())
            if (entry.type == LogType::Warning && entry.message.find("[BlockyLevel]") != std::string::npos)
                out.push_back(entry.message);
        return out;
    };
    const std::string tiles = T("Mystery", 0, 0, 0) + ", " + T("Mystery", 4, 0, 0) + ", " + T("Plain", 2, 0, 0) +
                              ", " + T("Plain", 6, 0, 0) + ", " + T("Floor", 8, -1, 0);
    Build(tiles);
    const std::string map = "Maps/Map" + std::to_string(maps_ - 1);
    EXPECT_EQ(skipped(), (std::vector<std::string>{
                             "[BlockyLevel] The block \"Mystery\" of the map \"" + map +
                                 "\" has no entry in the block catalogue; it is skipped",
                             "[BlockyLevel] The block \"Plain\" of the map \"" + map +
                                 "\" has no assets of its kind in the theme \"Test\"; it is skipped"}));
    Build(tiles);
    EXPECT_EQ(skipped().size(), 4u) << "told again for the next build";
    Build(T("Floor", 0, -1, 0));
    EXPECT_EQ(skipped().size(), 4u);
}

TEST_F(RoomBuilderTest, EdgeRingsFillTheEmptyCellsAroundABlockOnce)
{
    // A lone pond: eight ring cells, four shore pieces each, facing the pond.
    const std::vector<Piece> pond = Build(T("Pond", 0, 0, 0));
    EXPECT_EQ(std::count_if(pond.begin(), pond.end(), [](const Piece& p) { return p.name.rfind("Shore", 0) == 0; }),
              32);
    const std::vector<Piece> left{{"ShoreFill", -0.75f, 0.25f, 0}, {"ShoreFill", -0.75f, 0.75f, 0},
                                  {"ShoreStraight", -0.25f, 0.25f, 0}, {"ShoreStraight", -0.25f, 0.75f, 0}};
    EXPECT_EQ(InCell(pond, -1, 0), left);
    const std::vector<Piece> downLeft{{"ShoreFill", -0.75f, -0.75f, 0}, {"ShoreFill", -0.75f, -0.25f, 0},
                                      {"ShoreFill", -0.25f, -0.75f, 0}, {"ShoreCornerIn", -0.25f, -0.25f, 270}};
    EXPECT_EQ(InCell(pond, -1, -1), downLeft);

    // Two side by side share their ring: ten cells, no cell twice.
    std::vector<Piece> twins = Build(T("Pond", 0, 0, 0) + ", " + T("Pond", 1, 0, 0));
    twins.erase(std::remove_if(twins.begin(), twins.end(), [](const Piece& p) { return p.name == "Pond"; }),
                twins.end());
    EXPECT_EQ(twins.size(), 40u);
    EXPECT_EQ(std::adjacent_find(twins.begin(), twins.end(),
                                 [](const Piece& a, const Piece& b) { return a.x == b.x && a.z == b.z; }),
              twins.end());

    // A taken cell gets no edge; a block of type None builds nothing but its ring.
    EXPECT_TRUE(InCell(Build(T("Pond", 0, 0, 0) + ", " + T("Rock", -1, 0, 0)), -1, 0).size() == 1u);
    const std::vector<Piece> ghost = Build(T("Ghost", 0, 0, 0));
    EXPECT_EQ(ghost.size(), 32u);
    EXPECT_TRUE(InCell(ghost, 0, 0).empty());
}

TEST_F(RoomBuilderTest, BlocksThatAreNotWalkableAreMarkedNotWalkable)
{
    GameObject* root = GameObject::Create("Room");
    builder_.Build(Map(T("Floor", 0, -1, 0) + ", " + T("Long", 2, 0, 0) + ", " + T("Marked", 5, 0, 0) + ", " +
                       T("Pond", 8, 0, 8)),
                   "Test", root->GetTransform());
    const int notWalkable = Engine::NavMesh::GetAreaFromName("Not Walkable");
    ASSERT_EQ(notWalkable, 1);
    int shores = 0;
    for (Engine::Transform* child : root->GetTransform()->Children()) {
        GameObject* go = child->GetGameObject();
        SCOPED_TRACE(go->Name());
        auto modifiers = go->GetComponents<Engine::NavMeshModifier>();
        const std::string name = go->Name();
        if (name.rfind("Floor", 0) == 0 || name.rfind("Ocean", 0) == 0) {
            EXPECT_TRUE(modifiers.empty());
        } else if (name.rfind("Marked", 0) == 0) {
            ASSERT_EQ(modifiers.size(), 1u); // its own modifier stays as it is
            EXPECT_EQ(modifiers[0]->area, 2);
        } else {
            // The long block, the pond and the pond's shore, which takes the pond's walkability.
            ASSERT_EQ(modifiers.size(), 1u);
            EXPECT_TRUE(modifiers[0]->overrideArea);
            EXPECT_EQ(modifiers[0]->area, notWalkable);
            if (name.rfind("Shore", 0) == 0) ++shores;
        }
    }
    EXPECT_EQ(shores, 32);
}

TEST_F(RoomBuilderTest, TheOceanLiesUnderTheRoomAndFollowsTheBackColourSwitch)
{
    GameObject* root = GameObject::Create("Room");
    oceanHidden_->SetValue(true);
    builder_.Build(Map(T("Floor", 0, -1, 0)), "Test", root->GetTransform());
    GameObject* ocean = builder_.Ocean();
    ASSERT_NE(ocean, nullptr);
    EXPECT_EQ(ocean->GetTransform()->Parent(), root->GetTransform());
    EXPECT_EQ(ocean->GetTransform()->Position(), Vector3(0, BlockyLevel::OceanLevel, 0));
    EXPECT_FALSE(ocean->ActiveSelf()); // the switch was on when the room was built
    oceanHidden_->SetValue(false);
    EXPECT_TRUE(ocean->ActiveSelf());
    oceanHidden_->SetValue(true);
    EXPECT_FALSE(ocean->ActiveSelf());

    const Engine::Handle<GameObject> room(root), water(ocean);
    builder_.Dispose(); // outside a frame the room goes at once; the switch lets go of it
    EXPECT_FALSE(room.IsAlive());
    EXPECT_FALSE(water.IsAlive());
    oceanHidden_->SetValue(false);

    // A theme without an ocean still builds its blocks; a theme without assets builds nothing.
    LogCapture capture;
    GameObject* bare = GameObject::Create("Bare");
    builder_.Build(Map(T("Floor", 0, -1, 0)), "Bare", bare->GetTransform());
    EXPECT_EQ(builder_.Ocean(), nullptr);
    EXPECT_EQ(bare->GetTransform()->ChildCount(), 1);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "\"Ocean\""));
    GameObject* unknown = GameObject::Create("Unknown");
    builder_.Build(Map(T("Floor", 0, -1, 0)), "Desert", unknown->GetTransform());
    EXPECT_EQ(unknown->GetTransform()->ChildCount(), 0);
}

TEST_F(RoomBuilderTest, EveryNewRoomStartsWithItsOceanHiddenWhileTheDeveloperSwitchIsOn)
{
    auto& camera = Brimrock::Services::ServicesHub::Instance().UaService()->Camera();
    camera.BackColorEnabled()->SetValue(true);
    BlockyLevel builder; // follows the developer camera
    GameObject* level = GameObject::Create("Level");
    for (int room = 0; room < 2; ++room) {
        SCOPED_TRACE(room);
        builder.BuildRoom(Map(T("Floor", 0, -1, 0)), "Test", level, nullptr);
        ASSERT_NE(builder.Ocean(), nullptr);
        EXPECT_FALSE(builder.Ocean()->ActiveSelf());
    }
    camera.BackColorEnabled()->SetValue(false);
    EXPECT_TRUE(builder.Ocean()->ActiveSelf());
}

TEST_F(RoomBuilderTest, EachPlacementDrawsOneOfTheBlocksAssetsWithTheSharedGenerator)
{
    WriteResource("Data/RoomsData/Data_BlocksInfo", R"({"$type": "BlocksInfoData",
        "blocks": {"keysList": ["Floor"], "valuesList": [{"type": 1, "isWalkable": true}]},
        "blocksAssetsPaths": {"keysList": ["Mixed"], "valuesList": [
            {"blocks": {"keysList": ["Floor", "Ocean"], "valuesList": [["T/Floor", "T/Rock", "T/Tall"], ["T/Ocean"]]}}]}})");
    Brimrock::Data::DataHub::ResetForTests();
    std::string tiles = T("Floor", 0, -1, 0);
    for (int x = 1; x < 30; ++x) tiles += ", " + T("Floor", x, -1, 0);
    auto names = [&] {
        std::vector<std::string> out;
        for (const Piece& p : Build(tiles, "Mixed")) out.push_back(p.name);
        return out;
    };
    Engine::Random::InitState(5);
    const std::vector<std::string> first = names();
    Engine::Random::InitState(5);
    EXPECT_EQ(names(), first); // the same seed lays the same room out
    for (const char* name : {"Floor", "Rock", "Tall"})
        EXPECT_NE(std::find(first.begin(), first.end(), name), first.end()) << name;
}

// ---- the bake that follows a build ----

namespace {

// Runs its work once, in its first Update.
class RunOnce : public Engine::MonoBehaviour {
public:
    std::function<void()> work;
    void Update() override
    {
        if (auto w = std::move(work)) {
            work = nullptr;
            w();
        }
    }
};

class RoomBakeTest : public RoomBuilderTest {
protected:
    void SetUp() override
    {
        RoomBuilderTest::SetUp();
        level_ = GameObject::Create("Level");
        surface_ = level_->AddComponent<Engine::NavMeshSurface>();
    }
    // A 5 x 5 floor at y = -1 from (x0, 0) with extra blocks.
    std::string Floor(int x0, const std::string& extra = "")
    {
        std::string tiles;
        for (int x = x0; x < x0 + 5; ++x)
            for (int z = 0; z < 5; ++z) tiles += (tiles.empty() ? "" : ", ") + T("Floor", x, -1, z);
        return tiles + extra;
    }
    static bool Sample(const Vector3& at, float reach, Vector3* found = nullptr)
    {
        Engine::NavMeshHit hit;
        const bool ok = Engine::NavMesh::SamplePosition(at, hit, reach, Engine::NavMesh::AllAreas);
        if (found) *found = hit.position;
        return ok;
    }

    GameObject* level_ = nullptr;
    Engine::NavMeshSurface* surface_ = nullptr;
};

} // namespace

TEST_F(RoomBakeTest, ABlockThatIsNotWalkableIsLeftOutOfTheMesh)
{
    // The two blocks share one template, a box 3 wide and 1 high centred on the cell
    // (2, 0, 2); only the catalogue's walkable flag differs.
    struct Case {
        const char* block;
        bool topWalkable;
    };
    for (const Case& c : {Case{"Mesa", false}, Case{"Plateau", true}}) {
        SCOPED_TRACE(c.block);
        ASSERT_TRUE(builder_.BuildRoom(Map(Floor(0, ", " + T(c.block, 2, 0, 2))), "Test", level_, surface_));
        EXPECT_TRUE(Sample({0.5f, 0, 0.5f}, 0.1f));
        EXPECT_EQ(Sample({2.5f, 1.0f, 2.5f}, 0.3f), c.topWalkable);
        if (c.topWalkable) continue;
        // From inside the block the nearest walkable point lies off its footprint (1..4).
        Vector3 nearest;
        ASSERT_TRUE(Sample({2.5f, 0, 2.5f}, 5, &nearest));
        EXPECT_TRUE(std::fabs(nearest.x - 2.5f) >= 1.5f || std::fabs(nearest.z - 2.5f) >= 1.5f)
            << nearest.x << ", " << nearest.z;
    }
}

TEST_F(RoomBakeTest, PhysicsQueriesFindTheRoomAsSoonAsItIsBuilt)
{
    // The next room is built inside a frame, and what runs after the build in that frame
    // (placing the squad, spawning) asks the physics world before its next step.
    ASSERT_TRUE(builder_.BuildRoom(Map(Floor(10)), "Test", level_, surface_));
    for (const Vector3& at : {Vector3(10.5f, 3, 0.5f), Vector3(12.5f, 3, 2.5f), Vector3(14.5f, 3, 4.5f)}) {
        SCOPED_TRACE(at.x);
        Engine::RaycastHit hit;
        ASSERT_TRUE(Engine::Physics::Raycast(at, Vector3::down, hit, 10.0f));
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f) << "the floor's top, where the tile lies";
        EXPECT_NEAR(hit.point.x, at.x, 1e-3f);
    }
}

TEST_F(RoomBakeTest, TheNextRoomIsBakedWithoutThePreviousOne)
{
    ASSERT_TRUE(builder_.BuildRoom(Map(Floor(0)), "Test", level_, surface_));
    Engine::Transform* first = builder_.Container();
    ASSERT_NE(first, nullptr);
    const Engine::Handle<Engine::Transform> firstRoom(first);
    EXPECT_EQ(first->Parent(), level_->GetTransform());
    EXPECT_EQ(first->GetGameObject()->Name(), BlockyLevel::ContainerName);

    // Inside a frame, as when the squad enters an exit: the first room is still there
    // while the next one bakes, but inactive, so the bake leaves it out.
    BlockyLevelDataPtr next = Map(Floor(10));
    bool baked = false, firstAlive = false, firstActive = true, oldFloor = true, newFloor = false;
    level_->AddComponent<RunOnce>()->work = [&] {
        baked = builder_.BuildRoom(next, "Test", level_, surface_);
        firstAlive = firstRoom.IsAlive();
        firstActive = firstAlive && first->GetGameObject()->ActiveSelf();
        oldFloor = Sample({2.5f, 0, 2.5f}, 0.5f);
        newFloor = Sample({12.5f, 0, 2.5f}, 0.5f);
    };
    Engine::Runtime::Step(1.0f / 60);
    EXPECT_TRUE(baked);
    EXPECT_TRUE(firstAlive);
    EXPECT_FALSE(firstActive);
    EXPECT_FALSE(oldFloor);
    EXPECT_TRUE(newFloor);
    EXPECT_FALSE(firstRoom.IsAlive()); // gone at the end of that frame
    EXPECT_EQ(level_->GetTransform()->ChildCount(), 1);
}

TEST_F(RoomBuilderTest, TheMapToolsListTemplatesAndThemeFolders)
{
    const std::string resources = content_ + "/Resources";
    const std::vector<std::string> templates = BlockyFilesHandler::GetResourcesFilesPaths(resources + "/T", "/T/");
    EXPECT_EQ(templates.size(), 18u);
    EXPECT_NE(std::find(templates.begin(), templates.end(), "T/Floor"), templates.end());
    for (const std::string& path : templates) EXPECT_EQ(path.rfind("T/", 0), 0u) << path;
    EXPECT_TRUE(BlockyFilesHandler::GetResourcesFilesPaths(resources + "/Nowhere", "/T/").empty());
    EXPECT_EQ(BlockyFilesHandler::GetSubDirectoriesNames(resources), (std::vector<std::string>{"Data", "T"}));
    EXPECT_EQ(BlockyFilesHandler::SlashFix("Prefabs\\Locations\\Forest"), "Prefabs/Locations/Forest");
    const std::string absolute = BlockyFilesHandler::ResourcesToAbsolutePath("T/Floor");
    EXPECT_EQ(absolute.substr(absolute.size() - 18), "/Resources/T/Floor");

    // The tools offer the blocks not marked hidden, by name.
    const std::vector<std::string> visible =
        BlocksCatalogue::GetVisibleBlockIds(*Brimrock::Data::DataHub::Instance().BlocksInfo());
    EXPECT_TRUE(std::is_sorted(visible.begin(), visible.end()));
    EXPECT_EQ(std::count(visible.begin(), visible.end(), "Shore"), 0);
    EXPECT_EQ(visible.size(), 14u);
}
