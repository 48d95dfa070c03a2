/*
 * Gives assembled enemies a minimal manager that has health and can die. BuildManager adds the
 * component and its overkill controller; Initialize takes the health from the record and
 * subscribes to CharacterDied, whose handler marks the body dead. EnemyStandInScope registers
 * BuildManager for as long as it lives.
 */
#include "app/brimrock/EnemyStandIn.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "game/level/overkill/OverKillController.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock {

Engine::Component* EnemyStandIn::BuildManager(Level::EnemyAssembly& assembly)
{
    if (!assembly.root || !assembly.record) return nullptr;
    auto* enemy = assembly.root->AddComponent<EnemyStandIn>();
    enemy->Initialize(assembly.record, assembly.skin);
    // After the stand-in's own death handler, so the body is dead when its phase starts.
    assembly.root->AddComponent<Level::OverKillController>()->Initialize(enemy, assembly.record);
    return enemy;
}

void EnemyStandIn::Initialize(std::shared_ptr<Data::EnemyInfo> record, Engine::GameObject* skin)
{
    record_ = std::move(record);
    // A missing record, or one with 0 hp, still gives 1 health.
    stats_.health = record_ ? std::max(record_->BaseStats().hp, 1) : 1;
    stats_.dead = false;
    skin_.root = Engine::Handle<Engine::Transform>(skin ? skin->GetTransform() : nullptr);
    // Drops the subscription of an earlier Initialize, so a death is not handled twice.
    if (died_) died_->Dispose();
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events) return;
    // The handler keeps a handle in place of `this`, because the component may be gone when a
    // death is published.
    Engine::Handle<EnemyStandIn> self(this);
    died_ = events->CharacterEvents().CharacterDied()->Subscribe([self](Character::ICharacterManager* died) {
        EnemyStandIn* enemy = self.Get();
        if (enemy && died == enemy) enemy->stats_.dead = true;
    });
}

void EnemyStandIn::SetIsBlocked(bool value)
{
    if (blocked_ == value) return;
    blocked_ = value;
    // Just the change to blocked is published; unblocking passes silently.
    if (value) {
        if (auto events = Services::ServicesHub::Instance().EventsService()) events->CharacterEvents().CharacterBlocked(this);
    }
}

void EnemyStandIn::OnDestroy()
{
    if (died_) died_->Dispose();
    died_.reset();
}

// The snapshot is taken in the initializer list, before Register replaces the manager's builder.
EnemyStandInScope::EnemyStandInScope() : saved_(Level::CharacterAssembly::Snapshot())
{
    Level::CharacterAssembly::Register(Level::EnemyPart::Manager, &EnemyStandIn::BuildManager);
}

EnemyStandInScope::~EnemyStandInScope() { Level::CharacterAssembly::Restore(std::move(saved_)); }

} // namespace Brimrock

BRIM_COMPONENT(Brimrock::EnemyStandIn, "Brimrock")
