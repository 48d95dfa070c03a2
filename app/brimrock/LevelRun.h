// The main job's level path: one location played headless from its first room to its
// result. Standing in for the game flow, the run selects the chapter and the current level,
// gives the scene its game root, hands the squad one level-1 card per hero of the deck
// (the squad data's default party unless given), places the game's touch input (input
// manager and joystick) and the camera rig, starts the enemy service and then the level
// through the level service, which spawns the squad. Enemies are the game's own: each is
// assembled as an enemy manager, makes its entrance and dies through its stats handler.
// The heroes fall in and follow the joystick, which the autopilot
// (devtools/headless/Autopilot.h) works through scripted touches, or a recorded touch
// script played in its place.
//
// The game's own rules run the rooms: the waves spawn, the heroes aim and shoot, and a room
// is cleared when every wave has been spawned and every enemy killed. As a developer
// option the run can kill for them: from `clearAfter` seconds (scaled time) after a room
// started, it uses the developer menu's kill switch every `killInterval` seconds until the
// room is cleared. Killed enemies
// drop their loot, the crystals fly to the squad, the coins go to the level's count and,
// when the level finishes, to the player's soft currency. The squad captures the room's
// loot boxes, then walks through the exit arc; the next room is built and baked, and after
// the last room the level finishes with its result and stars.
//
// The end-state hash (FNV-1a, 64 bits) covers the result, the rooms' counts, every enemy's
// spawn and death position, the heroes' ids, health and positions, the coins and the
// frames the level took: the same seed and the same touches give the same hash.
#pragma once

#include "devtools/headless/InputRecording.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"
#include "engine/tween/Tween.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Brimrock {

class LevelRunCardChoice;

struct LevelRunOptions {
    int level = 0;             // index into the data hub's location list
    float clearAfter = -1.0f;  // seconds from a room's start to the first kill; negative: the run never kills
    float killInterval = 0.25f; // seconds between kills while the room is not cleared; > 0
    // Squad card ids, one level-1 card each, in deck order; empty: the default party.
    std::vector<std::string> deck;
    bool autopilot = true;       // the autopilot steers (unless a script is played)
    float engageDistance = 6.0f; // of the autopilot, world units
    bool recordInput = false;    // keep the touches fed (RecordedInput)
    // The developer cheat that takes the heroes' damage to 0 (a losing run), for the run only.
    bool zeroDamage = false;
    // The developer switch for health bars (every hero's and enemy's bar switched on).
    bool healthBars = false;
    // Played from the start in place of the autopilot.
    std::optional<Headless::InputRecording> playInput;
    // The run picks in the card offers itself: each spell offer shows the next of
    // `spellPicks` alone and the autopick taps it. Off, the offers are drawn as in the game
    // and left to a UI script's taps (`tap`, `autopick on`).
    bool pickCards = true;
    // The spells picked at each full mana bar, by spell id, used in turn and then again
    // from the first; empty: the spells data's list in order.
    std::vector<std::string> spellPicks;
};

struct LevelRunRoom {
    int index = 0;             // 0-based
    std::string mapPath;       // the map the room was built from
    std::string requestedMap;  // the map chosen for it, when another was built in its place
    std::string mapProblem;    // why it was replaced
    int navPolygons = 0;       // of the bake right after the room was built
    bool baked = false;
    bool cleared = false;
    int enemiesSpawned = 0;    // enemies that appeared in the room
    int enemiesKilled = 0;     // enemy deaths in the room
    long long enemyHealth = 0; // the maximum health of the room's enemies as they appeared, summed
                               // (in 64 bits: each may be as large as an int holds)
    int lootCollected = 0;     // dropped loot credited to the level (one per container)
    int coins = 0;             // of the loot credited in the room
    int crystalsPickedUp = 0;  // loot items that reached the squad
    int boxesEnded = 0;        // loot boxes that ended in the room, captured or expired
    int boxesCaptured = 0;
    float squadWalked = 0.0f;  // metres the squad's centre moved on the ground in the room
    int shots = 0;             // the heroes' attacks
    int hits = 0;              // hits of heroes on enemies
    int killedByHeroes = 0;    // enemy deaths from a hero's hit
    int heroesLost = 0;        // hero deaths in the room
    int pushes = 0;            // hit pushes of characters (slides and physical pushes)
    int stuck = 0;             // projectiles that stuck in walls or characters
    int minionsSummoned = 0;   // minions the summoners made in the room
    float mana = 0.0f;         // the bar when the room ended (or now)
    float maxMana = 0.0f;      // the room's maximum
    int barFilled = 0;         // times the bar reached its maximum in the room
    std::vector<std::string> spellsCast; // spell ids, as they were used
};

// One character as the end-state hash sees it.
struct LevelRunCharacter {
    std::string id;
    int health = 0;
    Engine::Vector3 position;
    int level = 0; // experience level; 0 for a character without experience
};

struct LevelRunResult {
    bool finished = false;
    int index = -1;            // LevelCompleteData
    bool isWin = false;
    std::string completeText;  // LevelCompleteData's text form
    int stars = 0;
    int maxStars = 0;
    int level = 0;             // the current level the run played (the asked one, clamped)
    int currentLevelAfter = 0;
    std::string locationName;
    std::vector<LevelRunRoom> rooms;
    int levelCoins = 0;        // the level's coin count when it finished
    // The player's soft currency before the level started and after it paid out; without
    // a statistics manager both stay empty.
    std::optional<int> softCurrencyBefore;
    std::optional<int> softCurrencyAfter;
    // Event order as seen by the run: "level-started", "room-changed 0", "room-finished 0",
    // "last-gates", "level-finished".
    std::vector<std::string> events;
    // The heroes' ids in spawn order, as the squad spawned.
    std::vector<std::string> squad;
    // Every enemy's position when it was announced and when it died, in event order.
    std::vector<Engine::Vector3> enemySpawns;
    std::vector<Engine::Vector3> enemyDeaths;
    // The living heroes when the level finished.
    std::vector<LevelRunCharacter> heroes;
    // The room the level ended in (1-based; 0 before the first room).
    int roomReached = 0;
    std::int64_t frames = 0;   // from the start to the finish
};

class LevelRun {
public:
    static constexpr const char* IngameScreenPath = "Prefabs/Ui/Ui_IngameScreen";

    explicit LevelRun(LevelRunOptions options);
    // Ends the enemy service's game.
    ~LevelRun();
    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    // Why `level` cannot be played ("--level 7: the chapter has 3 locations (0..2)"; level 0,
    // the tutorial's battle, is refused too), or nothing; needs the content.
    static std::optional<std::string> CheckLevel(int level);

    // Needs a running engine and a loaded scene; builds room 1 before it returns.
    void Start();
    // True from the frame after the level finished (once the level has paid out).
    bool IsFinished() const { return result_.finished; }
    const LevelRunResult& Result() const { return result_; }
    // The in-game screen made by Start; null before, or when the content lacks it.
    Engine::GameObject* Screen() const { return screen_.Get(); }
    // The battle's card choice over the screen, made by Start; null before.
    LevelRunCardChoice* CardChoice() const { return cardChoice_.get(); }

    // The current room's boxes as they stand (a run cut short by its frame cap).
    void CloseCurrentRoom() { CloseRoom(); }
    // One line per room and the one-line summary the main job prints.
    std::string RoomLine(const LevelRunRoom& room) const;
    std::string Summary() const;
    // "squad: Ranger, Knight, Mage".
    std::string SquadLine() const;
    // The end-state hash of the result (of the state now when the level did not finish).
    std::uint64_t EndStateHash() const;
    static std::string HashText(std::uint64_t hash);
    // The touches the autopilot fed so far (with recordInput).
    const Headless::InputRecording& RecordedInput() const { return recorded_; }

    // The most squad cards a battle can field: the deck, then the squad cards the spell
    // offers may add (maxHeroesCardsInDeck + maxHeroesCardsInSpells of the heroes group;
    // 100 when the content has no heroes group).
    static std::size_t MaxSquadCards();
    // Squad card ids of `deck` that the squads data does not know.
    static std::vector<std::string> UnknownSquadCards(const std::vector<std::string>& deck);
    // Spell ids of `picks` that the spells data does not know.
    static std::vector<std::string> UnknownSpells(const std::vector<std::string>& picks);

private:
    void OnRoomChanged();
    void OnLevelFinished();
    void RecordBuiltRoom();
    void GiveCards();
    void PlaceSoundManager();
    void PlaceInput();
    void StartDriver();
    void MeasureWalk();
    std::vector<LevelRunCharacter> LivingHeroes() const;
    // The boxes of the room that is ending, from the level's star score.
    void CloseRoom();
    // The next use of the kill switch in `room`, `delay` seconds from now.
    void ScheduleKill(float delay, int room, bool first);
    LevelRunRoom* CurrentRoom();
    // The card choice's stand-in: the next spell of the picks is picked, a frame later.
    void PickSpell();
    void FollowSpells();
    void ReadMana();

    LevelRunOptions options_;
    LevelRunResult result_;
    std::vector<Engine::DisposablePtr> subscriptions_;
    Engine::TweenPtr killCall_;
    Engine::Handle<Engine::GameObject> autopilot_;
    Engine::Handle<Engine::GameObject> autopick_; // with pickCards
    Engine::Handle<Engine::GameObject> screen_;
    std::unique_ptr<LevelRunCardChoice> cardChoice_;
    // The star score's counters when the current room started.
    int boxesEndedBefore_ = 0;
    int boxesCapturedBefore_ = 0;
    std::int64_t roomChangedFrame_ = -1;
    // The enemies whose last hit in the frame heroHitFrame_ came from a hero: a death in
    // that frame is a kill by the heroes.
    std::unordered_set<const void*> heroHitTargets_;
    std::int64_t heroHitFrame_ = -1;
    std::int64_t startFrame_ = 0;
    bool walkRestart_ = true;
    Engine::Vector3 lastCentre_;
    Headless::InputRecording recorded_;
    bool started_ = false;
    bool enemyServiceStarted_ = false;
    bool levelFinished_ = false;
    // The owned-card id of each spell, by spell id (the collection holds one card per spell).
    std::vector<std::pair<std::string, std::uint32_t>> spellCards_;
    // The run took the content's starting party for its deck, and it named no hero.
    bool startingPartyEmpty_ = false;
    std::size_t nextPick_ = 0;
    Engine::DisposablePtr spellsUsed_;
    // The cheat's stored value before the run set it (with zeroDamage).
    std::optional<bool> zeroDamageBefore_;
    // Tells deferred work whether the run is still there.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace Brimrock
