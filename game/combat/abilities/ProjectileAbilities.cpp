#include "game/combat/abilities/ProjectileAbilities.h"

#include "engine/content/Serialization.h"
#include "engine/core/BufferLender.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/rx/AddTo.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/IBuff.h"
#include "game/combat/buffs/IBuffsHandler.h"
#include "game/combat/projectiles/IBulletBehaviour.h"
#include "game/combat/skills/RangeAttack.h"
#include "game/level/IAssetServices.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

#include <array>
#include <cmath>

namespace Brimrock::Combat {

using namespace Abilities;
using Services::Events::CharacterDamagedInfo;
using Services::Events::CharacterDamagedInfoPtr;

// ---------------------------------------------------------------- health before a hit

namespace {

struct HealthRecords {
    std::weak_ptr<Services::Events::IEventsService> events;
    Engine::DisposablePtr subscription;
    // The most recent hits; a few suffice, as a hit is asked about while it is delivered
    // (hits delivered from inside a delivery nest a few deep at most). Records are reused,
    // so an entry also names the delivery it was made in.
    struct Entry {
        std::weak_ptr<CharacterDamagedInfo> info;
        int health = 0;
        std::uint64_t delivery = 0;
    };
    // Used as a ring: the ninth hit overwrites the first, and older hits can no longer be looked
    // up.
    std::array<Entry, 8> entries;
    std::size_t next = 0;
};

HealthRecords& Records()
{
    static HealthRecords records;
    return records;
}

} // namespace

void HealthBeforeHit::Watch(const std::shared_ptr<Services::Events::IEventsService>& events)
{
    HealthRecords& records = Records();
    if (!events || records.events.lock() == events) return;
    if (records.subscription) records.subscription->Dispose();
    records.entries = {};
    records.events = events;
    records.subscription = events->CharacterEvents().CharacterDamaged()->Subscribe([](const CharacterDamagedInfoPtr& info) {
        Character::IStatsHandler* stats = info && info->Target() ? info->Target()->StatsHandler() : nullptr;
        if (!stats) return;
        HealthRecords& all = Records();
        all.entries[all.next] = {info, stats->Health(), Services::Events::CharacterEvents::CharacterDamagedDelivering()};
        all.next = (all.next + 1) % all.entries.size();
    });
}

std::optional<int> HealthBeforeHit::Of(const CharacterDamagedInfoPtr& info)
{
    if (!info) return std::nullopt;
    // Asked while a hit is delivered, only that delivery's entry answers: a reused record
    // whose entry for this delivery is not made yet must not answer with an earlier hit's
    // health. Asked outside a delivery, the newest entry of the record answers.
    const std::uint64_t delivering = Services::Events::CharacterEvents::CharacterDamagedDelivering();
    const HealthRecords& records = Records();
    const std::size_t size = records.entries.size();
    for (std::size_t back = 1; back <= size; ++back) {
        const auto& entry = records.entries[(records.next + size - back) % size];
        if (delivering != 0 && entry.delivery != delivering) continue;
        if (entry.info.lock() == info) return entry.health;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- markers

void BulletBulletBuff::OnEnable() { PlayVfx(vfxType_, GetTransform()); }

namespace {

// A hit from `holder` dealt by an object that carries the marker M.
template <class M>
bool IsMarkedHitOf(const CharacterDamagedInfo& info, const ICharacterManager* holder)
{
    // The sender is compared as well as the marker, since a pooled projectile can carry a marker
    // set for an earlier shooter.
    if (!holder || !Services::Events::IsSameObject(info.Sender(), holder)) return false;
    return info.DamageObject && info.DamageObject->GetComponent<M>();
}

} // namespace

// ---------------------------------------------------------------- death nova

void DeathNovaAbilityComponent::ApplyAbility()
{
    PlayVfx(applyAbilityVfxType, RootOf(state.characterManager));
    ListenToHits(state.characterManager, Guarded([](DeathNovaAbilityComponent& self, const CharacterDamagedInfoPtr& info) {
        if (!info || !IsMarkedHitOf<DeathNovaBulletBuff>(*info, self.state.characterManager)) return;
        ICharacterManager* target = info->Target();
        Character::IStatsHandler* stats = StatsOf(target);
        if (!stats) return;
        // Before the hit, for every holder: a holder that joined after the target would
        // otherwise see the health left after it.
        const int health = HealthBeforeHit::Of(info).value_or(stats->Health());
        // With a recorded health of 30, damage of 30 or more sends a nova and 29 does not. When
        // the hit has no record, the current health stands in.
        if (info->Damage() >= health) self.SpawnNova(target);
    }));
}

void DeathNovaAbilityComponent::AddBulletBuff(Engine::GameObject* bullet)
{
    if (bullet && !bullet->GetComponent<DeathNovaBulletBuff>()) bullet->AddComponent<DeathNovaBulletBuff>();
}

void DeathNovaAbilityComponent::SpawnNova(ICharacterManager* target)
{
    ICharacterManager* holder = state.characterManager;
    Engine::Transform* targetRoot = RootOf(target);
    Character::IStatsHandler* holderStats = StatsOf(holder);
    if (!targetRoot || !holderStats) return;
    const Engine::Vector3 p = targetRoot->Position();
    const int damage = Character::TruncateToInt32(damageCoefficient * static_cast<float>(holderStats->GetBaseDamage()));
    if (countBullets <= 0) return;

    // Made once: the projectile type is asked for by name for each projectile of a nova.
    static const std::string bulletId = DeathNovaBulletId;
    auto bullets = Data::DataHub::Instance().Bullets();
    if (!bullets || !bullets->infoPathsByIdes.ContainsKey(bulletId)) {
        static bool reported = false;
        if (!reported)
            Corvel::CustomDebug::LogError(std::string("[DeathNovaAbilityComponent] projectile type '") + DeathNovaBulletId +
                                          "' is not in the projectile table: no nova is sent");
        reported = true;
        return;
    }
    auto& hub = Services::ServicesHub::Instance();
    auto assets = hub.AssetServices();
    auto levels = hub.LevelService();
    if (!assets) return;
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    Engine::GameObject* holderRoot = holder ? holder->Root() : nullptr;
    const int layer = Services::LayerManager::GetProjectileTargetLayer(holderRoot ? holderRoot->Layer() : 0);
    // Lent: a nova projectile that kills at launch spawns the next nova from in here.
    static Engine::BufferLender<IBulletBehaviour::CharacterList> lists;
    auto ignored = lists.Borrow();
    ignored->push_back(target);

    for (int i = 0; i < countBullets; ++i) {
        const float angle = 360.0f / static_cast<float>(countBullets) * static_cast<float>(i) * Engine::Mathf::Deg2Rad;
        const Engine::Vector3 direction(std::cos(angle), 0.0f, std::sin(angle));
        Engine::GameObject* object = assets->Bullet().GetBullet(bulletId, level ? level->GetTransform() : nullptr);
        if (!object) continue;
        object->GetTransform()->SetPosition(Engine::Vector3(p.x, 1.0f, p.z));
        object->GetTransform()->SetRotation(Engine::Quaternion::LookRotation(direction, Engine::Vector3::up));
        IBulletBehaviour* behaviour = RangeAttack::GetBulletBehaviour(object);
        behaviour->Initialize(holder, target, layer, destroyBulletsVfxType, bulletSpeed, distanceFly, bulletRange,
                              speedCurve, false, canGoThrough, &*ignored);
        // A curve without keys: the nova flies straight.
        behaviour->SetStats(direction, Engine::AnimationCurve(), false, true, damage, false, {}, std::nullopt);
    }
}

// ---------------------------------------------------------------- projectile buffs

void BulletAbilityComponent::ApplyAbility()
{
    PlayVfx(applyAbilityVfxType, RootOf(state.characterManager));
    ListenToHits(state.characterManager, Guarded([](BulletAbilityComponent& self, const CharacterDamagedInfoPtr& info) {
        // The marker names no particular component, so if a holder has several of these abilities,
        // one marked hit sets off the handler of each.
        if (!info || !IsMarkedHitOf<BulletBulletBuff>(*info, self.state.characterManager)) return;
        IBuffsHandler* buffsHandler = info->Target() ? info->Target()->BuffsHandler() : nullptr;
        if (!buffsHandler) return;
        // The list's own shared pointers are handed over at every hit, not copies of the buffs,
        // with the holder as their source.
        for (const auto& buff : self.buffs) buffsHandler->AddBuff(self.state.characterManager, buff);
    }));
}

void BulletAbilityComponent::AddBulletBuff(Engine::GameObject* bullet)
{
    if (!bullet) return;
    auto* marker = bullet->GetComponent<BulletBulletBuff>();
    // A marker left on a pooled projectile is reused, but its effect type is overwritten so that
    // an earlier holder's does not stay. If several abilities mark the same projectile, the last
    // one's effect type remains.
    if (!marker) marker = bullet->AddComponent<BulletBulletBuff>();
    marker->SetVfxType(bulletVfxType);
}

} // namespace Brimrock::Combat

using namespace Brimrock;
BRIM_COMPONENT(Combat::DeathNovaBulletBuff, "Brimrock.Combat")
BRIM_COMPONENT(Combat::BulletBulletBuff, "Brimrock.Combat")
BRIM_RECORD(Combat::DeathNovaAbilityComponent, "Brimrock.Combat", .Base<Data::IAbilityComponent>())
BRIM_RECORD(Combat::BulletAbilityComponent, "Brimrock.Combat", .Base<Data::IAbilityComponent>())
