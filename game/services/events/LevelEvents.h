// The level family of the game event bus: loot, the level and room loop, cards and waves.
// Delivery follows EventKinds.h; each event has exactly one publishing method.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/rx/Unit.h"
#include "game/level/LevelCompleteData.h"
#include "game/services/data/Loot.h"
#include "game/services/events/CardPopupType.h"
#include "game/services/events/EventKinds.h"

#include <cstdint>
#include <memory>

namespace Engine {
// A forward declaration is enough here, since the family passes the transform on by pointer and
// never looks inside it.
class Transform;
}
namespace Brimrock::Level {
class LevelController;
}

namespace Brimrock::Services::Events {

// Subscribing and publishing are separate halves of this class. A receiver takes an observable
// through an accessor, and a sender calls the matching method, which publishes on the same private
// stream. The family stores no last value of its own and does not check arguments, so a null
// pointer or a negative wave index is handed on as given.
class LevelEvents {
public:
    using LootStream = Engine::ObservablePtr<const Data::ILoot*>;
    using ControllerStream = Engine::ObservablePtr<Level::LevelController*>;
    using UnitStream = Engine::ObservablePtr<Engine::Unit>;

    LevelEvents() = default;
    // A copy would have streams of its own, so an event published on the copy would miss whoever
    // subscribed on the original. Deleting the copy operations also leaves the class without
    // implicit moves, so the family stays one object.
    LevelEvents(const LevelEvents&) = delete;
    LevelEvents& operator=(const LevelEvents&) = delete;

    // --- streams, in declaration order ---
    const LootStream& LootPickedUp() const { return lootPickedUp_.Observable(); }
    const LootStream& LootCollected() const { return lootCollected_.Observable(); }
    // Loot travels as a raw pointer, so the event gives a receiver no ownership of it.
    const LootStream& LootDropped() const { return lootDropped_.Observable(); }
    const ControllerStream& LevelStarted() const { return levelStarted_.Observable(); }
    // The result is shared, so a receiver that copies the pointer can keep the data after the
    // event.
    const Engine::ObservablePtr<std::shared_ptr<Level::LevelCompleteData>>& LevelFinished() const
    {
        return levelFinished_.Observable();
    }
    // The finish point of a level that ends by itself.
    const Engine::ObservablePtr<Engine::Vector3>& LevelAutoFinish() const { return levelAutoFinish_.Observable(); }
    // The frame-rate service listens here and reads the room index from the controller; index 0
    // means that no room has been finished yet.
    const ControllerStream& RoomChanged() const { return roomChanged_.Observable(); }
    const ControllerStream& RoomFinished() const { return roomFinished_.Observable(); }
    // The transform of the obstacle hit.
    const Engine::ObservablePtr<Engine::Transform*>& HitObstacle() const { return hitObstacle_.Observable(); }
    // This is the side to subscribe to. The similarly named OnLastGatesEntered publishes, the
    // reverse of pairs such as OnCardPicked and CardPicked.
    const UnitStream& LastGatesEntered() const { return lastGatesEntered_.Observable(); }
    const UnitStream& OnProjectileGroundHit() const { return projectileGroundHit_.Observable(); }
    // The picked card's owned-card id.
    const Engine::ObservablePtr<std::uint32_t>& OnCardPicked() const { return cardPicked_.Observable(); }
    const Engine::ObservablePtr<Ui::CardPopupType>& OnShowCardsPopup() const { return showCardsPopup_.Observable(); }
    const UnitStream& OnManaLimitReached() const { return manaLimitReached_.Observable(); }
    // A wave index.
    const Engine::ObservablePtr<int>& OnRequestEnemyWave() const { return requestEnemyWave_.Observable(); }

    // --- listener list ---
    Listeners<>& OnArcEntered() { return arcEntered_; }

    // --- publishing methods ---
    void PickUpLoot(const Data::ILoot* loot) const { lootPickedUp_.Publish(loot); }
    void CollectLoot(const Data::ILoot* loot) const { lootCollected_.Publish(loot); }
    void DropLoot(const Data::ILoot* loot) const { lootDropped_.Publish(loot); }
    void StartLevel(Level::LevelController* controller) const { levelStarted_.Publish(controller); }
    void FinishLevel(const std::shared_ptr<Level::LevelCompleteData>& data) const { levelFinished_.Publish(data); }
    void AutoLevelFinish(const Engine::Vector3& finishPoint) const { levelAutoFinish_.Publish(finishPoint); }
    void ChangeRoom(Level::LevelController* controller) const { roomChanged_.Publish(controller); }
    void FinishRoom(Level::LevelController* controller) const { roomFinished_.Publish(controller); }
    void DoHitObstacle(Engine::Transform* obstacle) const { hitObstacle_.Publish(obstacle); }
    // Despite its prefix this sends the event; receivers use LastGatesEntered.
    void OnLastGatesEntered() const { lastGatesEntered_.Publish(Engine::Unit::Default); }
    void ProjectileGroundHit() const { projectileGroundHit_.Publish(Engine::Unit::Default); }
    void CardPicked(std::uint32_t id) const { cardPicked_.Publish(id); }
    void ShowCardsPopup(Ui::CardPopupType type) const { showCardsPopup_.Publish(type); }
    void ManaLimitReached() const { manaLimitReached_.Publish(Engine::Unit::Default); }
    void RequestEnemyWave(int index) const { requestEnemyWave_.Publish(index); }
    // Goes through a listener list with Invoke, unlike the streams above, so receivers register on
    // OnArcEntered instead of subscribing to an observable.
    void ArcEntered() const { arcEntered_.Invoke(); }

private:
    // The three loot streams share one type, as do the controller streams, so crossing two of them
    // in an accessor or publishing method would still compile. Keep each pair on its own member.
    EventStream<const Data::ILoot*> lootPickedUp_;
    EventStream<const Data::ILoot*> lootCollected_;
    EventStream<const Data::ILoot*> lootDropped_;
    EventStream<Level::LevelController*> levelStarted_;
    EventStream<std::shared_ptr<Level::LevelCompleteData>> levelFinished_;
    EventStream<Engine::Vector3> levelAutoFinish_;
    EventStream<Level::LevelController*> roomChanged_;
    EventStream<Level::LevelController*> roomFinished_;
    EventStream<Engine::Transform*> hitObstacle_;
    EventStream<Engine::Unit> lastGatesEntered_;
    EventStream<Engine::Unit> projectileGroundHit_;
    EventStream<std::uint32_t> cardPicked_;
    EventStream<Ui::CardPopupType> showCardsPopup_;
    EventStream<Engine::Unit> manaLimitReached_;
    EventStream<int> requestEnemyWave_;
    // Its accessor is not const because it hands out the list for changes, while the streams can
    // be read through a const family.
    ListenerList<> arcEntered_;
};

} // namespace Brimrock::Services::Events
