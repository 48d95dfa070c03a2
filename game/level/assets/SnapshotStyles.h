// How the level's objects show in a snapshot (engine/render/SnapshotStyle.h): the room's
// blocks by kind, heroes and enemies as discs by side, the boss and summoned minions
// marked. Projectiles, loot and area effects carry their styles in their templates.
// Styles only change pictures: nothing here touches play.
#pragma once

#include "game/services/data/RoomRecords.h"

namespace Engine {
class GameObject;
}
namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Level::SnapshotStyles {

// The kinds a room is drawn with.
enum class BlockKind { Floor = 0, Wall = 1, Obstacle = 2, Exit = 3 };

// A block template's kind: an exit arc is the exit, walkable blocks are floor, high
// obstacles walls, everything else that stands in the way an obstacle.
BlockKind KindOf(const Engine::GameObject& blockTemplate, const Data::BlocksInfoData::BlockInfo& info);

// Gives a block template its style (once: copies carry it). A template without a box
// collider (a marker such as the entrance) gets none.
void StyleBlockTemplate(Engine::GameObject& blockTemplate, const Data::BlocksInfoData::BlockInfo& info);

// A character's skin as a disc of its capsule's radius, by side, dimmed while dead.
void StyleCharacter(Engine::GameObject* skin, Character::ICharacterManager* manager, bool isBoss);

// A summoned enemy: its disc in the minions' colour.
void MarkMinion(Character::ICharacterManager* minion);

} // namespace Brimrock::Level::SnapshotStyles
