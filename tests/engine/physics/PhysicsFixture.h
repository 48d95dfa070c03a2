// A small physics room for the tests: helpers that place colliders and bodies, a
// recorder of the physics callbacks, and one-step driving with Physics::Simulate.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/physics/Physics.h"
#include "tests/support/EngineFixture.h"

#include <string>
#include <vector>

namespace PhysicsTest {

// Writes "<callback> <other collider's object>" for every physics callback it receives.
struct Recorder : Engine::MonoBehaviour {
    // Entries stand in the order the callbacks arrived, so tests can compare sequences as well as
    // contents.
    std::vector<std::string> log;
    // Copies of the contact data from collision callbacks only. Take does not empty this list, so
    // it keeps growing and its indices do not match those of log.
    std::vector<Engine::Collision> collisions;
    void OnTriggerEnter(Engine::Collider* other) override { log.push_back("TriggerEnter " + other->Name()); }
    void OnTriggerStay(Engine::Collider* other) override { log.push_back("TriggerStay " + other->Name()); }
    void OnTriggerExit(Engine::Collider* other) override { log.push_back("TriggerExit " + other->Name()); }
    void OnCollisionEnter(const Engine::Collision& c) override { Note("CollisionEnter", c); }
    void OnCollisionStay(const Engine::Collision& c) override { Note("CollisionStay", c); }
    void OnCollisionExit(const Engine::Collision& c) override { Note("CollisionExit", c); }
    // Shared by the three collision callbacks. The collision is stored by value, so a test can
    // read it after the callback has returned.
    void Note(const char* what, const Engine::Collision& c)
    {
        log.push_back(std::string(what) + " " + c.collider->Name());
        collisions.push_back(c);
    }
    // The entries since the last call.
    std::vector<std::string> Take()
    {
        auto out = std::move(log);
        // A moved-from vector is valid but its contents are unspecified; clearing it makes sure
        // the next entries start from an empty log.
        log.clear();
        return out;
    }
};

class PhysicsTestBase : public BrimTest::EngineTest {
protected:
    // The hand-worked numbers in the tests depend on this step length; fifty steps make one
    // second.
    static constexpr float kStep = 0.02f;

    void SetUp() override
    {
        EngineTest::SetUp();
        // Set after the base set-up, so a test starts without gravity. A fixture that overrides
        // SetUp must call this one first.
        Engine::Physics::gravity = Engine::Vector3::zero;
    }

    static Engine::GameObject* Object(const std::string& name, const Engine::Vector3& position, int layer = 0)
    {
        Engine::GameObject* go = Engine::GameObject::Create(name);
        // Place and layer are set before the helpers below add a collider, so it starts out where
        // the test wants it.
        go->GetTransform()->SetPosition(position);
        go->SetLayer(layer);
        return go;
    }
    static Engine::BoxCollider* Box(const std::string& name, const Engine::Vector3& position,
                                    const Engine::Vector3& size = {1, 1, 1}, int layer = 0)
    {
        auto* box = Object(name, position, layer)->AddComponent<Engine::BoxCollider>();
        box->SetSize(size);
        return box;
    }
    static Engine::SphereCollider* Ball(const std::string& name, const Engine::Vector3& position, float radius = 0.5f,
                                        int layer = 0)
    {
        auto* ball = Object(name, position, layer)->AddComponent<Engine::SphereCollider>();
        ball->SetRadius(radius);
        return ball;
    }
    static Engine::Rigidbody* Body(Engine::Component* on, bool kinematic = false)
    {
        // Goes on the same object as the given component, so passing a collider gives that
        // collider a body.
        auto* rb = on->GetGameObject()->AddComponent<Engine::Rigidbody>();
        rb->SetIsKinematic(kinematic);
        return rb;
    }
    static void Steps(int count)
    {
        // A count of zero or less runs no step.
        for (int i = 0; i < count; ++i) Engine::Physics::Simulate(kStep);
    }
};

} // namespace PhysicsTest
