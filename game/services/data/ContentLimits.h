// How much of anything one content record may ask for: counts that size lists, queues
// and pools. A kit's records ask for a few dozen at most; a count beyond the limit is a
// broken record and is refused by name when it loads (Engine::Json::KeepWithin).
#pragma once

namespace Brimrock::Data {

// Enemies or objects of one wave, repeats of a wave, copies a pool makes ahead, items of a chest.
constexpr int MaxContentCount = 1000;
// Coins one enemy drops (a kit's give a few).
constexpr int MaxContentCoins = 100000;
// A location's difficulty, the factor on its enemies' health and attack and on its
// obstacles' damage (a kit's run from 1 to a few).
constexpr float MaxContentDifficulty = 1000.0f;
// Rooms of one location: the run's HUD keeps a bar per room (a kit's have a handful).
constexpr int MaxLocationRooms = 100;
// A pause, delay or animation of the game's timing in seconds: one past it would hold a
// room or a level's end for good (a kit's last a few seconds at most).
constexpr float MaxContentSeconds = 60.0f;
// The joystick's speed factor at full tilt (a kit's is 1).
constexpr float MaxJoystickSpeedFactor = 10.0f;
// A key of a shape curve that scales a height or a distance (a kit's run from 0 to 1).
constexpr float MaxCurveValue = 100.0f;

} // namespace Brimrock::Data
