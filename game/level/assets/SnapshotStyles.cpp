/*
 * Decides how blocks and characters are drawn in a snapshot and writes that into a style component
 * on the object. Blocks are styled on their template, by a kind worked out from components, the
 * walkable flag and the layer; characters are styled on their skin copy once they have a manager.
 * Marking a minion only recolours a style that is already there, so it has to come after the
 * character's styling.
 */
#include "game/level/assets/SnapshotStyles.h"

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/render/SnapshotStyle.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/level/objects/ExitArc.h"
#include "game/level/objects/Obstacles.h"

#include <algorithm>
#include <cmath>

namespace Brimrock::Level::SnapshotStyles {

namespace {

using Engine::Color;

// One palette for every picture, chosen so the kinds stay apart on the dark background.
constexpr Color kFloor{0.24f, 0.31f, 0.25f, 1.0f};
constexpr Color kWall{0.58f, 0.55f, 0.50f, 1.0f};
constexpr Color kObstacle{0.50f, 0.35f, 0.20f, 1.0f};
constexpr Color kExit{0.20f, 0.62f, 0.92f, 1.0f};
constexpr Color kHero{0.30f, 0.60f, 1.00f, 1.0f};
constexpr Color kEnemy{0.92f, 0.27f, 0.22f, 1.0f};
constexpr Color kBoss{0.80f, 0.25f, 0.90f, 1.0f};
constexpr Color kMinion{1.00f, 0.58f, 0.15f, 1.0f};

struct KindStyle {
    Color color;
    const char* legend;
    Engine::SnapshotTier tier;
};

KindStyle StyleOf(BlockKind kind)
{
    switch (kind) {
    case BlockKind::Floor: return {kFloor, "floor", Engine::SnapshotTier::Ground};
    case BlockKind::Wall: return {kWall, "wall", Engine::SnapshotTier::Structure};
    case BlockKind::Obstacle: return {kObstacle, "obstacle", Engine::SnapshotTier::Structure};
    case BlockKind::Exit: return {kExit, "exit", Engine::SnapshotTier::Structure};
    }
    // Reached only by a value outside the enum, which is drawn as floor.
    return {kFloor, "floor", Engine::SnapshotTier::Ground};
}

} // namespace

BlockKind KindOf(const Engine::GameObject& blockTemplate, const Data::BlocksInfoData::BlockInfo& info)
{
    // The first match wins, so the order matters: an exit arc on a walkable block is still an
    // exit, and an attacking obstacle flagged walkable is still an obstacle.
    if (blockTemplate.GetComponent<ExitArc>()) return BlockKind::Exit;
    if (blockTemplate.GetComponent<BaseAttackObstacle>()) return BlockKind::Obstacle;
    if (info.isWalkable) return BlockKind::Floor;
    // Looked up once, on the first block that gets this far, and kept for the rest of the run.
    static const int high = Engine::LayerMask::NameToLayer("HighObstacle");
    return blockTemplate.Layer() == high ? BlockKind::Wall : BlockKind::Obstacle;
}

void StyleBlockTemplate(Engine::GameObject& blockTemplate, const Data::BlocksInfoData::BlockInfo& info)
{
    // A style already present is kept whole, whether it came with the template or from an earlier
    // call, so repeated calls change nothing.
    if (blockTemplate.GetComponent<Engine::SnapshotStyle>()) return;
    auto* box = blockTemplate.GetComponent<Engine::BoxCollider>();
    if (!box) return;
    const KindStyle kind = StyleOf(KindOf(blockTemplate, info));
    auto* style = blockTemplate.AddComponent<Engine::SnapshotStyle>();
    style->shape = Engine::SnapshotShape::Box;
    style->tier = kind.tier;
    style->color = kind.color;
    style->legend = kind.legend;
    style->box = Engine::Bounds(box->Center(), box->Size());
    style->framesView = true;
    // A block's own renderers (none in the kit) would only repeat its box.
    style->coversRenderers = true;
}

void StyleCharacter(Engine::GameObject* skin, Character::ICharacterManager* manager, bool isBoss)
{
    if (!skin || !manager) return;
    // An existing style is reused and its main fields overwritten, so styling a skin twice does
    // not stack components.
    auto* style = skin->GetComponent<Engine::SnapshotStyle>();
    if (!style) style = skin->AddComponent<Engine::SnapshotStyle>();
    const bool hero = manager->IsHero();
    style->shape = Engine::SnapshotShape::Disc;
    style->tier = Engine::SnapshotTier::Actor;
    // The hero test comes first, so isBoss has no effect on a hero.
    style->color = hero ? kHero : (isBoss ? kBoss : kEnemy);
    style->legend = hero ? "hero" : (isBoss ? "boss" : "enemy");
    style->facingTick = true;
    if (auto* capsule = skin->GetComponent<Engine::CapsuleCollider>()) {
        // Thin capsules are widened to stay visible: a radius of 0.05 is drawn as 0.15, while 0.5
        // stays 0.5. The offset drops the capsule's height to keep the disc at the skin's own
        // level. Without a capsule the style keeps the radius and offset it had.
        style->radius = std::max(capsule->Radius(), 0.15f);
        style->offset = Engine::Vector3(capsule->Center().x, 0.0f, capsule->Center().z);
    }
    // The manager is the character's identity; once it is gone there is nothing to dim.
    const Engine::Handle<Engine::Component> owner(dynamic_cast<Engine::Component*>(manager));
    // Evaluated after this function has returned, so it holds a handle instead of the raw manager
    // pointer. A lost manager or missing stats handler reads as not dead.
    style->dimmed = [owner] {
        auto* character = dynamic_cast<Character::ICharacterManager*>(owner.Get());
        const Character::IStatsHandler* stats = character ? character->StatsHandler() : nullptr;
        return stats && stats->IsDead();
    };
}

void MarkMinion(Character::ICharacterManager* minion)
{
    Engine::GameObject* root = minion ? minion->Root() : nullptr;
    if (!root) return;
    for (auto* style : root->GetComponentsInChildren<Engine::SnapshotStyle>(true)) {
        // Styles of other tiers under the same root keep their colour and legend.
        if (style->tier != Engine::SnapshotTier::Actor) continue;
        style->color = kMinion;
        style->legend = "minion";
    }
}

} // namespace Brimrock::Level::SnapshotStyles
