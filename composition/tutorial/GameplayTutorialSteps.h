// The steps of the gameplay tutorial, played inside the first battle. They stop the
// squad, show dialogs, ask the room's wave spawner for scripted waves, take over the
// room-cleared moment and one filling of the mana bar, force card offers and freeze or
// release time; each finishes when the battle reaches the moment it waits for.
//
// They drive the battle only through the game's event families and what ITutorialBattle
// hands them (the enemy service, the active level's spells controller and its object).
// The kinds expect to be played in the order of their declarations here; two leave state
// for the next one: ManaFill leaves wave 1 spawning, BossMinions leaves the time scale at
// 0 until Meteorite releases it after its first dialog.
//
// Listeners a step adds to the plain listener lists (the press on the game field, the
// room cleared, the exit arc) go with the step's disposal, so a step ended by the
// developer skips never acts on a later press, kill or arc; only BossFight's own
// disposal after its last dialog keeps its arc listener, which ends the step.
// Main thread only.
#pragma once

#include "composition/tutorial/TutorialStep.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "game/services/data/Loot.h"
#include "game/services/events/EventKinds.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace Engine {
class Canvas;
class Transform;
} // namespace Engine
namespace Brimrock::Level {
class IEnemyService;
class ILevelSpellsController;
} // namespace Brimrock::Level
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Flow {

// What the gameplay steps reach of the running battle besides the event families.
class ITutorialBattle {
public:
    virtual ~ITutorialBattle() = default;
    virtual Level::IEnemyService* EnemyService() = 0;
    // The active level controller's mana bar and spells; none between levels.
    virtual Level::ILevelSpellsController* SpellsController() = 0;
    // The active level controller's object; none between levels.
    virtual Engine::Transform* LevelTransform() = 0;

    // The game's: the services hub's enemy service and its level service's active level.
    static std::shared_ptr<ITutorialBattle> FromServicesHub();
};

// One callback on a plain listener list of the game's events, taken off again by Remove or
// with its holder. The events service is kept while the callback is on.
class TutorialListener {
public:
    TutorialListener() = default;
    TutorialListener(const TutorialListener&) = delete;
    TutorialListener& operator=(const TutorialListener&) = delete;
    ~TutorialListener() { Remove(); }

    // Nothing while a callback is on already.
    template <class... Args>
    void Add(std::shared_ptr<Services::Events::IEventsService> events, Services::Events::Listeners<Args...>& list,
             std::type_identity_t<std::function<void(Args...)>> callback)
    {
        if (IsOn() || !events) return;
        const Services::Events::ListenerId id = list.Add(std::move(callback));
        events_ = std::move(events);
        remove_ = [&list, id] { list.Remove(id); };
    }
    void Remove()
    {
        if (auto remove = std::move(remove_)) remove();
        remove_ = nullptr;
        events_.reset();
    }
    bool IsOn() const { return static_cast<bool>(remove_); }

private:
    std::shared_ptr<Services::Events::IEventsService> events_;
    std::function<void()> remove_;
};

// Registers the eleven kinds below under their internal ids ("MoveJoystick" ..
// "BossFight") in the tutorial presenter's table; the presenter made afterwards builds
// them. The second form hands the steps a battle of the caller's (tests).
void RegisterGameplayTutorialSteps();
void RegisterGameplayTutorialSteps(std::shared_ptr<ITutorialBattle> battle);
// The internal ids registered above, in play order.
inline constexpr const char* GameplayTutorialStepKinds[] = {
    "MoveJoystick",       "KillDummy",   "NextRoom",  "FirstBattle", "ManaFill", "SecondSquad",
    "SecondSquadShowOff", "BossMinions", "Meteorite", "Shaman",      "BossFight"};

// The loot of the meteorite step's mana shower: twenty containers dropped at (0, 0, -10)
// of the level, each sending one mana crystal of 0.025 ultimate progress, and no coins or
// experience.
class BabkaManaLoot final : public Data::ILoot {
public:
    static constexpr int Count = 20;
    static constexpr Engine::Vector3 Position{0.0f, 0.0f, -10.0f};

    Data::LootDropType GetLootDropType() const override { return Data::LootDropType::DropOnDeath; }
    int Coins() const override { return 0; }
    int Experience() const override { return 0; }
    float UltimateProgress() const override { return 0.025f; }
    int ManaVisualCount() const override { return 1; }
    float ManaDropRate() const override { return 1.0f; }
};

// Hides the mana bar, spawns the first squad (parameters[0]) and points at the joystick
// knob; the first press on the game field, which is lifted above the tutorial view
// meanwhile, closes the dialog.
class MoveJoystickTutorialStep final : public DialogHandTutorialStep {
public:
    // The canvas sorting order that puts the game field's input area over the tutorial view.
    static constexpr int RaisedInputSortingOrder = 101;
    static constexpr float SpawnDelay = 0.3f;
    static constexpr float DialogDelay = 0.5f;

    MoveJoystickTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                             std::shared_ptr<ICardsDataService> cardsDataService,
                             std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter);
    ~MoveJoystickTutorialStep() override;

    void Activate() override;
    void Dispose() override;
    // Also shows the mana bar it hid.
    void Skip() override;
    std::string CheckInfo() const override;

protected:
    void AllTextsShown() override;

private:
    void OnInputClick();
    // Ends the press listener and puts the input area back under the tutorial view.
    void ReleaseInput();
    Engine::Canvas* InputAreaCanvas(bool add) const;

    std::shared_ptr<ICardsDataService> cardsDataService_;
    TutorialListener pointerDown_;
    bool inputRaised_ = false;
    bool inputOverrideWas_ = false;
    bool manaBarHidden_ = false;
};

// After a pause, a dialog; then the dummy at the origin, whose death (announced as the
// tutorial's kill, not as the room cleared) completes the step; the room stays shut.
class KillDummyTutorialStep final : public DialogTutorialStep {
public:
    static constexpr float DialogDelay = 3.0f;
    static constexpr const char* TargetAnalytics = "tutorial_ingame_target";

    KillDummyTutorialStep(UiViewTutorialPresenter* tutorialPresenter, Engine::Handle<Ui::UiViewsIngameMain> inGameMainView,
                          std::shared_ptr<ITutorialBattle> battle);

    void Activate() override;
    // Also gives the enemy service its own room clearing and spawn points back.
    void Skip() override;

protected:
    void FinishStep() override;

private:
    std::shared_ptr<ITutorialBattle> battle_;
    bool clearingTaken_ = false;
};

// A dialog; then the room counts as cleared (its exits open) and the next room completes
// the step.
class NextRoomTutorialStep final : public DialogTutorialStep {
public:
    using DialogTutorialStep::DialogTutorialStep;

protected:
    void FinishStep() override;
};

// Shows the mana bar, stops the squad and, after half a second, a dialog; then wave 0,
// whose clearing completes the step.
class FirstBattleTutorialStep final : public DialogTutorialStep {
public:
    static constexpr float DialogDelay = 0.5f;
    static constexpr const char* FightAnalytics = "tutorial_first_fight";

    FirstBattleTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                            Engine::Handle<Ui::UiViewsIngameMain> inGameMainView);

    void Activate() override;

protected:
    void FinishStep() override;

private:
    Engine::Handle<Ui::UiViewsIngameMain> inGameMainView_;
};

// A dialog over the pulsing mana bar; when it closes wave 1 is asked for and the step
// completes at once (the wave plays under the next step).
class ManaFillTutorialStep final : public DialogHandTutorialStep {
public:
    static constexpr const char* ElixirAnalytics = "tutorial_ingame_elixir";

    explicit ManaFillTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                                  std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter);

protected:
    void FinishStep() override;
};

// Takes over the next filling of the mana bar: dialog 0 when it fills, then the offer
// forced to the second squad (parameters[0]) with dialog 1 over it, which only the pick
// closes.
class SecondSquadTutorialStep final : public PickACardTutorialStep {
public:
    SecondSquadTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                            std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                            std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter,
                            std::shared_ptr<ICardsDataService> cardsDataService, std::shared_ptr<ITutorialBattle> battle);

    void Activate() override;
    // Also gives the mana bar's next filling back to the battle.
    void Skip() override;

protected:
    void AllTextsShown() override;
    void OnDialogHide(bool value) override;

private:
    std::shared_ptr<ITutorialBattle> battle_;
    bool fillingTaken_ = false;
};

// Wave 2; the dialog once the room is cleared in the normal way; the next room completes
// the step, whether the dialog is still up or not.
class SecondSquadShowOffTutorialStep final : public DialogTutorialStep {
public:
    using DialogTutorialStep::DialogTutorialStep;

    void Activate() override;
    void Dispose() override;

protected:
    // The end of the dialog does not finish the step.
    void FinishStep() override {}

private:
    TutorialListener roomCleared_;
};

// Stops the squad and shows its dialogs back to back; then freezes the battle (time scale
// 0, left so for the next step) and spawns waves 0, 1 and 2 half a second apart in real
// time before completing.
class BossMinionsTutorialStep final : public DialogTutorialStep {
public:
    static constexpr float WaveDelays[3] = {0.1f, 0.6f, 1.1f};
    static constexpr float AnalyticsDelay = 1.6f;
    static constexpr float CompleteDelay = 2.6f;
    static constexpr const char* DemoAnalytics = "tutorial_ingame_boss_demo_spawn";

    using DialogTutorialStep::DialogTutorialStep;

    void Activate() override;
    // Also lets the battle's time run again when the step froze it.
    void Skip() override;

protected:
    void OnDialogHide(bool value) override;
    void FinishStep() override;

private:
    bool froze_ = false;
};

// Releases time and showers the level with mana after dialog 0; the offer it opens is
// forced to the meteor spell (parameters[0]) under dialog 1; the enemies' death (taken
// over from the room-cleared moment) brings dialog 2. The step opens the room once both
// the pick and the kill happened, and completes at the next room.
class MeteoriteTutorialStep final : public DialogHandTutorialStep {
public:
    static constexpr const char* ContainerName = "ContainerLoot";
    static constexpr const char* MeteorAnalytics = "tutorial_ingame_meteor";

    MeteoriteTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                          std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                          std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter,
                          std::shared_ptr<ICardsDataService> cardsDataService, std::shared_ptr<ITutorialBattle> battle);

    std::string CheckInfo() const override;
    // Also lets the next card offer go unforced and gives the room's clearing back.
    void Skip() override;

protected:
    void AllTextsShown() override;
    void OnDialogHide(bool value) override;
    // Runs once, on the first call.
    void FinishStep() override;

private:
    void DropManaShower();
    void OnCardPicked();

    std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter_;
    std::shared_ptr<ICardsDataService> cardsDataService_;
    std::shared_ptr<ITutorialBattle> battle_;
    bool cardsShown_ = false;
    bool allKilled_ = false;
    bool finishing_ = false;
    bool forced_ = false;
    bool clearingTaken_ = false;
};

// Stops the squad; dialog 0, then wave 0; the mana bar's filling (cheated full when wave 0
// is cleared first) brings dialog 1, then the offer forced to the shaman's squad
// (parameters[0]) under dialog 2, which only the pick closes.
class ShamanTutorialStep final : public PickACardTutorialStep {
public:
    static constexpr const char* FirstWaveAnalytics = "tutorial_ingame_drummer_first_wave";
    static constexpr const char* OfferAnalytics = "tutorial_ingame_drummer";

    ShamanTutorialStep(UiViewTutorialPresenter* tutorialPresenter,
                       std::shared_ptr<Ui::UiViewsIngameMainPresenter> ingameMainPresenter,
                       std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter,
                       std::shared_ptr<ICardsDataService> cardsDataService, std::shared_ptr<ITutorialBattle> battle);

    void Activate() override;
    // Also gives the mana bar's next filling back to the battle.
    void Skip() override;

protected:
    void AllTextsShown() override;
    void OnDialogHide(bool value) override;

private:
    void OnWaveCleared(int wave);

    std::shared_ptr<Ui::UiViewsIngameCardSelectPresenter> ingameCardSelectPresenter_;
    std::shared_ptr<ITutorialBattle> battle_;
    bool manaFilled_ = false;
    bool fillingTaken_ = false;
};

// Stops the squad and asks for wave 1; its clearing brings dialog 0, after which the boss
// wave comes (its death taken over from the room-cleared moment); its clearing brings
// dialog 1, after which the room opens and entering the exit arc completes the step.
class BossFightTutorialStep final : public DialogTutorialStep {
public:
    static constexpr const char* SecondWaveAnalytics = "tutorial_ingame_drummer_second_wave";
    static constexpr const char* BossWaveAnalytics = "tutorial_ingame_drummer_boss_wave";

    BossFightTutorialStep(UiViewTutorialPresenter* tutorialPresenter, Engine::Handle<Ui::UiViewsIngameMain> inGameMainView,
                          std::shared_ptr<ITutorialBattle> battle);

    void Activate() override;
    // Also ends the arc listener (the developer skips, the scene's end).
    void Dispose() override;
    // Also gives the room's clearing back to the enemy service.
    void Skip() override;

protected:
    void OnDialogHide(bool value) override;

private:
    std::shared_ptr<ITutorialBattle> battle_;
    TutorialListener arcEntered_;
    bool clearingTaken_ = false;
};

} // namespace Brimrock::Flow
