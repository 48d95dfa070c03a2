// The squad service the services hub builds through its parameterless constructor.
// Stand-in until the characters subsystem brings the squad: it spawns nothing and lists
// the heroes that stand-ins put into it.
#pragma once

#include "engine/types/Object.h"
#include "game/characters/IHeroesGroupService.h"

#include <algorithm>
#include <vector>

namespace Brimrock::Character {

class HeroesGroupService final : public Engine::Object, public IHeroesGroupService {
public:
    HeroesGroupService() = default;

    const std::vector<ICharacterManager*>& Heroes() const override { return heroes_; }
    Engine::Vector3 AveragePosition() const override { return averagePosition_; }

    // Until the squad code arrives, stand-ins of heroes (headless runs, tests) join and
    // leave the squad here; a hero added twice is listed once.
    void AddHero(ICharacterManager* hero)
    {
        if (hero && std::find(heroes_.begin(), heroes_.end(), hero) == heroes_.end()) heroes_.push_back(hero);
    }
    void RemoveHero(ICharacterManager* hero) { std::erase(heroes_, hero); }
    void SetAveragePosition(const Engine::Vector3& position) { averagePosition_ = position; }

private:
    std::vector<ICharacterManager*> heroes_;
    Engine::Vector3 averagePosition_;
};

} // namespace Brimrock::Character
