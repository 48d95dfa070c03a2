// The squad during a level, the services hub's IHeroesGroupService, built without
// arguments on its first request and kept for the process (tests rebuild the hub).
//
// It spawns the heroes from the player's cards (the whole deck at each level start, or,
// with HeroesGroupData.progressiveGroupSize, one card's heroes per picked hero card), keeps
// the living heroes in spawn order and the bodies of the heroes that died in the room,
// computes every frame the squad's centre and the stretch of the squad toward the
// joystick, hands every hero its slot target, names the leader of each attack skill,
// raises OnUpdateAttackTargets every updateTargetsInterval seconds of physics time, revives
// the squad, declares the defeat finalPopupShowDelay seconds of real time after the last
// death, and tears the squad down.
//
// Per frame: first the lead hero and the stretch, then the centre (the formation's own
// rotation step runs before both). A room change moves the centre to the room's enter
// point, places the squad on its slots and removes the bodies of the dead. A spawn also
// starts at the running level's enter point, so the entrance falls land where the room
// will place the squad.
//
// Bad cards: a card without hero record or upgrade table row is skipped with an error
// naming card and level (the others spawn); a saved level outside the table is clamped
// into 1 .. rows - 1 with a warning; a repeated owned-card id keeps its first card and
// logs the others; a developer squad spawn of an id that is no squad card logs and spawns
// nothing.
//
// Main thread only.
#pragma once

#include "framework/common/OrderedMap.h"

#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"
#include "engine/tween/Tween.h"
#include "engine/types/Object.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/squad/HeroesFormation.h"
#include "game/services/data/CardRecords.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Component;
class GameObject;
} // namespace Engine
namespace Brimrock::Data {
class HeroesGroupData;
class GameTimingsData;
} // namespace Brimrock::Data
namespace Brimrock::Level {
class IAssetServices;
class LevelController;
} // namespace Brimrock::Level
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::HeroesGroup {
class HeroSlotPoint;
}

namespace Brimrock::Character {

class ICharacterAppearHandler;

class HeroesGroupService final : public Engine::Object, public IHeroesGroupService {
public:
    HeroesGroupService();
    ~HeroesGroupService() override;
    HeroesGroupService(const HeroesGroupService&) = delete;
    HeroesGroupService& operator=(const HeroesGroupService&) = delete;

    // --- IHeroesGroupService ---
    Engine::Vector3 AveragePosition() const override { return averagePosition_; }
    float GroupRadius() const override;
    bool IsEveryoneDead() const override { return isEveryoneDead_; }
    void SetIsEveryoneDead(bool value) override { isEveryoneDead_ = value; }
    const HeroList& Heroes() const override { return heroes_; }
    const CardIds& SelectedCards() const override { return selectedCards_; }
    const CardIds& Deck() const override;
    const std::map<std::uint32_t, Data::CardVo>& Cards() const override { return cards_; }
    bool UseGroupTarget() const override { return useGroupTarget_; }
    Engine::Vector3 GetHeroTargetPosition(ICharacterManager* hero) const override;
    void SetCardsData(const std::vector<Data::CardVo>& cards, std::shared_ptr<const CardIds> deck) override;
    void Spawn() override;
    void PreloadAssets() override;
    void Restore() override;
    void Dispose(bool saveSelected) override;
    bool IsLeader(ICharacterManager* characterManager, const Skills::IAttackSkill* attackSkill) override;
    const HeroList& GetHeroesByAttackSkill(const Skills::IAttackSkill* attackSkill) override;
    void ShowHealthBar(bool isShow) override;
    const HeroList& GetLastSpawnedSquad() const override { return lastSpawnedSquad_; }
    bool IsMovingGroup() const override { return isPointerDown_; }
    void SetGrowsByPicks(bool value) override { growsByPicks_ = value; }
    Ui::CardPopupType CardPopupType() const override { return cardPopupType_; }
    void SetCardPopupType(Ui::CardPopupType type) override { cardPopupType_ = type; }

    // Stand-ins of heroes (tests, benchmarks) join and leave the squad here without a slot
    // or a card; a hero added twice is listed once. RemoveHero also takes a slot away.
    void AddHero(ICharacterManager* hero);
    void RemoveHero(ICharacterManager* hero);
    // Puts the centre at `position` and clears the stretch.
    void SetBasePosition(const Engine::Vector3& position);

    // The living heroes, less those whose record excludes them from the centre when
    // `useExcludeAveragePosition` is set and who are attacking through their behaviour
    // (heroes[0] alone when that leaves nobody); all living heroes without the flag. The
    // service's own buffer, refilled by the next call.
    const HeroList& GetActualHeroForAveragePosition(bool useExcludeAveragePosition);

    // The formation of the living heroes' slots.
    const HeroesGroup::HeroesFormation& Formation() const { return *formation_; }
    HeroesGroup::HeroesFormation& Formation() { return *formation_; }
    float GroupStretch() const { return groupStretch_; }
    const Engine::Vector3& PointerDirection() const { return pointerDirection_; }
    const HeroList& DeadHeroes() const { return deadHeroes_; }
    // The slot marker of a living hero; nullptr without one.
    HeroesGroup::HeroSlotPoint* HeroPoint(ICharacterManager* hero) const;
    Engine::GameObject* TargetPoint() const;

private:
    // An entrance still to play; one that is a component may be gone by then.
    struct Appear {
        ICharacterAppearHandler* handler = nullptr;
        Engine::Handle<Engine::Component> component;
        bool isComponent = false;
    };
    struct Slot {
        ICharacterManager* hero = nullptr;
        Engine::Handle<HeroesGroup::HeroSlotPoint> point;
    };

    void OnFrame();
    void OnFixedStep();
    void UpdateClosestToTarget();
    void UpdateAveragePosition();
    void SpawnHeroesFromCard(std::uint32_t id);
    ICharacterManager* SpawnHero(const std::string& id, int squadLevel);
    void OnCardPicked(std::uint32_t id);
    void OnHeroDied(ICharacterManager* hero);
    void OnRoomChanged(Level::LevelController* controller);
    void OnAddSquad(const std::string& squadId);
    void WarpHeroesToSlots();
    void AppearHeroes();
    void TryShowPopup();
    void DisposeHero(ICharacterManager* hero);
    void DestroyPoint(ICharacterManager* hero);
    // Heroes whose object someone else destroyed leave the squad before it is read.
    void DropVanishedHeroes();
    Engine::Transform* LevelParent() const;

    std::unique_ptr<HeroesGroup::HeroesFormation> formation_;
    HeroList heroes_;
    // Liveness of each living hero that is a component, by the hero.
    std::map<ICharacterManager*, Engine::Handle<Engine::Component>> heroHandles_;
    HeroList lastSpawnedSquad_;
    HeroList deadHeroes_;
    std::vector<Slot> heroPoints_;
    Engine::Handle<Engine::GameObject> targetPoint_;
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<Level::IAssetServices> assetServices_;
    std::shared_ptr<Data::HeroesGroupData> groupData_;
    std::shared_ptr<Data::GameTimingsData> timings_;
    float updateTargetsInterval_ = 0.1f;
    Corvel::OrderedMap<std::string, Data::SquadCard> squadsData_;
    bool useGroupTarget_ = false;
    float timeToUpdateTargets_ = 0.1f;
    Engine::Vector3 averagePosition_;
    HeroList heroesByAttackSkillCash_;
    float groupStretch_ = 0.0f;
    Engine::Vector3 pointerDirection_;
    bool isPointerDown_ = false;
    CardIds selectedCards_;
    std::vector<Appear> appearQueue_;
    Ui::CardPopupType cardPopupType_ = Ui::CardPopupType::Spells;
    bool isEveryoneDead_ = false;
    bool growsByPicks_ = false;
    bool GrowsByPicks() const;
    std::shared_ptr<const CardIds> deck_;
    std::map<std::uint32_t, Data::CardVo> cards_;
    HeroList heroExcludeAveragePosition_;
    HeroList heroWithOutExcludeAveragePosition_;
    HeroList actualHeroForAveragePositionCache_;
    Engine::TweenPtr defeatCall_;
    Engine::CompositeDisposable subscriptions_;
};

} // namespace Brimrock::Character
