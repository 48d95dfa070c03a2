// The level service the services hub builds with the asset services, the event bus and
// the squad service. Do-nothing stand-in until the level code arrives.
#pragma once

#include "engine/types/Object.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/level/IAssetServices.h"
#include "game/level/ILevelService.h"
#include "game/services/events/IEventsService.h"

#include <memory>

namespace Brimrock::Level {

class LevelService final : public Engine::Object, public ILevelService {
public:
    LevelService(std::shared_ptr<IAssetServices> assetServices,
                 std::shared_ptr<Services::Events::IEventsService> eventsService,
                 std::shared_ptr<Character::IHeroesGroupService> heroesGroupService)
        : assetServices_(std::move(assetServices)), eventsService_(std::move(eventsService)),
          heroesGroupService_(std::move(heroesGroupService))
    {
    }

private:
    std::shared_ptr<IAssetServices> assetServices_;
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<Character::IHeroesGroupService> heroesGroupService_;
};

} // namespace Brimrock::Level
