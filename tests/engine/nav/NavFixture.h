// Small rooms for the navigation tests, built from box colliders under a level
// object with a navigation surface.
//
// The room: a 10 by 6 floor (x 0..10, z 0..6, top at y 0); a wall 0.5 thick and 2 high
// at x = 5 from z = 0 to 4 (the way round is the gap z 4..6); a low 2 by 2 block
// (x 7..9, z 1..3, 0.2 high: low enough to step on) marked "Not Walkable"; a "Jump" pad
// flush with the floor at x 1.5..2.5, z 4.5..5.5; and a 2 by 2 island floor apart from
// the rest (x 12..14, z 0..2). Agents keep 0.3 clear of walls (the project settings).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshModifier.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "tests/support/EngineFixture.h"

#include <string>

namespace NavTest {

using namespace Engine;

inline GameObject* AddBox(GameObject* parent, const std::string& name, const Vector3& center, const Vector3& size,
                          int area = -1)
{
    GameObject* go = GameObject::Create(name);
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    go->GetTransform()->SetPosition(center);
    go->AddComponent<BoxCollider>()->SetSize(size);
    if (area >= 0) {
        auto* modifier = go->AddComponent<NavMeshModifier>();
        modifier->overrideArea = true;
        modifier->area = area;
    }
    return go;
}

class NavRoomTest : public BrimTest::EngineTest {
protected:
    GameObject* NewLevel(const std::string& name = "Level")
    {
        GameObject* level = GameObject::Create(name);
        level->AddComponent<NavMeshSurface>();
        return level;
    }

    // The room of the banner, baked.
    NavMeshSurface* BakeRoom()
    {
        level = NewLevel();
        AddBox(level, "Floor", {5, -0.5f, 3}, {10, 1, 6});
        AddBox(level, "Wall", {5, 1, 2}, {0.5f, 2, 4});
        AddBox(level, "Block", {8, 0.1f, 2}, {2, 0.2f, 2}, NavMesh::GetAreaFromName("Not Walkable"));
        AddBox(level, "JumpPad", {2, -0.25f, 5}, {1, 0.5f, 1}, NavMesh::GetAreaFromName("Jump"));
        AddBox(level, "Island", {13, -0.5f, 1}, {2, 1, 2});
        auto* surface = level->GetComponent<NavMeshSurface>();
        EXPECT_TRUE(surface->BuildNavMesh());
        return surface;
    }

    // An open 12 by 4 floor (x 0..12, z 0..4), baked.
    NavMeshSurface* BakeOpenFloor()
    {
        level = NewLevel("Open");
        AddBox(level, "Floor", {6, -0.5f, 2}, {12, 1, 4});
        auto* surface = level->GetComponent<NavMeshSurface>();
        EXPECT_TRUE(surface->BuildNavMesh());
        return surface;
    }

    GameObject* level = nullptr;
};

} // namespace NavTest
