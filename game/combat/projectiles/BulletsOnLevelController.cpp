#include "game/combat/projectiles/BulletsOnLevelController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/rx/Disposables.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/combat/projectiles/BulletPierceController.h"
#include "game/combat/records/Bullets.h"
#include "game/services/core/ITimeService.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include <type_traits>

namespace Brimrock::Combat {

namespace {

// Without a time service the time is 0, so records made then compare equal in time and keep their
// insertion order.
float GameTime()
{
    auto time = Services::ServicesHub::Instance().TimeService();
    return time ? time->GameTime() : 0.0f;
}

// Drops the entry at `it`, keeping it (emptied) in `spare`.
template <class Map>
void Keep(Map& map, typename Map::iterator it, std::vector<typename Map::node_type>& spare)
{
    spare.push_back(map.extract(it));
    spare.back().mapped().clear();
}

// The entry of `key`, made from a kept one when the map has none.
template <class Map>
typename Map::mapped_type& Take(Map& map, const typename Map::key_type& key,
                                std::vector<typename Map::node_type>& spare)
{
    if (auto it = map.find(key); it != map.end()) return it->second;
    if (spare.empty()) return map[key];
    typename Map::node_type node = std::move(spare.back());
    spare.pop_back();
    node.key() = key;
    return map.insert(std::move(node)).position->second;
}

// The list of `key`, made from a kept one when the map has none; a list made new gets room
// for `room` entries at once, so that it does not grow block by block up to its limit in
// the middle of a fight (the kept lists then keep that room).
template <class Map>
BulletsOnLevelController::BulletList& TakeList(Map& map, const typename Map::key_type& key,
                                               std::vector<typename Map::node_type>& spare, std::size_t room)
{
    const bool fresh = spare.empty() && map.find(key) == map.end();
    BulletsOnLevelController::BulletList& list = Take(map, key, spare);
    if (fresh) list.reserve(room);
    return list;
}

// Files `record` by its time: after every entry that is not later, which is where a stable
// sort of the list with the record appended puts it.
void InsertByTime(BulletsOnLevelController::BulletList& list, const BulletsOnLevelController::BulletInfo& record)
{
    const auto byTime = [](const BulletsOnLevelController::BulletInfo& a, const BulletsOnLevelController::BulletInfo& b) {
        return a.addingTime < b.addingTime;
    };
    if (std::is_sorted(list.begin(), list.end(), byTime)) {
        list.insert(std::upper_bound(list.begin(), list.end(), record, byTime), record);
        return;
    }
    list.push_back(record);
    std::stable_sort(list.begin(), list.end(), byTime);
}

} // namespace

BulletsOnLevelController::BulletsOnLevelController()
    : BulletsOnLevelController(Services::ServicesHub::Instance().EventsService())
{
}

BulletsOnLevelController::BulletsOnLevelController(std::shared_ptr<Services::Events::IEventsService> events)
    : events_(std::move(events))
{
    if (auto data = Data::DataHub::Instance().Bullets()) {
        maxBulletsOnLevel = data->maxPersistentBulletsOnLevel;
        for (TargetType type : data->maxPersistentBulletsByTarget.Keys())
            maxBulletsOnLevelByTarget[type] = data->maxPersistentBulletsByTarget.At(type);
    }
    // A list holds at most its limit; the room made for it at once is bounded, whatever
    // the table says.
    constexpr int MostRoom = 64;
    levelListRoom_ = static_cast<std::size_t>(std::clamp(maxBulletsOnLevel, 0, MostRoom));
    int targetLimit = 0;
    for (const auto& [type, limit] : maxBulletsOnLevelByTarget) targetLimit = std::max(targetLimit, limit);
    targetListRoom_ = static_cast<std::size_t>(std::clamp(targetLimit, 0, MostRoom));
    MakeSpares();
    if (!events_) return;
    events_->BulletsEvents().OnBulletPierced().Add(
        Services::Events::ListenerId::Of(this),
        [this](Engine::Object* target, TargetType type, BulletPierceController* controller) {
            OnBulletPierced(target, type, controller);
        });
    listening_ = true;
    auto& characters = events_->CharacterEvents();
    disposables.push_back(characters.OnCharacterReadyForDestruction()->Subscribe(
        [this](Character::ICharacterManager* character) { ClearCharacterInfo(character); }));
    disposables.push_back(events_->LevelEvents().RoomChanged()->Subscribe([this](Level::LevelController*) { ClearAll(); }));
}

namespace {

// `count` empty entries of the map kind in `spare`, each list with room for `room` entries.
template <class Map>
void AddSpares(std::vector<typename Map::node_type>& spare, std::size_t count, std::size_t room)
{
    Map scratch;
    spare.reserve(spare.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        typename Map::node_type node = scratch.extract(scratch.try_emplace(typename Map::key_type{}).first);
        if constexpr (std::is_same_v<typename Map::mapped_type, BulletsOnLevelController::BulletList>)
            node.mapped().reserve(room);
        spare.push_back(std::move(node));
    }
}

} // namespace

void BulletsOnLevelController::MakeSpares()
{
    // The level never holds more stuck projectiles than its limit, so never more targets
    // with one at once: the entries for that many, and for each target type, are made with
    // the table, and a fight only moves them between the tables and the spares.
    const std::size_t types = targetPriority.size();
    AddSpares<LevelLists>(spareLevelLists_, types, levelListRoom_);
    AddSpares<TypeTables>(spareTypeTables_, types, 0);
    AddSpares<TargetLists>(spareTargetLists_, levelListRoom_, targetListRoom_);
}

BulletsOnLevelController::~BulletsOnLevelController() { Deinitialize(); }

// Can run more than once: the flag and the emptied list turn a second call, such as the one from
// the destructor, into a no-op. It ends the subscriptions but leaves the tables as they are.
void BulletsOnLevelController::Deinitialize()
{
    if (listening_ && events_) events_->BulletsEvents().OnBulletPierced().Remove(Services::Events::ListenerId::Of(this));
    listening_ = false;
    for (auto& disposable : disposables) disposable->Dispose();
    disposables.clear();
}

// Falls back to the target itself when a character's skin root can't be reached.
// ClearCharacterInfo looks up by skin root, so an entry filed under such a fallback key is not
// found there and stays until a limit or ClearAll removes it.
const Engine::Object* BulletsOnLevelController::TargetKey(Engine::Object* target, TargetType type)
{
    if (type != TargetType::Character) return target;
    auto* transform = dynamic_cast<Engine::Transform*>(target);
    auto* character = transform ? transform->GetGameObject()->GetComponentInParent<Character::ICharacterManager>(true)
                                : nullptr;
    Character::ISkinHandler* skin = character ? character->SkinHandler() : nullptr;
    Engine::Transform* skinRoot = skin ? skin->SkinRoot() : nullptr;
    return skinRoot ? skinRoot : target;
}

void BulletsOnLevelController::OnBulletPierced(Engine::Object* target, TargetType type,
                                               BulletPierceController* controller)
{
    if (!controller) return;
    const Engine::Object* key = TargetKey(target, type);
    // Room is made before adding, so the new projectile is never the one chosen for removal.
    CheckBulletsCount(key, type);
    AddBullet(key, type, controller);
}

void BulletsOnLevelController::Release(const BulletInfo& info)
{
    // The lock fails once the controller has been destroyed, and then there is nothing to release.
    if (auto controller = info.controller.lock()) controller->ReleaseBullet(info.stamp);
}

void BulletsOnLevelController::RemoveFromTargets(TargetType type, const BulletInfo& info)
{
    auto byType = bulletsByTarget.find(type);
    if (byType == bulletsByTarget.end()) return;
    for (auto it = byType->second.begin(); it != byType->second.end(); ++it) {
        BulletList& list = it->second;
        auto found = std::find(list.begin(), list.end(), info);
        if (found == list.end()) continue;
        list.erase(found);
        if (list.empty()) Keep(byType->second, it, spareTargetLists_);
        if (byType->second.empty()) Keep(bulletsByTarget, byType, spareTypeTables_);
        return;
    }
}

void BulletsOnLevelController::CheckBulletsCount(const Engine::Object* target, TargetType type)
{
    auto limit = maxBulletsOnLevelByTarget.find(type);
    if (limit == maxBulletsOnLevelByTarget.end()) {
        if (!missingLimitLogged_)
            Corvel::CustomDebug::LogError("[BulletsOnLevelController] the projectile table has no per-target limit for "
                                          "target type " + std::to_string(static_cast<int>(type)) +
                                          "; only the overall limit applies");
        missingLimitLogged_ = true;
    } else if (auto byType = bulletsByTarget.find(type); byType != bulletsByTarget.end()) {
        auto byTarget = byType->second.find(target);
        if (byTarget != byType->second.end() && static_cast<int>(byTarget->second.size()) >= limit->second) {
            const BulletInfo oldest = byTarget->second.front();
            byTarget->second.erase(byTarget->second.begin());
            if (byTarget->second.empty()) Keep(byType->second, byTarget, spareTargetLists_);
            if (byType->second.empty()) Keep(bulletsByTarget, byType, spareTypeTables_);
            if (auto level = bulletsOnLevel.find(type); level != bulletsOnLevel.end()) {
                auto found = std::find(level->second.begin(), level->second.end(), oldest);
                if (found != level->second.end()) level->second.erase(found);
                if (level->second.empty()) Keep(bulletsOnLevel, level, spareLevelLists_);
            }
            Release(oldest);
            return;
        }
    }

    if (Count() < maxBulletsOnLevel || bulletsOnLevel.empty()) return;
    auto key = bulletsOnLevel.end();
    for (TargetType priority : targetPriority)
        if ((key = bulletsOnLevel.find(priority)) != bulletsOnLevel.end()) break;
    if (key == bulletsOnLevel.end()) key = bulletsOnLevel.begin();
    const TargetType keyType = key->first;
    const BulletInfo oldest = key->second.front();
    key->second.erase(key->second.begin());
    if (key->second.empty()) Keep(bulletsOnLevel, key, spareLevelLists_);
    RemoveFromTargets(keyType, oldest);
    Release(oldest);
}

void BulletsOnLevelController::AddBullet(const Engine::Object* target, TargetType type,
                                         BulletPierceController* controller)
{
    BulletInfo record;
    record.controller = controller->weak_from_this();
    record.key = controller;
    record.stamp = controller->Stamp();
    record.addingTime = GameTime();
    // Projectiles that stuck at the same time stay in the order they stuck.
    InsertByTime(TakeList(bulletsOnLevel, type, spareLevelLists_, levelListRoom_), record);
    InsertByTime(TakeList(Take(bulletsByTarget, type, spareTypeTables_), target, spareTargetLists_, targetListRoom_),
                 record);
}

void BulletsOnLevelController::ClearCharacterInfo(Character::ICharacterManager* character)
{
    if (!character) return;
    auto byType = bulletsByTarget.find(TargetType::Character);
    if (byType == bulletsByTarget.end()) return;
    Character::ISkinHandler* skin = character->SkinHandler();
    const Engine::Object* key = skin ? skin->SkinRoot() : nullptr;
    auto byTarget = byType->second.find(key);
    if (!key || byTarget == byType->second.end()) return;
    // Taken out of the table whole, so that the releases walk a list nothing else changes;
    // kept afterwards for the next target.
    TargetLists::node_type entry = byType->second.extract(byTarget);
    if (byType->second.empty()) Keep(bulletsByTarget, byType, spareTypeTables_);
    const BulletList& released = entry.mapped();
    for (const BulletInfo& info : released) Release(info);
    if (auto level = bulletsOnLevel.find(TargetType::Character); level != bulletsOnLevel.end()) {
        for (const BulletInfo& info : released) {
            auto found = std::find(level->second.begin(), level->second.end(), info);
            if (found != level->second.end()) level->second.erase(found);
        }
        if (level->second.empty()) Keep(bulletsOnLevel, level, spareLevelLists_);
    }
    entry.mapped().clear();
    spareTargetLists_.push_back(std::move(entry));
}

void BulletsOnLevelController::ClearAll()
{
    // Taken out first: a release may stick nothing new, but it must not see half a table.
    auto lists = std::move(bulletsOnLevel);
    // A moved-from map is valid but its content is unspecified, so it is cleared explicitly.
    bulletsOnLevel.clear();
    bulletsByTarget.clear();
    for (const auto& [type, list] : lists)
        for (const BulletInfo& info : list) Release(info);
}

int BulletsOnLevelController::Count() const
{
    int total = 0;
    for (const auto& [type, list] : bulletsOnLevel) total += static_cast<int>(list.size());
    return total;
}

int BulletsOnLevelController::CountOf(TargetType type) const
{
    auto it = bulletsOnLevel.find(type);
    return it == bulletsOnLevel.end() ? 0 : static_cast<int>(it->second.size());
}

int BulletsOnLevelController::CountAt(TargetType type, const Engine::Object* target) const
{
    // Uses find rather than operator[], so asking about an unknown type or target gives 0 and
    // creates no empty list.
    auto byType = bulletsByTarget.find(type);
    if (byType == bulletsByTarget.end()) return 0;
    auto it = byType->second.find(target);
    return it == byType->second.end() ? 0 : static_cast<int>(it->second.size());
}

} // namespace Brimrock::Combat

BRIM_TYPE(Brimrock::Combat::BulletsOnLevelController, "Brimrock.Combat", .Ctor<>())
