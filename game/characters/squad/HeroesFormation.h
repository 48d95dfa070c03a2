// The squad's formation: one slot per living hero, an offset from the squad's centre.
// Heroes are grouped in radial layers (the hero record's radialLayerInParty). A layout
// places the layers from the innermost outwards, each on a ring around the centre with its
// heroes in ascending order of their preferred angle from the front (formation +x), and
// relaxes all circles with the gravity packer after each layer; the relaxed positions are
// the slots. After a layout of two or more heroes the formation faces world +z; a lone
// hero's slot is the centre itself.
//
// While the finger is down the formation turns its front toward the joystick's direction,
// groupRotationSpeed of the way each frame, the short way round. With
// rotateOnChangeDirectionOnly it turns only inside a window that a jump of the direction by
// more than thresholdAngle opens for timeAfterChange seconds of real time.
//
// Angles are radians here (records give degrees). A hero that is not in the formation has
// no slot: its position is zero and removing it does nothing. The heroes group service owns
// the one formation for its whole life; the formation listens to the input events and the
// per-frame stream until it is destroyed.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"
#include "engine/tween/Tween.h"
#include "game/characters/squad/CirclesGravityPacker.h"

#include <map>
#include <memory>
#include <vector>

namespace Brimrock::Character {
class ICharacterManager;
}
namespace Brimrock::Data {
class HeroesGroupData;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::HeroesGroup {

class HeroesFormation {
public:
    // -pi/2 as a float: the front along world +z.
    static constexpr float FacingForward = -1.5707964f;
    // pi/180 as a float.
    static constexpr float DegreesToRadians = 0.017453292f;

    struct HeroPosition {
        Engine::Vector3 LocalPosition; // in formation space, y = 0
        Engine::Vector3 Position;      // LocalPosition turned by the formation's angle
        float PositionRadius = 0.0f;   // world units
        float PreferredAngle = 0.0f;   // radians
        int RadialLayer = 0;
        Character::ICharacterManager* Hero = nullptr;
    };

    HeroesFormation(std::shared_ptr<Data::HeroesGroupData> data,
                    std::shared_ptr<Services::Events::IEventsService> events);
    ~HeroesFormation();
    HeroesFormation(const HeroesFormation&) = delete;
    HeroesFormation& operator=(const HeroesFormation&) = delete;

    // `preferredAngle` in degrees. A hero already in the formation is an ArgumentException.
    void AddHero(Character::ICharacterManager* hero, float positionRadius, float preferredAngle, int radialLayer,
                 bool updateFormation);
    // Takes the hero's slot away and lays out the rest.
    void RemoveHero(Character::ICharacterManager* hero);
    void UpdateFormation();
    // The hero's rotated slot offset; zero for a hero without a slot.
    Engine::Vector3 GetHeroPosition(Character::ICharacterManager* hero) const;
    bool Contains(Character::ICharacterManager* hero) const { return Find(hero) != nullptr; }
    const HeroPosition* Find(Character::ICharacterManager* hero) const;
    void ClearAll();
    // The rotation step; the per-frame stream passes false, a layout true.
    void OnUpdate(bool setRotation);
    void RotateSlots();

    // The packer's pack radius.
    float Radius() const { return packer_.PackRadius(); }
    float MaxSlotDistance() const { return maxSlotDistance_; }
    float MaxSlotRadius() const { return maxSlotRadius_; }
    float Angle() const { return angle_; }
    float TargetAngle() const { return targetAngle_; }
    bool CanRotate() const { return canRotate_; }
    std::size_t Count() const { return positions_.size(); }
    const CirclesGravityPacker& Packer() const { return packer_; }
    CirclesGravityPacker& Packer() { return packer_; }

private:
    void ArrangeInCircle(const std::vector<HeroPosition*>& positions, float ringRadius);
    static HeroPosition* GetPreferredPositionByAngle(float angle, const std::vector<HeroPosition*>& positions);
    static float GetMaxRadius(const std::vector<HeroPosition*>& positions);

    std::shared_ptr<Data::HeroesGroupData> data_;
    std::weak_ptr<Services::Events::IEventsService> events_;
    // In the order the heroes were added.
    std::vector<std::unique_ptr<HeroPosition>> positions_;
    // Ascending by layer; a layer's list stays (empty) until ClearAll.
    std::map<int, std::vector<HeroPosition*>> heroesLayers_;
    CirclesGravityPacker packer_;
    float maxSlotRadius_ = 0.0f;
    float maxSlotDistance_ = 0.0f;
    float angle_ = 0.0f;
    float targetAngle_ = 0.0f;
    bool isPointerDown_ = false;
    bool canRotate_ = false;
    Engine::TweenPtr rotateTween_;
    float previousTargetAngle_ = 0.0f;
    Engine::DisposablePtr everyUpdate_;
};

} // namespace Brimrock::HeroesGroup
