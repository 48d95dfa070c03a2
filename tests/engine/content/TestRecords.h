// Small records and components that the content fixtures name.
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ContentTest {

// An asset with a file of its own; heroes refer to it and share the cached object.
struct TestWeapon : Engine::ScriptableObject {
    int damage = 1;
    BRIM_FIELDS(damage)
};

struct TestSkill : Engine::Object {
    float cooldown = 1.0f;
    BRIM_FIELDS(cooldown)
};

struct TestRangedSkill : TestSkill {
    float range = 0;
    int bullets = 1;
    // Names the base next to its own fields, so cooldown need not be listed again.
    BRIM_FIELDS_DERIVED(TestSkill, range, bullets)
};

struct TestMeleeSkill : TestSkill {
    float reach = 0;
    BRIM_FIELDS_DERIVED(TestSkill, reach)
};

struct TestHero : Engine::ScriptableObject {
    // The number tests expect this 10 to survive a bad value, so changing it means changing them.
    int hp = 10;
    float speed = 1;
    std::string title;
    Engine::Color tint = Engine::Color::white;
    Engine::Vector3 spawn;
    Engine::AnimationCurve curve;
    // Held by the base type, so the data must say which skill to build.
    std::shared_ptr<TestSkill> skill;
    std::vector<std::shared_ptr<TestSkill>> skills;
    std::shared_ptr<TestWeapon> weapon;
    std::map<int, int> bonusByLevel;
    std::map<std::string, std::string> names;
    BRIM_FIELDS(hp, speed, title, tint, spawn, curve, skill, skills, weapon, bonusByLevel, names)
};

struct TestAim : Engine::MonoBehaviour {
    float speed = 0;
    Engine::Handle<Engine::Transform> barrel;
    Engine::Handle<TestAim> self;
    Engine::Handle<Engine::GameObject> ammo;
    // Not in the field list, so content does not set it: a template stays at 0, a woken object has
    // 1.
    int awakes = 0;
    void Awake() override { ++awakes; }
    BRIM_FIELDS(speed, barrel, self, ammo)
};

// Looks for the object tagged `tag` when it wakes.
struct TestLookup : Engine::MonoBehaviour {
    std::string tag;
    Engine::Handle<Engine::GameObject> found;
    // Needs tag to be filled in before the object wakes.
    void Awake() override { found = Engine::GameObject::FindWithTag(tag); }
    BRIM_FIELDS(tag)
};

} // namespace ContentTest
