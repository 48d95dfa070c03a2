#include "game/level/loot/DropLoot.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/CharacterAssembly.h"
#include "game/level/internal/HubAccess.h"
#include "game/level/loot/ContainerLoot.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Level {

void DropLoot::Initialize(Character::ICharacterManager* characterManager, std::shared_ptr<const Data::ILoot> loot,
                          std::shared_ptr<Services::Events::IEventsService> eventsService)
{
    if (!loot || !eventsService || !characterManager) return;
    auto& characterEvents = eventsService->CharacterEvents();
    Engine::Handle<DropLoot> self(this);
    switch (loot->GetLootDropType()) {
    case Data::LootDropType::DropOnDeath:
        uaService_ = internal::TryUaService();
        Engine::AddTo(characterEvents.SubscribeCharacterDiedOf(characterManager, [self, characterManager, loot](Character::ICharacterManager* died) {
            if (DropLoot* drop = self.Get(); drop && died == characterManager) drop->DropContainerLoot(died, *loot);
        }),
                      GetGameObject());
        break;
    case Data::LootDropType::DropOnOverkilled:
        uaService_ = internal::TryUaService();
        Engine::AddTo(characterEvents.CharacterOverkilled()->Subscribe(
                          [self, characterManager, loot](const std::shared_ptr<OverkilledEventData>& data) {
                              DropLoot* drop = self.Get();
                              if (drop && data && data->CharacterManager() == characterManager && data->IsSuccess())
                                  drop->DropContainerLoot(characterManager, *loot);
                          }),
                      GetGameObject());
        break;
    default:
        break;
    }
}

ContainerLoot* DropLoot::DropContainerLoot(Character::ICharacterManager* character, const Data::ILoot& loot)
{
    if (uaService_ && uaService_->Gameplay().IsManaDisabled()) return nullptr;

    Engine::GameObject* root = character ? character->Root() : nullptr;
    if (!root) root = GetGameObject();
    LevelController* level = Services::ServicesHub::Instance().LevelService()->ActiveLevelController();
    Engine::GameObject* object = Engine::GameObject::Create(std::string(ContainerNamePrefix) + root->Name());
    Engine::Transform* t = object->GetTransform();
    if (level) t->SetParent(level->GetTransform());
    t->SetPosition(root->GetTransform()->Position());
    t->SetRotation(root->GetTransform()->Rotation());

    auto* container = object->AddComponent<ContainerLoot>();
    container->SetCharacterManager(character);
    container->Initialize(loot);
    return container;
}

namespace {

// The asset services' loot part: every enemy drops its record's loot.
const bool dropLootPartRegistered = [] {
    CharacterAssembly::Register(EnemyPart::DropLoot, [](EnemyAssembly& assembly) -> Engine::Component* {
        if (!assembly.root) return nullptr;
        auto* drop = assembly.root->AddComponent<DropLoot>();
        std::shared_ptr<Services::Events::IEventsService> events =
            Services::ServicesHub::Instance().EventsService();
        drop->Initialize(assembly.manager, assembly.record, events);
        return drop;
    });
    return true;
}();

} // namespace

} // namespace Brimrock::Level

BRIM_COMPONENT(Brimrock::Level::DropLoot, "Brimrock.Level")
