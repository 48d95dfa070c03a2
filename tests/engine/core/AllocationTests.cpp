// What pooled objects go through every frame (switched off and on, moved between
// parents) must not touch the heap once the engine's lists have grown; and the lender
// behind that. The test program counts every allocation.
#include "engine/core/BlockPool.h"
#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/EngineFixture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace Engine;

namespace {

// Counts its switches and moves, with nothing stored per callback.
struct Switches : MonoBehaviour {
    int enables = 0;
    int disables = 0;
    int moves = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    void OnTransformParentChanged() override { ++moves; }
    void OnTransformChildrenChanged() override {}
};

class PooledObjectAllocations : public BrimTest::EngineTest {};

TEST_F(PooledObjectAllocations, SwitchingAndReparentingAPooledObjectAllocatesNothingOnceWarm)
{
    Transform* pool = GameObject::Create("Pool")->GetTransform();
    Transform* room = GameObject::Create("Room")->GetTransform();
    GameObject* shot = GameObject::Create("Shot");
    auto* switches = shot->AddComponent<Switches>();
    for (const char* name : {"Trail", "Glow"}) {
        GameObject* child = GameObject::Create(name);
        child->AddComponent<Switches>();
        child->GetTransform()->SetParent(shot->GetTransform(), false);
    }
    auto cycle = [&] {
        // Taken out of the pool, played in the room, given back.
        shot->GetTransform()->SetParent(room, false);
        shot->SetActive(true);
        shot->SetActive(false);
        shot->GetTransform()->SetParent(pool, false);
    };
    // Its first time out it also starts, as a pooled object does in its first frame.
    shot->GetTransform()->SetParent(room, false);
    Runtime::Run(1);
    cycle();
    const int enables = switches->enables;
    const long before = AllocationCount();
    for (int i = 0; i < 50; ++i) cycle();
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(switches->enables - enables, 50);
    EXPECT_EQ(switches->disables, switches->enables);
    EXPECT_GE(switches->moves, 100);
}

// The block pool's chunks are laid out on cache lines; their growth is still heap that a
// warm frame must not take, so the count sees it as it sees any other allocation.
TEST_F(PooledObjectAllocations, ABlockPoolThatRunsOutCountsItsGrowthAndHandsOutLineAlignedBlocks)
{
    constexpr std::size_t bytes = 7 * 64;
    std::vector<void*> taken;
    // Room for what is free now and a chunk more, so that only the pool can allocate below.
    taken.reserve(BlockPool::FreeBlocks(bytes) + 1024);
    while (BlockPool::FreeBlocks(bytes) > 0) taken.push_back(BlockPool::Allocate(bytes));
    const long before = AllocationCount();
    ResetLargestAllocation();
    taken.push_back(BlockPool::Allocate(bytes));
    EXPECT_GE(AllocationCount() - before, 1) << "a new chunk is heap";
    EXPECT_GE(LargestAllocation(), 8 * bytes) << "the chunk itself, of many blocks, is counted";
    const long grown = AllocationCount();
    while (BlockPool::FreeBlocks(bytes) > 0) taken.push_back(BlockPool::Allocate(bytes));
    EXPECT_EQ(AllocationCount() - grown, 0) << "blocks of a chunk already made are not";
    for (void* block : taken) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    for (void* block : taken) BlockPool::Free(block, bytes);
}

// A parent that reserved room takes that many children without growing its list, up to a
// peak above the list's first room; a smaller request later keeps the room it has.
TEST_F(PooledObjectAllocations, AParentThatReservedRoomTakesThatManyChildrenWithoutAllocating)
{
    Transform* holder = GameObject::Create("Holder")->GetTransform();
    std::vector<Transform*> effects;
    for (int i = 0; i < 20; ++i) effects.push_back(GameObject::Create("Effect")->GetTransform());
    holder->ReserveChildren(20);
    holder->ReserveChildren(4);
    const long before = AllocationCount();
    for (Transform* effect : effects) effect->SetParent(holder, false);
    for (Transform* effect : effects) effect->SetParent(nullptr, false);
    for (Transform* effect : effects) effect->SetParent(holder, false);
    EXPECT_EQ(AllocationCount() - before, 0);
    EXPECT_EQ(holder->ChildCount(), 20);
    EXPECT_EQ(holder->GetChild(19), effects[19]) << "the children keep their order";
}

// A resting pooled object is a root of the scene: taken out it leaves a hole in the root
// list, given back it joins at the end. However often that happens, the list fills its
// holes before it grows, and the roots stay each listed once, the returned one last.
TEST_F(PooledObjectAllocations, ObjectsLeavingAndRejoiningTheRootsReuseTheRoomOfThoseThatLeft)
{
    std::vector<Transform*> resting;
    for (int i = 0; i < 21; ++i) resting.push_back(GameObject::Create("Resting")->GetTransform());
    Transform* room = GameObject::Create("Room")->GetTransform();
    room->ReserveChildren(4);
    Scene* scene = room->GetGameObject()->GetScene();
    const std::size_t roots = scene->Roots().size();
    const long before = AllocationCount();
    for (int i = 0; i < 200; ++i) {
        Transform* shot = resting[static_cast<std::size_t>(i % 3)];
        shot->SetParent(room, false);
        shot->SetParent(nullptr, false);
    }
    EXPECT_EQ(AllocationCount() - before, 0);
    const std::vector<Transform*>& list = scene->Roots();
    ASSERT_EQ(list.size(), roots);
    EXPECT_EQ(list.back(), resting[199 % 3]);
    for (Transform* t : resting) EXPECT_EQ(std::count(list.begin(), list.end(), t), 1);
}

TEST(BufferLender, ALoanComesBackWithItsRoomAndANestedLoanGetsAnotherBuffer)
{
    BufferLender<std::vector<int>> lender;
    const int* first = nullptr;
    {
        auto loan = lender.Borrow();
        loan->assign(100, 7);
        first = loan->data();
    }
    auto again = lender.Borrow();
    EXPECT_TRUE(again->empty()) << "lent out empty";
    EXPECT_GE(again->capacity(), 100u) << "with the room it had";
    EXPECT_EQ(again->data(), first);
    {
        auto nested = lender.Borrow();
        EXPECT_NE(nested->data(), first) << "never the buffer in use";
        nested->push_back(1);
    }
    again->push_back(2);
    EXPECT_EQ(*again, (std::vector<int>{2}));
}

// The buffers of a lender serve one path: a nested use, which comes seldom, finds the room
// the path needed, whether its buffer rested while another grew or is made later.
TEST(BufferLender, ANestedLoanHasTheRoomTheLargestLoanGrewTo)
{
    BufferLender<std::vector<int>> lender;
    {
        auto outer = lender.Borrow();
        auto nested = lender.Borrow();
        nested->push_back(1);
    }
    lender.Borrow()->assign(100, 7);
    auto outer = lender.Borrow();
    auto nested = lender.Borrow();
    const long before = AllocationCount();
    nested->assign(100, 1);
    {
        auto deeper = lender.Borrow();
        deeper->assign(100, 2);
    }
    EXPECT_EQ(AllocationCount() - before, 1) << "only the deeper buffer is made, with its room at once";
    EXPECT_EQ(nested->size(), 100u);
}

// Every object may end at once (a room torn down, a crowd dying together): the free list of
// identities takes its room as the table of identities grows, so that ending an object
// never allocates, even past the most ever ended before.
TEST(HandleTableAllocations, EndingMoreObjectsThanEverBeforeAllocatesNothing)
{
    using detail::HandleTable;
    int marker = 0;
    // Never looked into: the table only keeps the address.
    auto* object = reinterpret_cast<SceneObject*>(&marker);
    struct Identity {
        std::uint32_t index;
        std::uint32_t generation;
    };
    // Past the free slots, the table adds new ones one after another: once 4096 have come in
    // a row, ending them all makes more free slots than there ever were.
    std::vector<Identity> identities;
    for (int inARow = 0; inARow < 4096;) {
        Identity identity{};
        identity.index = HandleTable::Acquire(object, identity.generation);
        inARow = !identities.empty() && identity.index == identities.back().index + 1 ? inARow + 1 : 0;
        identities.push_back(identity);
    }
    const long before = AllocationCount();
    for (const Identity& identity : identities) HandleTable::Release(identity.index, identity.generation);
    EXPECT_EQ(AllocationCount() - before, 0);
    for (const Identity& identity : identities) EXPECT_EQ(HandleTable::Resolve(identity.index, identity.generation), nullptr);
}

} // namespace
