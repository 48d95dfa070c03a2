// Circle packing by relaxation: each step pushes overlapping circles apart (0.003 x their
// separation) and pulls every circle toward the gravity point (0.001 x its offset), then
// moves each by its damped velocity. Pack runs PackSteps steps and measures the radius of
// the smallest circle around the gravity point that holds them all. The formation lays its
// slots out with it.
//
// Circles are keyed by any object and kept in the order they were added, so a step sums its
// forces in one fixed order and a layout repeats exactly. Velocities carry over from one
// Pack to the next. Two circles on the same point feel no push and never part.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace Brimrock::HeroesGroup {

class CirclesGravityPacker {
public:
    static constexpr int PackSteps = 1000;
    static constexpr float Repulsion = 0.003f;
    static constexpr float Gravity = 0.001f;

    class Circle {
    public:
        static constexpr float Damping = 0.85f;

        Engine::Vector2 Position;
        float R = 0.0f;

        void ApplyForce(const Engine::Vector2& force) { appliedForce_ += force; }
        // velocity += force; position += velocity; velocity x= Damping; force = 0.
        void Update();
        void SetPositionFrom3DYUp(const Engine::Vector3& position) { Position = {position.x, position.z}; }
        Engine::Vector3 GetPosition3DYUp() const { return {Position.x, 0.0f, Position.y}; }
        const Engine::Vector2& Velocity() const { return velocity_; }

    private:
        Engine::Vector2 velocity_;
        Engine::Vector2 appliedForce_;
    };

    struct Entry {
        const void* key = nullptr;
        Circle circle;
    };

    // A new circle of `radius` at the gravity point, at rest. A key already present is
    // an ArgumentException.
    void AddCircle(const void* key, float radius);
    // Nothing when the key has no circle.
    void RemoveCircle(const void* key);
    // Every circle goes and PackRadius becomes 0.
    void ClearCircles();
    Circle* Find(const void* key);
    const Circle* Find(const void* key) const;
    const std::vector<Entry>& Circles() const { return circles_; }

    // Steps() relaxation steps, then the pack radius is measured.
    void Pack();
    void Step();
    // PackSteps unless changed (a layout can be looked at unrelaxed with 0).
    int Steps() const { return steps_; }
    void SetSteps(int steps) { steps_ = steps < 0 ? 0 : steps; }

    float PackRadius() const { return packRadius_; }
    void SetPackRadius(float value) { packRadius_ = value; }
    const Engine::Vector2& GravityPoint() const { return gravityPoint_; }

private:
    std::vector<Entry> circles_;
    Engine::Vector2 gravityPoint_;
    float packRadius_ = 0.0f;
    int steps_ = PackSteps;
};

} // namespace Brimrock::HeroesGroup
