/*
 * Settles circles around a gravity point by simulating small pushes and pulls. Pack repeats Step
 * and then measures the result; Step gathers forces in the circles through ApplyForce, and Update
 * turns them into movement. Entries sit in a vector searched linearly by key.
 */
#include "game/characters/squad/CirclesGravityPacker.h"

#include "engine/types/Exceptions.h"

#include <algorithm>

namespace Brimrock::HeroesGroup {

void CirclesGravityPacker::Circle::Update()
{
    // From rest, a force of 0.1 moves the circle by 0.1 and leaves a velocity of 0.085 for the
    // next step.
    velocity_ += appliedForce_;
    Position += velocity_;
    velocity_ *= Damping;
    appliedForce_ = Engine::Vector2::zero;
}

void CirclesGravityPacker::AddCircle(const void* key, float radius)
{
    if (Find(key)) throw Engine::ArgumentException("An item with the same key has already been added.", "key");
    Entry entry;
    entry.key = key;
    entry.circle.R = radius;
    circles_.push_back(entry);
}

void CirclesGravityPacker::RemoveCircle(const void* key)
{
    std::erase_if(circles_, [key](const Entry& e) { return e.key == key; });
}

void CirclesGravityPacker::ClearCircles()
{
    circles_.clear();
    packRadius_ = 0.0f;
}

CirclesGravityPacker::Circle* CirclesGravityPacker::Find(const void* key)
{
    // The pointer leads into the vector, so adding or removing circles can invalidate it.
    for (Entry& e : circles_)
        if (e.key == key) return &e.circle;
    return nullptr;
}

const CirclesGravityPacker::Circle* CirclesGravityPacker::Find(const void* key) const
{
    for (const Entry& e : circles_)
        if (e.key == key) return &e.circle;
    return nullptr;
}

void CirclesGravityPacker::Pack()
{
    for (int i = 0; i < steps_; ++i) Step();
    // Stays 0 without circles; a circle of radius 2 whose centre is 3 away gives 5.
    float radius = 0.0f;
    for (const Entry& e : circles_)
        radius = std::max(radius, Engine::Vector2::Distance(e.circle.Position, gravityPoint_) + e.circle.R);
    packRadius_ = radius;
}

void CirclesGravityPacker::Step()
{
    // Every push is taken from the positions at the start of the step: nothing moves until
    // all of them are applied.
    for (Entry& a : circles_) {
        // The circle also meets itself here, but its separation is zero, so that push adds
        // nothing.
        for (const Entry& b : circles_) {
            const Engine::Vector2 apart = a.circle.Position - b.circle.Position;
            if (Engine::Vector2::Distance(a.circle.Position, b.circle.Position) < a.circle.R + b.circle.R)
                a.circle.ApplyForce(apart * Repulsion);
        }
    }
    for (Entry& a : circles_) {
        // Gravity depends on the circle's own position alone, so moving it within this same loop
        // does not affect the others.
        a.circle.ApplyForce((gravityPoint_ - a.circle.Position) * Gravity);
        a.circle.Update();
    }
}

} // namespace Brimrock::HeroesGroup
