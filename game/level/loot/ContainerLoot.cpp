/*
 * Holds one drop's loot between two events: Initialize copies the amounts and raises DropLoot, and
 * Update raises CollectLoot once the live level is cleared, then destroys the object. Crystals
 * branch off from Initialize: DropManaCrystalsVisual schedules the calls, and each call has
 * SpawnCrystal make one item with the target and step kept in the members. Initialize must come
 * first, since it fetches the services the other methods use; before it Update does nothing and no
 * coin or crystal is made.
 */
#include "game/level/loot/ContainerLoot.h"

#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "framework/scheduling/Scheduler.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/level/IAssetServices.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/LootAssetService.h"
#include "game/level/loot/LootItem.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Level {

void ContainerLoot::SetCharacterManager(Character::ICharacterManager* characterManager)
{
    // The root gets its own handle so that SpawnCrystal can find the body without going through
    // the manager.
    characterManager_ = characterManager;
    characterRoot_ = characterManager ? characterManager->Root() : nullptr;
}

void ContainerLoot::Initialize(Character::ICharacterManager* characterManager, const Data::ILoot& loot)
{
    // The manager goes in first because the other overload already raises DropLoot, whose
    // listeners are handed this container.
    SetCharacterManager(characterManager);
    Initialize(loot);
}

void ContainerLoot::Initialize(const Data::ILoot& loot)
{
    coins_ = loot.Coins();
    experience_ = loot.Experience();
    ultimateProgress_ = loot.UltimateProgress();
    manaVisualCount_ = loot.ManaVisualCount();
    manaDropRate_ = loot.ManaDropRate();
    auto& hub = Services::ServicesHub::Instance();
    assetServices_ = hub.AssetServices();
    levelService_ = hub.LevelService();
    events_ = hub.EventsService();
    initialized_ = true;

    const auto& heroes = hub.HeroesGroupService()->Heroes();
    if (!heroes.empty()) {
        auto ui = Data::DataHub::Instance().Ui();
        const float roll = ui && ui->IsSkillsPanelEnabled() ? Engine::Random::Range(0.0f, 1.0f) : 1.0f;
        // With the panel on, a rate of 0.3 lets a roll of 0.29 through and stops one of 0.3; a
        // rate of 0 never gives crystals.
        if (roll < ManaDropRate()) {
            Character::ICharacterManager* hero =
                heroes[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(heroes.size())))];
            DropManaCrystalsVisual(hero ? hero->Root() : nullptr);
        }
    }
    // Raised last, when the amounts can be read and the crystals are already scheduled.
    events_->LevelEvents().DropLoot(this);
}

void ContainerLoot::Update()
{
    if (!initialized_ || collected_) return;
    LevelController* level = levelService_ ? levelService_->ActiveLevelController() : nullptr;
    if (!level || !level->IsLevelCleared()) return;
    // Set before the event goes out, so that no later Update reports the same loot again.
    collected_ = true;
    events_->LevelEvents().CollectLoot(this);
    Engine::Destroy(GetGameObject());
}

void ContainerLoot::OnDisable()
{
    // Crystals not yet out are never made.
    if (auto* scheduler = Corvel::Scheduling::Scheduler::InstanceIfExist())
        scheduler->UnscheduleAllMethodForTarget(Corvel::Scheduling::SchedulerTarget(this));
}

Engine::Transform* ContainerLoot::LevelTransform() const
{
    LevelController* level = levelService_ ? levelService_->ActiveLevelController() : nullptr;
    return level ? level->GetTransform() : nullptr;
}

void ContainerLoot::DropManaCrystalsVisual(Engine::GameObject* flightTarget)
{
    auto timings = Data::DataHub::Instance().GameTimings();
    crystalsStep_ = timings ? timings->multipleCoinsDelay : 0.05f;
    // Target and step are shared by the waiting calls: calling this again before they have run
    // changes both for them too.
    crystalsTarget_ = flightTarget;
    auto* scheduler = Corvel::Scheduling::Scheduler::Instance();
    for (int i = 0; i < ManaVisualCount(); ++i) {
        // With a step of 0.05 three crystals come at 0, 0.05 and 0.1 seconds; the same figure is
        // later handed to the crystal's Drop.
        const float delay = crystalsStep_ * static_cast<float>(i);
        // The call holds no more than its own room takes (the target and the step wait
        // here); the scheduler runs it only while the container it targets is alive.
        scheduler->CallMethodWithDelay(
            Corvel::Scheduling::SchedulerTarget(this),
            [this, i] { SpawnCrystal(crystalsTarget_, crystalsStep_ * static_cast<float>(i)); }, delay, false);
    }
}

void ContainerLoot::SpawnCrystal(Engine::Handle<Engine::GameObject> flightTarget, float delay)
{
    if (!assetServices_) return;
    LootItem* crystal = assetServices_->Loot().InstantiateManaCrystal<LootItem>(LevelTransform());
    if (!crystal) return;
    Engine::GameObject* root = characterRoot_.Get();
    // The body's current position is used while its root lives, otherwise the container's own.
    const Engine::Vector3 from = root ? root->GetTransform()->Position() : GetTransform()->Position();
    Engine::Transform* t = crystal->GetTransform();
    t->SetPosition(from + Engine::Vector3::up * CrystalsDropHeight);
    t->SetRotation(GetTransform()->Rotation());
    crystal->Initialize(*this, LootItemType::Mana);
    crystal->Drop(flightTarget.Get(), delay);
}

void ContainerLoot::DropCoinsVisual(Engine::GameObject* flightTarget)
{
    if (!assetServices_) return;
    for (int i = 0; i < DropCoinsVisualCount; ++i) {
        LootItem* coin = assetServices_->Loot().InstantiateCoin<LootItem>(LevelTransform());
        // One coin that cannot be made ends the whole batch.
        if (!coin) return;
        coin->GetTransform()->SetPosition(GetTransform()->Position());
        coin->Initialize(*this, LootItemType::Coin);
        // All coins exist at once and only their delays differ: 0, 0.025 and so on up to 0.125
        // seconds.
        coin->Drop(flightTarget, static_cast<float>(i) * DropCoinsDelayStep);
    }
}

} // namespace Brimrock::Level

BRIM_COMPONENT(Brimrock::Level::ContainerLoot, "Brimrock.Level")
