#include "app/brimrock/LevelRun.h"

#include "app/brimrock/LevelRunCardChoice.h"

#include "devtools/game/UaService.h"
#include "devtools/headless/Autopick.h"
#include "devtools/headless/Autopilot.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInput.h"
#include "engine/math/Mathf.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/rx/Observable.h"
#include "engine/ui/EventSystem.h"
#include "engine/threading/MainThread.h"
#include "engine/tween/Tweens.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/managers/HeroManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/combat/skills/SummonerAttack.h"
#include "game/combat/spells/HeroSpellsController.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/ProgressionController.h"
#include "game/level/loot/LootStorage.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/Loot.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"
#include "modules/audio/SoundManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Brimrock {

namespace {

// Null while no level is active, so callers test the result before using it.
Level::LevelController* LiveLevel() { return Services::ServicesHub::Instance().LevelService()->ActiveLevelController(); }

// The scene's references; a scene without them gets them on its "Game Root" (made when missing).
Engine::Transform* EnsureGameRoot()
{
    if (auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>(); refs && refs->gameRoot)
        return refs->gameRoot.Get();
    // Also reached when a GameSceneRefs exists but its gameRoot is empty.
    Engine::GameObject* root = Engine::GameObject::Find("Game Root");
    if (!root) root = Engine::GameObject::Create("Game Root");
    auto* refs = root->GetOrAddComponent<Flow::GameSceneRefs>();
    refs->gameRoot = root->GetTransform();
    return root->GetTransform();
}

// No value means that there is no statistics manager, which differs from a balance of 0;
// CurrencyText prints it as "-".
std::optional<int> SoftCurrency()
{
    auto statistics = Modules::General::Services::StatisticsManager();
    return statistics ? std::optional<int>(statistics->SoftCurrency()) : std::nullopt;
}

// The developer menu's kill command: every enemy still alive dies as from a lethal hit.
void UseKillSwitch()
{
    // Does nothing when the registered service is not the developer one, because the cast then
    // gives null.
    auto ua = std::dynamic_pointer_cast<Ua::UaService>(Services::ServicesHub::Instance().UaService());
    if (ua) ua->Gameplay().KillEnemies();
}

// The in-game screen the level is played under: the run's HUD widgets follow the level
// from their own start-up hooks. None (with an error naming it) when the content lacks it.
Engine::GameObject* MakeIngameScreen()
{
    const Engine::GameObject* screen = Engine::Resources::Load<Engine::GameObject>(LevelRun::IngameScreenPath);
    if (!screen) {
        Corvel::CustomDebug::LogError(std::string("[LevelRun] No in-game screen at '") + LevelRun::IngameScreenPath + "'");
        return nullptr;
    }
    return Engine::Instantiate(screen);
}

std::string CurrencyText(const std::optional<int>& value) { return value ? std::to_string(*value) : std::string("-"); }

// The templates the run places for the game flow's battle scene.
constexpr const char* GameInputTemplate = "Prefabs/Ui/Ui_GameInput";
constexpr const char* CameraRigTemplate = "Prefabs/Common/CameraRig";

// Empty for a null character and for one whose info is not a HeroInfo, such as an enemy's.
std::string CharacterId(Character::ICharacterManager* character)
{
    auto info = std::dynamic_pointer_cast<Data::HeroInfo>(character ? character->CharacterInfo() : nullptr);
    return info ? info->Id() : std::string();
}

// Falls back to the zero vector, so a caller cannot tell a missing root from a character that
// stands at the origin.
Engine::Vector3 RootPosition(Character::ICharacterManager* character)
{
    Engine::GameObject* root = character ? character->Root() : nullptr;
    return root ? root->GetTransform()->Position() : Engine::Vector3::zero;
}

// FNV-1a over the bytes of what goes in, 64 bits.
class Fnv1a {
public:
    // The bytes are mixed in one after another, so the result depends on the order of the calls as
    // well as on the values.
    void Bytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 1099511628211ull;
        }
    }
    // Widens to 64 bits, so a bool or an int adds eight bytes, in the machine's own byte order.
    // Hashes are therefore comparable between machines of the same byte order.
    void Int(std::int64_t value) { Bytes(&value, sizeof value); }
    void Float(float value)
    {
        // Hashes the bit pattern and not a rounded value, so the smallest difference shows; 0.0
        // and -0.0 count as different too.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Int(bits);
    }
    void Vector(const Engine::Vector3& v)
    {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
    void Text(const std::string& text)
    {
        // The length goes in first to keep neighbouring texts apart: "ab" then "c" would otherwise
        // hash like "a" then "bc".
        Int(static_cast<std::int64_t>(text.size()));
        Bytes(text.data(), text.size());
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

} // namespace

LevelRun::LevelRun(LevelRunOptions options) : options_(options) {}

LevelRun::~LevelRun()
{
    // Released first: the kill call and the posted currency read hold weak pointers to life_ and
    // return early once it has expired.
    life_.reset();
    cardChoice_.reset();
    for (auto& subscription : subscriptions_) subscription->Dispose();
    if (spellsUsed_) spellsUsed_->Dispose();
    if (killCall_ && killCall_->IsActive()) killCall_->Kill();
    // The run's thumb leaves the screen with it, and so does its picking finger.
    if (Engine::GameObject* pilot = autopilot_.Get()) Engine::Destroy(pilot);
    if (Engine::GameObject* picker = autopick_.Get()) Engine::Destroy(picker);
    // A run that was not started leaves the scripted input alone, because others may be using it.
    if (started_) {
        Engine::ScriptedInput::Stop();
        Engine::ScriptedInput::ReleaseAll();
    }
    // Holds a value just when Start switched the cheat on, so the setting found at that time comes
    // back and a run without the option changes nothing.
    if (zeroDamageBefore_) {
        if (auto ua = std::dynamic_pointer_cast<Ua::UaService>(Services::ServicesHub::Instance().UaService()))
            ua->Cheats().SetIsZeroDamage(*zeroDamageBefore_);
    }
    if (started_) {
        auto& hub = Services::ServicesHub::Instance();
        if (auto events = hub.EventsService()) {
            // The ids are derived from `this`, as in Start, which is how Remove finds the handlers
            // added there.
            events->CharacterEvents().OnEnemiesSpawned().Remove(Services::Events::ListenerId::Of(this));
            events->CharacterEvents().OnCharacterAttack().Remove(Services::Events::ListenerId::Of(this));
            events->CharacterEvents().OnCharacterPushed().Remove(Services::Events::ListenerId::Of(this));
            events->BulletsEvents().OnBulletPierced().Remove(Services::Events::ListenerId::Of(this));
        }
        // The run is the game the enemy service serves: its enemies go with it, and the
        // squad goes as when the battle is left.
        if (enemyServiceStarted_) {
            if (auto enemies = hub.EnemyService()) enemies->Dispose();
        }
        if (auto squad = hub.HeroesGroupService()) squad->Dispose(false);
    }
}

// Returns nothing for a playable level and otherwise the message to show. With 5 locations 1 to 4
// pass, 0 is refused as the tutorial's, and -1 or 5 get "the chapter has 5 locations (0..4)". In a
// chapter without locations level 0 falls through to the "no locations" message.
std::optional<std::string> LevelRun::CheckLevel(int level)
{
    auto locations = Data::DataHub::Instance().Locations();
    const int count = locations ? static_cast<int>(locations->Locations().size()) : 0;
    const std::string asked = "--level " + std::to_string(level) + ": ";
    // The chapter's first location is the tutorial's battle: its waves come only when the
    // tutorial's steps ask for them, so a run of its own would wait for good.
    if (level == 0 && count > 0)
        return asked + "the first location is the tutorial's battle, played by the tutorial's steps: start without --level "
                       "to play it, or take a location from 1";
    if (level >= 0 && level < count) return std::nullopt;
    if (count == 0) return asked + "the chapter has no locations";
    return asked + "the chapter has " + std::to_string(count) + " locations (0.." + std::to_string(count - 1) + ")";
}

// Points into result_.rooms, so the pointer is valid until RecordBuiltRoom adds the next entry.
// Handlers ask for it afresh and test for null, as no room is recorded before the level starts.
LevelRunRoom* LevelRun::CurrentRoom() { return result_.rooms.empty() ? nullptr : &result_.rooms.back(); }

void LevelRun::Start()
{
    if (started_) return;
    started_ = true;
    auto& hub = Services::ServicesHub::Instance();
    auto& data = Data::DataHub::Instance();
    auto events = hub.EventsService();
    auto levelService = hub.LevelService();

    if (options_.zeroDamage) {
        if (auto ua = std::dynamic_pointer_cast<Ua::UaService>(hub.UaService())) {
            zeroDamageBefore_ = ua->Cheats().IsZeroDamage();
            ua->Cheats().SetIsZeroDamage(true);
        }
    }
    if (options_.healthBars) {
        if (auto ua = std::dynamic_pointer_cast<Ua::UaService>(hub.UaService())) ua->UaDebug().SetAreHealthBarsEnabled(true);
    }
    // What the game flow does on entering a battle: the chapter, then the level.
    if (auto chapter = data.Chapter()) chapter->SetCurrentChapter(0);
    levelService->SetCurrentLevel(options_.level);
    result_.level = levelService->CurrentLevel();
    if (auto locations = data.Locations(); locations && !locations->Locations().empty())
        result_.locationName = locations->CurrentLocation()->Name();
    result_.softCurrencyBefore = SoftCurrency();
    // The first room's bakes run on the workers while the run sets itself up.
    levelService->PrepareCurrentLevel();

    auto& level = events->LevelEvents();
    auto& characters = events->CharacterEvents();
    subscriptions_.push_back(level.LevelStarted()->Subscribe([this](Level::LevelController*) {
        result_.events.push_back("level-started");
        RecordBuiltRoom();
    }));
    subscriptions_.push_back(level.RoomChanged()->Subscribe([this](Level::LevelController* controller) {
        result_.events.push_back("room-changed " + std::to_string(controller->CurrentRoomIndex()));
        walkRestart_ = true;
        CloseRoom();
        RecordBuiltRoom();
        OnRoomChanged();
    }));
    subscriptions_.push_back(level.RoomFinished()->Subscribe([this](Level::LevelController* controller) {
        result_.events.push_back("room-finished " + std::to_string(controller->CurrentRoomIndex()));
        if (LevelRunRoom* room = CurrentRoom()) room->cleared = true;
    }));
    subscriptions_.push_back(level.LastGatesEntered()->Subscribe([this] { result_.events.push_back("last-gates"); }));
    subscriptions_.push_back(level.LevelFinished()->Subscribe([this](const std::shared_ptr<Level::LevelCompleteData>& done) {
        result_.events.push_back("level-finished");
        result_.index = done->Index;
        result_.isWin = done->IsWin;
        result_.completeText = done->ToString();
        OnLevelFinished();
    }));

    characters.OnEnemiesSpawned().Add(Services::Events::ListenerId::Of(this), [this](Engine::Object* sender) {
        LevelRunRoom* room = CurrentRoom();
        if (!room) return;
        ++room->enemiesSpawned;
        auto* enemy = dynamic_cast<Character::ICharacterManager*>(sender);
        result_.enemySpawns.push_back(RootPosition(enemy));
        if (Character::IStatsHandler* stats = enemy ? enemy->StatsHandler() : nullptr)
            room->enemyHealth += stats->MaxHealth();
    });
    // The run listens before any character is made, so it hears a hit before the target's
    // stats handler applies it and declares the death.
    subscriptions_.push_back(characters.CharacterDamaged()->Subscribe([this](const Services::Events::CharacterDamagedInfoPtr& info) {
        if (!info || !info->Target()) return;
        const std::int64_t frame = Engine::Time::FrameCount();
        if (heroHitFrame_ != frame) heroHitTargets_.clear();
        heroHitFrame_ = frame;
        // Per target: a hit delivered while another one is (a projectile launched by a
        // kill that meets a second enemy at once) must not hide whose hit came last.
        const void* target = dynamic_cast<const void*>(info->Target());
        heroHitTargets_.erase(target);
        auto* sender = dynamic_cast<Character::ICharacterManager*>(info->Sender());
        if (!sender || !sender->IsHero() || info->Target()->IsHero()) return;
        heroHitTargets_.insert(target);
        if (LevelRunRoom* room = CurrentRoom()) ++room->hits;
    }));
    subscriptions_.push_back(Combat::SummonerAttack::MinionSummoned()->Subscribe([this](Character::ICharacterManager*) {
        if (LevelRunRoom* room = CurrentRoom()) ++room->minionsSummoned;
    }));
    characters.OnCharacterPushed().Add(Services::Events::ListenerId::Of(this), [this](Engine::Object*) {
        if (LevelRunRoom* room = CurrentRoom()) ++room->pushes;
    });
    events->BulletsEvents().OnBulletPierced().Add(
        Services::Events::ListenerId::Of(this),
        [this](Engine::Object*, Services::Events::BulletPierceTargetType, Combat::BulletPierceController*) {
            if (LevelRunRoom* room = CurrentRoom()) ++room->stuck;
        });
    characters.OnCharacterAttack().Add(Services::Events::ListenerId::Of(this), [this](Character::ICharacterManager* attacker) {
        if (!attacker || !attacker->IsHero()) return;
        if (LevelRunRoom* room = CurrentRoom()) ++room->shots;
    });
    subscriptions_.push_back(characters.CharacterDied()->Subscribe([this](Character::ICharacterManager* died) {
        if (died && died->IsHero()) {
            if (LevelRunRoom* room = CurrentRoom()) ++room->heroesLost;
            return;
        }
        if (!died) return;
        result_.enemyDeaths.push_back(RootPosition(died));
        const void* self = dynamic_cast<const void*>(died);
        const bool byHero = heroHitFrame_ == Engine::Time::FrameCount() && heroHitTargets_.erase(self) > 0;
        if (LevelRunRoom* room = CurrentRoom()) {
            ++room->enemiesKilled;
            if (byHero) ++room->killedByHeroes;
        }
    }));
    subscriptions_.push_back(level.LootCollected()->Subscribe([this](const Data::ILoot* loot) {
        LevelRunRoom* room = CurrentRoom();
        if (!room || !loot) return;
        ++room->lootCollected;
        room->coins = Engine::Mathf::SaturateToInt(static_cast<double>(room->coins) + loot->Coins());
    }));
    subscriptions_.push_back(level.LootPickedUp()->Subscribe([this](const Data::ILoot*) {
        // A room change credits the items still flying at once, after the run has already
        // moved on to the new room, whose own items cannot be out in its first frame.
        auto& rooms = result_.rooms;
        if (rooms.empty()) return;
        const bool leftRoom = Engine::Time::FrameCount() == roomChangedFrame_ && rooms.size() >= 2;
        ++rooms[rooms.size() - (leftRoom ? 2 : 1)].crystalsPickedUp;
    }));

    EnsureGameRoot();
    PlaceSoundManager();
    GiveCards();
    PlaceInput();
    subscriptions_.push_back(Engine::Observable::EveryUpdate()->Subscribe([this](std::int64_t) { MeasureWalk(); }));
    // After the location is chosen (the room strip reads its room count), before the
    // level starts (the widgets hear its first events).
    screen_ = MakeIngameScreen();

    // The service listens before the first room starts, as when a game starts.
    if (auto enemies = hub.EnemyService()) {
        enemies->Initialize();
        enemyServiceStarted_ = true;
    }
    // Heard before the card choice hears it (it subscribes next): the run's own pick goes
    // into the offer the full bar is about to open.
    subscriptions_.push_back(level.OnManaLimitReached()->Subscribe([this] {
        if (LevelRunRoom* room = CurrentRoom()) ++room->barFilled;
        if (options_.pickCards) PickSpell();
    }));
    cardChoice_ = std::make_unique<LevelRunCardChoice>(screen_ ? screen_->GetComponent<Engine::Canvas>() : nullptr);
    if (options_.pickCards) {
        auto* picker = Engine::GameObject::Create("Autopick")->AddComponent<Headless::Autopick>();
        // The presenter says when an offer is up: no search of the scene in the other frames.
        picker->offerShown = [choice = cardChoice_.get()] { return choice->IsShown(); };
        autopick_ = picker->GetGameObject();
    }
    levelService->StartLevel();
    // Without a deck of its own the run takes the starting party; an empty one fields no
    // squad, and the first room would wait for one to the frame cap.
    if (startingPartyEmpty_)
        if (Level::LevelController* live = LiveLevel())
            live->FailForMissingContent(std::string("the hero-group record \"") + Data::DataPaths::HeroesGroup +
                                        "\" names no hero in its starting party");
    FollowSpells();
    for (Character::ICharacterManager* hero : hub.HeroesGroupService()->Heroes())
        result_.squad.push_back(CharacterId(hero));
    StartDriver();
}

// Returns the ids that the spell table does not know, in the order given. Without a table they all
// count as unknown, so an empty result means that the picks can be used.
std::vector<std::string> LevelRun::UnknownSpells(const std::vector<std::string>& picks)
{
    std::vector<std::string> unknown;
    auto spells = Data::DataHub::Instance().Spell();
    for (const std::string& id : picks)
        if (!spells || !spells->GetSpellById(id)) unknown.push_back(id);
    return unknown;
}

namespace {

// Null without a live level, and also when its ultimate controller is not a spells controller.
Combat::SpellsControllerBase* LiveSpells()
{
    Level::LevelController* level = LiveLevel();
    return level ? dynamic_cast<Combat::SpellsControllerBase*>(level->UltimateController()) : nullptr;
}

} // namespace

void LevelRun::FollowSpells()
{
    Combat::SpellsControllerBase* spells = LiveSpells();
    if (!spells) return;
    // Kept apart from subscriptions_ because OnLevelFinished ends it before the run is destroyed.
    spellsUsed_ = spells->SpellUsed()->Subscribe([this](const Data::Spell::SpellBase* spell) {
        if (LevelRunRoom* room = CurrentRoom(); room && spell) room->spellsCast.push_back(spell->Id());
    });
}

// The run's own pick, as a player would make it: the offer the full bar opens shows the
// next of the run's spells alone (the tutorial's forced set), and the autopick taps it.
void LevelRun::PickSpell()
{
    Ui::UiViewsIngameCardSelectPresenter* offer = cardChoice_ ? cardChoice_->Presenter() : nullptr;
    // Nothing is forced after the level's end, without spell cards or before the presenter exists.
    // nextPick_ stays where it is in these cases, so no pick is lost.
    if (levelFinished_ || spellCards_.empty() || !offer) return;
    std::vector<std::string> picks = options_.spellPicks;
    // Without picks of its own the run goes through the spell cards in table order. The list
    // cannot be empty after this, as spellCards_ was tested above, so the modulo below has a
    // divisor.
    if (picks.empty())
        for (const auto& card : spellCards_) picks.push_back(card.first);
    // Goes round the list: with two picks, successive offers show the first, the second and the
    // first again.
    const std::string& id = picks[nextPick_++ % picks.size()];
    std::uint32_t owned = 0;
    for (const auto& card : spellCards_)
        if (card.first == id) owned = card.second;
    // Card ids start at 1, so 0 can mean that no card carries this spell. The offer then keeps its
    // own choice, although the turn has been used.
    if (owned != 0) offer->SetForcedCards({owned});
}

// Leaves the values read last in place when there is no room or no spells controller.
void LevelRun::ReadMana()
{
    LevelRunRoom* room = CurrentRoom();
    Combat::SpellsControllerBase* spells = LiveSpells();
    if (!room || !spells) return;
    room->mana = spells->Progress();
    room->maxMana = spells->MaxProgress();
}

std::size_t LevelRun::MaxSquadCards()
{
    auto group = Data::DataHub::Instance().HeroesGroup();
    if (!group) return 100;
    // Added as long long so that two large settings cannot overflow, then held between 1 and 100:
    // limits of 8 and 4 give 12, and limits of 0 and 0 give 1. Without the group settings the
    // upper bound applies.
    const long long most = static_cast<long long>(group->maxHeroesCardsInDeck) + group->maxHeroesCardsInSpells;
    return static_cast<std::size_t>(std::clamp<long long>(most, 1, 100));
}

std::vector<std::string> LevelRun::UnknownSquadCards(const std::vector<std::string>& deck)
{
    std::vector<std::string> unknown;
    auto squads = Data::DataHub::Instance().Squads();
    for (const std::string& id : deck)
        if (!squads || !squads->GetCardById(id)) unknown.push_back(id);
    return unknown;
}

// What the card collection hands the squad when a battle starts: here one level-1 card
// per hero of the deck, numbered from 1, then one card per spell (not in the deck).
void LevelRun::GiveCards()
{
    std::vector<std::string> deck = options_.deck;
    startingPartyEmpty_ = false;
    if (deck.empty()) {
        if (auto group = Data::DataHub::Instance().HeroesGroup()) {
            for (const Data::HeroesCard& card : group->defaultPartyCards) deck.push_back(card.HeroId());
            startingPartyEmpty_ = deck.empty();
        }
    }
    std::vector<Data::CardVo> cards;
    auto ids = std::make_shared<std::vector<std::uint32_t>>();
    for (const std::string& cardId : deck) {
        Data::CardVo card;
        card.Id = static_cast<std::uint32_t>(cards.size() + 1);
        card.CardId = cardId;
        card.Level = 1;
        cards.push_back(card);
        ids->push_back(card.Id);
    }
    spellCards_.clear();
    if (auto spells = Data::DataHub::Instance().Spell()) {
        for (const Data::Spell::SpellPtr& spell : spells->SpellsList()) {
            if (!spell) continue;
            Data::CardVo card;
            card.Id = static_cast<std::uint32_t>(cards.size() + 1);
            card.CardId = spell->Id();
            card.Level = 1;
            cards.push_back(card);
            spellCards_.emplace_back(spell->Id(), card.Id);
        }
    }
    Services::ServicesHub::Instance().HeroesGroupService()->SetCardsData(cards, ids);
}

// The game's sound manager with its sound table, so that the characters' attack and hit
// sounds find their names: the start-up queue's, or one made from the template as the
// game's loading would when the queue made none.
void LevelRun::PlaceSoundManager()
{
    if (!Modules::Audio::SoundManager::PlaceFromTemplate())
        Corvel::CustomDebug::LogError("[LevelRun] The sound manager template '" +
                                      std::string(Modules::Audio::SoundManager::TemplatePath) + "' is missing");
}

// The battle scene's touch input and camera rig; the rig's camera becomes the game camera.
void LevelRun::PlaceInput()
{
    // An event system that the scene already has is kept; a second one is not added.
    if (!Engine::EventSystem::current) Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    if (auto input = Engine::Resources::Load<Engine::GameObject>(GameInputTemplate))
        Engine::Instantiate(input);
    else
        Corvel::CustomDebug::LogError("[LevelRun] The game input template '" + std::string(GameInputTemplate) + "' is missing");
    auto rigTemplate = Engine::Resources::Load<Engine::GameObject>(CameraRigTemplate);
    if (!rigTemplate) {
        Corvel::CustomDebug::LogError("[LevelRun] The camera rig template '" + std::string(CameraRigTemplate) + "' is missing");
        return;
    }
    // Listed before the rig is made, so the list holds the scene's own cameras and the loop below
    // can tell them from the new one.
    const std::vector<Engine::Camera*> before = Engine::Camera::AllCameras();
    Engine::GameObject* rig = Engine::Instantiate(rigTemplate);
    Engine::Camera* camera = rig ? rig->GetComponentInChildren<Engine::Camera>() : nullptr;
    // A rig without a camera leaves the scene's cameras on, so there is still something to see
    // through.
    if (!camera) return;
    // Switches off the whole object of another main camera, not merely its camera component, so
    // that one main camera is left.
    for (Engine::Camera* other : before)
        if (other != camera && other->GetGameObject()->CompareTag("MainCamera")) other->GetGameObject()->SetActive(false);
    if (auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>()) refs->gameCamera = camera;
}

void LevelRun::StartDriver()
{
    // The origin of the frame count in the result, so frames spent before the driver starts are
    // not included.
    startFrame_ = Engine::Time::FrameCount();
    // Played input wins over the autopilot; the two would otherwise steer the squad at once.
    if (options_.playInput) {
        Engine::ScriptedInput::Play(options_.playInput->ToScript());
        return;
    }
    if (!options_.autopilot) return;
    Engine::GameObject* object = Engine::GameObject::Create("Autopilot");
    auto* pilot = object->AddComponent<Headless::Autopilot>();
    pilot->engageDistance = options_.engageDistance;
    // The autopilot writes into recorded_ through this pointer, so the run has to outlive it; the
    // destructor destroys the pilot's object. Input that is played back is not recorded again.
    if (options_.recordInput) pilot->Record(&recorded_);
    autopilot_ = object;
}

// The squad's centre on the ground, frame by frame; a room change places it anew.
void LevelRun::MeasureWalk()
{
    const Engine::Vector3 centre = Services::ServicesHub::Instance().HeroesGroupService()->AveragePosition();
    LevelRunRoom* room = CurrentRoom();
    // Height is left out: a move from (0, 0) to (3, 4) in x and z adds 5, whatever the slope.
    // After a restart this one step is skipped, or the jump into the new room would count as
    // walking.
    if (!walkRestart_ && room) room->squadWalked += Engine::Vector2::Distance({centre.x, centre.z}, {lastCentre_.x, lastCentre_.z});
    walkRestart_ = false;
    // Updated even when the step was skipped, so the next frame measures from the new place.
    lastCentre_ = centre;
}

// Reads the squad as it stands at the call. Health is 0 for a hero without a stats handler, and
// the level is 0 for one that is not a HeroManager or has no experience.
std::vector<LevelRunCharacter> LevelRun::LivingHeroes() const
{
    std::vector<LevelRunCharacter> heroes;
    for (Character::ICharacterManager* hero : Services::ServicesHub::Instance().HeroesGroupService()->Heroes()) {
        Character::IStatsHandler* stats = hero->StatsHandler();
        auto* manager = dynamic_cast<Character::HeroManager*>(hero);
        Character::CharacterExperience* experience = manager ? manager->CharacterExperience() : nullptr;
        heroes.push_back({CharacterId(hero), stats ? stats->Health() : 0, RootPosition(hero),
                          experience ? experience->Level() : 0});
    }
    return heroes;
}

// Room 1 is recorded at the level start, every later room when it starts (it was built
// inside the exit that led to it).
void LevelRun::RecordBuiltRoom()
{
    Level::LevelController* controller = LiveLevel();
    if (!controller) return;
    const int index = controller->CurrentRoomIndex();
    // The level start and a room change can both report the same room; the entry is made once, so
    // its counts are not split over two.
    if (!result_.rooms.empty() && result_.rooms.back().index == index) return;
    LevelRunRoom room;
    room.index = index;
    const Level::RoomsManager& rooms = *controller->RoomsManager();
    room.mapPath = rooms.CurrentMapPath();
    // Filled in when the room manager had to use another map than the one requested; otherwise
    // both fields stay empty and RoomLine prints the path alone.
    if (!rooms.MapFallbackReason().empty()) {
        room.requestedMap = rooms.RequestedMapPath();
        room.mapProblem = rooms.MapFallbackReason();
    }
    room.baked = controller->RoomsManager()->LastBakeSucceeded();
    if (auto* surface = controller->GetComponent<Engine::NavMeshSurface>()) room.navPolygons = surface->PolygonCount();
    // May move the entries in memory, so pointers from CurrentRoom must not be kept across this
    // call.
    result_.rooms.push_back(room);
}

void LevelRun::CloseRoom()
{
    Level::LevelController* controller = LiveLevel();
    LevelRunRoom* room = CurrentRoom();
    if (!controller || !room || !controller->ProgressionController()) return;
    // Its counters run on over the whole level, so a room's share is the difference to the values
    // stored at its start: with maxProgress at 5 then and 8 now, 3 boxes ended in this room.
    const Level::ProgressionController& stars = *controller->ProgressionController();
    ReadMana();
    // Counted from the room's start, so closing a room twice changes nothing.
    room->boxesEnded = stars.maxProgress - boxesEndedBefore_;
    room->boxesCaptured = stars.currentProgress - boxesCapturedBefore_;
}

void LevelRun::OnRoomChanged()
{
    roomChangedFrame_ = Engine::Time::FrameCount();
    Level::LevelController* controller = LiveLevel();
    if (controller && controller->ProgressionController()) {
        // The new base for CloseRoom. It must not move before the old room is closed, or that
        // room's boxes would come out as 0.
        boxesEndedBefore_ = controller->ProgressionController()->maxProgress;
        boxesCapturedBefore_ = controller->ProgressionController()->currentProgress;
    }
    // A call still waiting belongs to the room just left.
    if (killCall_ && killCall_->IsActive()) killCall_->Kill();
    killCall_.reset();
    // A negative clearAfter leaves the fight to the squad; 0 is valid and schedules the kill
    // switch without a delay.
    if (options_.clearAfter < 0.0f || !controller) return;
    ScheduleKill(options_.clearAfter, controller->CurrentRoomIndex(), true);
}

void LevelRun::ScheduleKill(float delay, int room, bool first)
{
    Level::LevelController* level = LiveLevel();
    if (!level) return;
    // The call may come due after the level or the run is gone. The handle covers the level and
    // the weak pointer covers the run.
    const Engine::Handle<Level::LevelController> controller(level);
    const std::weak_ptr<int> alive = life_;
    killCall_ = Engine::Tweens::DelayedCall(delay, [this, alive, controller, room, first] {
                    // Tested before anything else, because the lines below use members of the run.
                    if (alive.expired()) return;
                    Level::LevelController* live = controller.Get();
                    // Ends the chain of repeated calls once the level is cleared or another room
                    // is current; OnRoomChanged starts a new chain for that one.
                    if (!live || live->IsLevelCleared() || live->CurrentRoomIndex() != room) return;
                    if (first)
                        Corvel::CustomDebug::Log("[LevelRun] Room " + std::to_string(room + 1) +
                                                 ": the developer kill switch takes over the fight");
                    UseKillSwitch();
                    // Waves still to come appear later: the switch is used again until the
                    // room is cleared by the game's own rule.
                    ScheduleKill(options_.killInterval > 0.0f ? options_.killInterval : 0.25f, room, false);
                },
                false);
    killCall_->SetLink(level->GetGameObject());
}

void LevelRun::OnLevelFinished()
{
    // The numbers are taken once; a repeated event must not overwrite them with those of a later
    // state.
    if (levelFinished_) return;
    levelFinished_ = true;
    // The last room has no room change after it, so its mana and boxes are read here.
    CloseRoom();
    if (spellsUsed_) spellsUsed_->Dispose();
    spellsUsed_.reset();
    if (auto* controller = LiveLevel()) {
        result_.stars = controller->ProgressionController()->GetProgress();
        result_.maxStars = controller->ProgressionController()->MaxStarsCount();
        if (auto* storage = controller->GetComponent<Level::LootStorage>()) result_.levelCoins = storage->Coins();
    }
    result_.currentLevelAfter = Services::ServicesHub::Instance().LevelService()->CurrentLevel();
    // Stored now, because the squad may change or be disposed before the summary is asked for.
    result_.heroes = LivingHeroes();
    // Room indices count from 0 and the result from 1: the room with index 2 is reported as room
    // 3.
    if (const LevelRunRoom* room = CurrentRoom()) result_.roomReached = room->index + 1;
    result_.frames = Engine::Time::FrameCount() - startFrame_;
    // The level's storage pays its coins out on this same event, after the run heard it:
    // the currency is read on the next frame.
    const std::weak_ptr<int> alive = life_;
    Engine::MainThread::Post([this, alive] {
        if (alive.expired()) return;
        result_.softCurrencyAfter = SoftCurrency();
        // Set last, so whoever waits for `finished` also finds the currency and the other results
        // in place.
        result_.finished = true;
    });
}

namespace {

// "[Heal, FrostNova]".
std::string IdList(const std::vector<std::string>& ids)
{
    std::string text = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) text += (i ? ", " : "") + ids[i];
    return text + "]";
}

} // namespace

std::string LevelRun::RoomLine(const LevelRunRoom& room) const
{
    std::string map = "map '" + room.mapPath + "'";
    // Two forms: with a requested map it reads "map 'B' in place of 'A', which ..." and without
    // one just the problem in brackets.
    if (!room.mapProblem.empty())
        map += room.requestedMap.empty() ? " (" + room.mapProblem + ")"
                                         : " in place of '" + room.requestedMap + "', which " + room.mapProblem;
    // The buffer takes the numbers; snprintf cuts the text at 511 characters. The map paths and
    // the spell list can be of any length, so they are joined as strings outside it.
    char line[512];
    std::snprintf(line, sizeof line,
                  ", navigation mesh %s (%d polygons), enemies %d spawned / %d killed, enemy health %lld, loot %d "
                  "collected (%d coins), %d crystals picked up, boxes %d of %d captured%s, squad walked %.1f m, "
                  "shots %d, hits %d, killed by heroes %d, heroes lost %d, pushes %d, stuck %d, minions summoned %d, "
                  "mana %g of %g, bar filled %d",
                  room.baked ? "baked" : "empty", room.navPolygons, room.enemiesSpawned, room.enemiesKilled,
                  room.enemyHealth, room.lootCollected, room.coins, room.crystalsPickedUp, room.boxesCaptured,
                  room.boxesEnded, room.cleared ? ", cleared" : "", static_cast<double>(room.squadWalked), room.shots,
                  room.hits, room.killedByHeroes, room.heroesLost, room.pushes, room.stuck, room.minionsSummoned,
                  static_cast<double>(room.mana), static_cast<double>(room.maxMana), room.barFilled);
    return "room " + std::to_string(room.index + 1) + ": " + map + line + ", spells cast " + IdList(room.spellsCast);
}

std::string LevelRun::SquadLine() const
{
    std::string line = "squad:";
    for (std::size_t i = 0; i < result_.squad.size(); ++i) line += (i ? ", " : " ") + result_.squad[i];
    if (result_.squad.empty()) line += " (none)";
    return line;
}

// Condenses the outcome into one number, so two runs can be compared at a glance. The order of the
// fields is part of the value: adding, removing or moving one changes the hash of an otherwise
// equal run. Map paths and the location's name are not included, so they do not affect it.
std::uint64_t LevelRun::EndStateHash() const
{
    const LevelRunResult& r = result_;
    Fnv1a h;
    h.Int(r.finished);
    h.Int(r.index);
    h.Int(r.isWin);
    h.Int(r.stars);
    h.Int(r.maxStars);
    h.Int(r.currentLevelAfter);
    // List sizes go in before the elements, so an element cannot be mistaken for part of the next
    // list.
    h.Int(static_cast<std::int64_t>(r.rooms.size()));
    for (const LevelRunRoom& room : r.rooms) {
        for (int count : {room.index, room.navPolygons, room.enemiesSpawned, room.enemiesKilled}) h.Int(count);
        h.Int(room.enemyHealth);
        for (int count : {room.lootCollected, room.coins, room.crystalsPickedUp, room.boxesEnded, room.boxesCaptured,
                          room.shots, room.hits, room.killedByHeroes, room.heroesLost, room.pushes, room.stuck,
                          room.minionsSummoned})
            h.Int(count);
        h.Int(room.cleared);
        h.Float(room.squadWalked);
        h.Float(room.mana);
        h.Float(room.maxMana);
        h.Int(room.barFilled);
        h.Int(static_cast<std::int64_t>(room.spellsCast.size()));
        for (const std::string& id : room.spellsCast) h.Text(id);
    }
    // Positions are hashed in the order of the events, so the same spawns or deaths in another
    // order give another hash.
    for (const auto* positions : {&r.enemySpawns, &r.enemyDeaths}) {
        h.Int(static_cast<std::int64_t>(positions->size()));
        for (const Engine::Vector3& at : *positions) h.Vector(at);
    }
    // An unfinished run has no stored heroes, so the squad is read live. Together with the running
    // frame count below this makes the hash depend on the moment of the call.
    const std::vector<LevelRunCharacter> heroes = r.finished ? r.heroes : LivingHeroes();
    h.Int(static_cast<std::int64_t>(heroes.size()));
    for (const LevelRunCharacter& hero : heroes) {
        h.Text(hero.id);
        h.Int(hero.health);
        h.Vector(hero.position);
    }
    // What the level paid, not the saved amount it started from.
    h.Int(r.roomReached);
    h.Int(r.levelCoins);
    // 100 before and 130 after give 30, whatever was saved earlier. If either amount is unknown,
    // -1 goes in.
    h.Int(r.softCurrencyAfter && r.softCurrencyBefore ? *r.softCurrencyAfter - *r.softCurrencyBefore : -1);
    h.Int(r.finished ? r.frames : Engine::Time::FrameCount() - startFrame_);
    return h.Value();
}

std::string LevelRun::HashText(std::uint64_t hash)
{
    // Sixteen hexadecimal digits and the terminator. Leading zeros are kept, so texts have equal
    // length: 255 becomes "00000000000000ff".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

namespace {

// "; hero levels Ranger 2, Knight 1" for the heroes standing at the end.
std::string HeroLevelsText(const std::vector<LevelRunCharacter>& heroes)
{
    std::string text = "; hero levels";
    for (std::size_t i = 0; i < heroes.size(); ++i)
        text += (i ? ", " : " ") + heroes[i].id + " " + std::to_string(heroes[i].level);
    if (heroes.empty()) text += " (none standing)";
    return text;
}

} // namespace

std::string LevelRun::Summary() const
{
    const LevelRunResult& r = result_;
    int baked = 0;
    int cleared = 0;
    int spawned = 0;
    int killed = 0;
    int boxes = 0;
    int captured = 0;
    int heroesLost = 0;
    // Collects the spells of the rooms in order, repeats included, so its size is the number of
    // casts.
    std::vector<std::string> cast;
    for (const auto& room : r.rooms) {
        heroesLost += room.heroesLost;
        cast.insert(cast.end(), room.spellsCast.begin(), room.spellsCast.end());
        baked += room.baked ? 1 : 0;
        cleared += room.cleared ? 1 : 0;
        spawned += room.enemiesSpawned;
        killed += room.enemiesKilled;
        boxes += room.boxesEnded;
        captured += room.boxesCaptured;
    }
    char line[768];
    // Without a finish there are no stars, coins or currency to report, so the short form gives
    // the rooms and enemies so far.
    if (!r.finished) {
        std::snprintf(line, sizeof line,
                      "level %d '%s' did not finish: %zu rooms built (%d baked), %d cleared; enemies %d spawned / %d "
                      "killed",
                      r.level, r.locationName.c_str(), r.rooms.size(), baked, cleared, spawned, killed);
        return line;
    }
    // A lost level names the room the squad fell in.
    const std::string outcome =
        r.isWin ? r.completeText : "lost in room " + std::to_string(r.roomReached) + ", " + r.completeText;
    std::snprintf(line, sizeof line,
                  "level %d '%s' finished: %s, stars %d of %d; %zu rooms built (%d baked), %d cleared; enemies %d "
                  "spawned / %d killed, heroes lost %d, boxes %d of %d captured; coins %d, soft currency %s -> %s; "
                  "current level %d",
                  r.level, r.locationName.c_str(), outcome.c_str(), r.stars, r.maxStars, r.rooms.size(), baked,
                  cleared, spawned, killed, heroesLost, captured, boxes, r.levelCoins,
                  CurrencyText(r.softCurrencyBefore).c_str(), CurrencyText(r.softCurrencyAfter).c_str(),
                  r.currentLevelAfter);
    // The spell and hero lists grow with the run, so they are appended as strings and cannot be
    // cut off by the fixed buffer.
    return line + ("; spells cast " + std::to_string(cast.size()) + " " + IdList(cast)) + HeroLevelsText(r.heroes);
}

} // namespace Brimrock
