#include "game/level/AssetServices.h"

#include "game/services/pool/SceneObjectPool.h"

namespace Brimrock::Level {

AssetServices::AssetServices(std::shared_ptr<Services::Events::IEventsService> eventsService)
    : eventsService_(std::move(eventsService)), level_(), loot_(), hero_(this, eventsService_),
      enemy_(this, eventsService_), bullet_(), ui_()
{
    levelFinished_ = eventsService_->LevelEvents().LevelFinished()->Subscribe(
        [](const std::shared_ptr<LevelCompleteData>&) { Services::SceneObjectPool::ClearAll(); });
    // The end of the previous level emptied the pools: each level starts with them filled.
    levelStarted_ = eventsService_->LevelEvents().LevelStarted()->Subscribe(
        [](LevelController*) { Services::SceneObjectPool::WarmForLevel(); });
}

AssetServices::~AssetServices()
{
    if (levelFinished_) levelFinished_->Dispose();
    if (levelStarted_) levelStarted_->Dispose();
}

} // namespace Brimrock::Level
