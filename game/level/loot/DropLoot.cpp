/*
 * Turns an enemy's death or completed overkill into a ContainerLoot in the level. Initialize picks
 * the event by the loot's drop rule and prepares a switched-off spare container; when the event
 * names this enemy, DropContainerLoot places the spare, switches it on and initializes it with the
 * loot. The spare belongs to this component until a drop takes it, and OnDestroy removes one that
 * was never used. The registration at the end attaches all this during enemy assembly.
 */
#include "game/level/loot/DropLoot.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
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
    // The callbacks hold a handle and not `this`, so an event that arrives after the component is
    // gone finds null and drops nothing. They also share ownership of the loot, which therefore
    // lives as long as the subscription.
    Engine::Handle<DropLoot> self(this);
    switch (loot->GetLootDropType()) {
    case Data::LootDropType::DropOnDeath:
        uaService_ = internal::TryUaService();
        MakeSpareContainer(characterManager);
        Engine::AddTo(characterEvents.SubscribeCharacterDiedOf(characterManager, [self, characterManager, loot](Character::ICharacterManager* died) {
            if (DropLoot* drop = self.Get(); drop && died == characterManager) drop->DropContainerLoot(died, *loot);
        }),
                      GetGameObject());
        break;
    case Data::LootDropType::DropOnOverkilled:
        uaService_ = internal::TryUaService();
        MakeSpareContainer(characterManager);
        Engine::AddTo(characterEvents.CharacterOverkilled()->Subscribe(
                          [self, characterManager, loot](const std::shared_ptr<OverkilledEventData>& data) {
                              DropLoot* drop = self.Get();
                              // The event is raised for overkills of other characters too, so the
                              // data must name this enemy as well as report success.
                              if (drop && data && data->CharacterManager() == characterManager && data->IsSuccess())
                                  drop->DropContainerLoot(characterManager, *loot);
                          }),
                      GetGameObject());
        break;
    default:
        break;
    }
}

namespace {

constexpr std::string_view ContainerPrefix(DropLoot::ContainerNamePrefix);

std::string ContainerName(const Engine::GameObject* root)
{
    std::string name;
    // Reserving the full length first keeps the two appends from growing the string step by step.
    name.reserve(ContainerPrefix.size() + root->Name().size());
    name.append(ContainerPrefix).append(root->Name());
    return name;
}

// Compares without building a string. For a root named "Orc" the length must be 13 + 3 = 16, so
// prefix and root name cover the whole text; without the length test "ContainerLootBigOrc" would
// also match.
bool IsContainerName(const std::string& name, const Engine::GameObject* root)
{
    return name.size() == ContainerPrefix.size() + root->Name().size() && name.starts_with(ContainerPrefix) &&
           name.ends_with(root->Name());
}

// Falls back to the component's own object when there is no character or it has no root.
Engine::GameObject* RootOf(Character::ICharacterManager* character, Engine::GameObject* fallback)
{
    Engine::GameObject* root = character ? character->Root() : nullptr;
    return root ? root : fallback;
}

} // namespace

void DropLoot::MakeSpareContainer(Character::ICharacterManager* character)
{
    // A death in the middle of a fight makes no object: the container waits, switched off
    // at the scene's root, from the enemy's assembly on.
    Engine::GameObject* object = Engine::GameObject::Create(ContainerName(RootOf(character, GetGameObject())));
    // Switched off before the component goes on, so the container does not start working ahead of
    // the drop.
    object->SetActive(false);
    object->AddComponent<ContainerLoot>();
    spare_ = object;
}

void DropLoot::OnDestroy()
{
    // The handle is empty once a drop has taken the spare, so a container lying in the level
    // outlives its enemy.
    if (Engine::GameObject* spare = spare_.Get()) Engine::Destroy(spare);
    spare_.Reset();
}

ContainerLoot* DropLoot::DropContainerLoot(Character::ICharacterManager* character, const Data::ILoot& loot)
{
    // Leaves before the spare is touched; it stays with this component and goes in OnDestroy.
    if (uaService_ && uaService_->Gameplay().IsManaDisabled()) return nullptr;

    Engine::GameObject* root = RootOf(character, GetGameObject());
    LevelController* level = Services::ServicesHub::Instance().LevelService()->ActiveLevelController();
    Engine::GameObject* object = spare_.Get();
    ContainerLoot* container = object ? object->GetComponent<ContainerLoot>() : nullptr;
    // Gives up ownership here: from now on the container removes itself when collected. A further
    // drop finds no spare and builds a new object below.
    spare_.Reset();
    // The name is built anew only when there is no usable spare or the root was renamed since the
    // spare was made.
    if (!container) object = Engine::GameObject::Create(ContainerName(root));
    else if (!IsContainerName(object->Name(), root)) object->SetName(ContainerName(root));
    Engine::Transform* t = object->GetTransform();
    // Without a live level the object stays at the scene's root.
    if (level) t->SetParent(level->GetTransform());
    // Position and rotation are set after the parent, so the level's own transform cannot shift
    // the container off the body.
    t->SetPosition(root->GetTransform()->Position());
    t->SetRotation(root->GetTransform()->Rotation());

    // A spare is switched on only once it stands in place; a new object is already active and
    // still needs its component.
    if (container)
        object->SetActive(true);
    else
        container = object->AddComponent<ContainerLoot>();
    // Must precede Initialize, which raises the drop event and may schedule crystals that start
    // from this character's root.
    container->SetCharacterManager(character);
    container->Initialize(loot);
    return container;
}

namespace {

// The asset services' loot part: every enemy drops its record's loot.
const bool dropLootPartRegistered = [] {
    // Registration runs during static initialization, but the inner function runs for each enemy
    // assembled, so the hub is asked for its events service only then.
    CharacterAssembly::Register(EnemyPart::DropLoot, [](EnemyAssembly& assembly) -> Engine::Component* {
        if (!assembly.root) return nullptr;
        auto* drop = assembly.root->AddComponent<DropLoot>();
        std::shared_ptr<Services::Events::IEventsService> events =
            Services::ServicesHub::Instance().EventsService();
        // With no record, manager or events service Initialize returns early: the component is
        // still added and returned, but it never drops on its own.
        drop->Initialize(assembly.manager, assembly.record, events);
        return drop;
    });
    return true;
}();

} // namespace

} // namespace Brimrock::Level

BRIM_COMPONENT(Brimrock::Level::DropLoot, "Brimrock.Level")
