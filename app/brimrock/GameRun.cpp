/*
 * Boots a scene and reports what the game does in it, through a watcher bound into the scene's own
 * container. The GameRun constructor installs a bindings hook; when a scene context is set up, the
 * hook attaches the shared GameRunWatch, whose Initialize then resolves the services it follows
 * and subscribes to them. A GameRun must therefore exist before the scene is loaded. The queries
 * of GameRun read from the watcher, which keeps the last state, the player, the cards and the
 * chests after it is disposed, so that Summary can still be asked for.
 */
#include "app/brimrock/GameRun.h"

#include "composition/scene/LoadingCoreStateController.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/di/Context.h"
#include "engine/di/DiContainer.h"
#include "engine/rx/AddTo.h"
#include "engine/types/TypeRegistry.h"
#include "framework/startup/Services.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/ChestDataService.h"
#include "game/flow/GameSignals.h"
#include "game/flow/Player.h"
#include "game/flow/StateChangeController.h"
#include "ui/core/Localization.h"

#include <cstdio>

namespace Brimrock {

// Bound into each scene that starts; follows its state machine and its loading state.
class GameRunWatch final : public Engine::Object, public Engine::IInitializable, public Engine::IDisposable {
public:
    // Before the state controllers (0) and the main scene controller (1000).
    static constexpr int ExecutionOrder = -1;

    explicit GameRunWatch(GameRun::Print print) : print_(std::move(print)) {}

    // Held weakly: the container has this watcher bound as an instance, and a strong reference
    // back could keep both alive.
    void Attach(const std::shared_ptr<Engine::DiContainer>& container) { container_ = container; }

    // What the scene does not bind stays null and is skipped, so a scene without a state machine
    // or a loading state is watched without their lines.
    void Initialize() override
    {
        auto container = container_.lock();
        if (!container) return;
        states_ = container->TryResolve<Flow::IStateChangeController>();
        player_ = container->TryResolve<Flow::IPlayer>();
        cards_ = container->TryResolve<Flow::ICardsDataService>();
        chests_ = container->TryResolve<Flow::IChestDataService>();
        loading_ = container->TryResolve<Flow::LoadingCoreStateController>();
        if (states_) {
            // The state being left is remembered here because the enter event carries the new
            // state alone. from_ starts as None, which gives "None -> LoadingCore" for the first
            // change.
            Engine::AddTo(states_->OnExitState()->Subscribe([this](Flow::EGameState state) { from_ = state; }), subscriptions_);
            Engine::AddTo(states_->OnEnterState()->Subscribe([this](Flow::EGameState state) {
                Line("state: " + Flow::ToString(from_) + " -> " + Flow::ToString(state));
            }),
                          subscriptions_);
        }
        // Keeps the value of the latest signal; without a bus, inputAllowed_ stays true.
        if (auto bus = container->TryResolve<Engine::SignalBus>())
            Engine::AddTo(bus->GetStream<Flow::SignalAllowedPlayerInput>()->Subscribe(
                              [this](const Flow::SignalAllowedPlayerInput& signal) { inputAllowed_ = signal.IsAllowed; }),
                          subscriptions_);
        if (loading_)
            reportToken_ = loading_->OnServiceReported().Connect(
                [this](const Flow::ServiceReport& report) { Line("service " + report.ToString()); });
    }

    void Dispose() override
    {
        subscriptions_.Dispose();
        // This connection is held by a token and not by subscriptions_, so it has to be ended
        // separately, while loading_ is still set.
        if (loading_) loading_->OnServiceReported().Disconnect(reportToken_);
        // The last state and the player stay readable for the summary.
        lastState_ = State();
        // Must come after lastState_ is stored: State() falls back to lastState_ as soon as
        // states_ is null. player_, cards_ and chests_ are left set on purpose for the summary.
        loading_.reset();
        states_.reset();
    }

    // Stores the line before printing it, so Lines() already contains it when the callback runs.
    void Line(const std::string& text)
    {
        lines_.push_back(text);
        print_(text);
    }

    Flow::EGameState State() const { return states_ ? states_->State() : lastState_; }
    std::shared_ptr<Flow::ServicesInitialization> Initialization() const
    {
        return loading_ ? loading_->Initialization() : nullptr;
    }
    // False as long as there is no loading state, which is so before Initialize and again after
    // Dispose.
    bool IsStopped() const { return Initialization() && Initialization()->IsStopped(); }
    const std::shared_ptr<Flow::IPlayer>& Player() const { return player_; }
    const std::shared_ptr<Flow::ICardsDataService>& Cards() const { return cards_; }
    const std::shared_ptr<Flow::IChestDataService>& Chests() const { return chests_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    bool InputAllowed() const { return inputAllowed_; }

private:
    GameRun::Print print_;
    std::weak_ptr<Engine::DiContainer> container_;
    std::shared_ptr<Flow::IStateChangeController> states_;
    std::shared_ptr<Flow::IPlayer> player_;
    std::shared_ptr<Flow::ICardsDataService> cards_;
    std::shared_ptr<Flow::IChestDataService> chests_;
    std::shared_ptr<Flow::LoadingCoreStateController> loading_;
    Engine::CompositeDisposable subscriptions_;
    Engine::SignalToken reportToken_ = 0;
    Flow::EGameState from_ = Flow::EGameState::None;
    Flow::EGameState lastState_ = Flow::EGameState::None;
    std::vector<std::string> lines_;
    bool inputAllowed_ = true;
};

GameRun::GameRun(Print print)
{
    if (!print) print = [](const std::string& line) { std::printf("brimrock: %s\n", line.c_str()); };
    watch_ = std::make_shared<GameRunWatch>(std::move(print));
    // The hook gets a weak pointer, so it does not extend the watcher's life; a context that
    // starts after the run has gone finds nothing to bind.
    std::weak_ptr<GameRunWatch> watch = watch_;
    Engine::SceneContext::SetExtraBindings([watch](Engine::DiContainer& container) {
        auto live = watch.lock();
        if (!live) return;
        live->Attach(container.Self());
        container.BindInterfacesAndSelfTo<GameRunWatch>().FromInstance(live);
        container.BindExecutionOrder<GameRunWatch>(GameRunWatch::ExecutionOrder);
    });
}

GameRun::~GameRun() { Engine::SceneContext::SetExtraBindings({}); }

bool GameRun::Start(const std::string& sceneName)
{
    Engine::Scene* scene = Engine::SceneManager::LoadScene(sceneName);
    if (!scene || scene->RootCount() == 0) return false;
    // A scene context whose installers threw has logged why and left a scene that never
    // starts its state machine: that is a failed load, not a quiet run of empty frames.
    for (Engine::SceneContext* context : Engine::FindObjectsOfType<Engine::SceneContext>(true)) {
        // One context that is not started, or already disposed, is enough to fail the load.
        const auto& container = context->ContainerPtr();
        if (!container || !container->IsStarted() || container->IsDisposed()) return false;
    }
    return true;
}

// True means that the request reached the text provider, not that the language was on offer.
bool GameRun::ChangeLanguage(Engine::SystemLanguage language)
{
    if (!Engine::ProjectContext::HasInstance()) return false;
    auto container = Engine::ProjectContext::Instance().ContainerPtr();
    auto texts = container ? container->TryResolve<Pellik::ILocalizationProvider>() : nullptr;
    if (!texts) return false;
    texts->ChangeLanguage(language);
    return true;
}

int GameRun::SettleNetworkStart(double maxSeconds)
{
    auto initialization = watch_->Initialization();
    // Zero frames as well when no loading state has been resolved yet.
    return initialization ? initialization->SettleNetworkStart(maxSeconds) : 0;
}

bool GameRun::IsStopped() const { return watch_->IsStopped(); }
Flow::EGameState GameRun::State() const { return watch_->State(); }
const std::vector<std::string>& GameRun::Lines() const { return watch_->Lines(); }
bool GameRun::PlayerInputAllowed() const { return watch_->InputAllowed(); }
std::string GameRun::DumpNote() const { return PlayerInputAllowed() ? std::string() : std::string(", player input blocked"); }

namespace {

// "Data_Chest_Infos_Wooden Progress 899 s": the kind, the state and the seconds until it
// is ready (the whole timer while locked, 0 once ready), rounded up.
std::string ChestText(Flow::IChestDataService& chests, const Flow::ChestVo& chest)
{
    // The state picks the time to show: a locked chest has no running timer, so its full opening
    // time is used, and states other than Lock and Progress show zero.
    const Flow::EChestState state = chests.GetChestState(chest.Guid);
    const Engine::TimeSpan left = state == Flow::EChestState::Lock       ? chests.GetOpeningTime(chest.Guid)
                                  : state == Flow::EChestState::Progress ? chests.GetRemainingOpenTime(chest.Guid)
                                                                         : Engine::TimeSpan::Zero();
    // Adding one tick less than a second before the division rounds up. If a second had 10 ticks,
    // 21 ticks would give (21 + 9) / 10 = 3 s, while 20 ticks would stay at 2 s. An open chest
    // stays at 0, and a chest with any time left shows at least 1 s.
    const std::int64_t seconds = (left.Ticks() + Engine::TimeSpan::TicksPerSecond - 1) / Engine::TimeSpan::TicksPerSecond;
    return chest.Id + " " + Flow::ToString(state) + " " + std::to_string(seconds) + " s";
}

} // namespace

std::string GameRun::Summary() const
{
    std::string text = "state " + Flow::ToString(State());
    const auto& player = watch_->Player();
    // Without player data the text ends after the state, since the currencies and the chapter are
    // read from the player.
    if (!player || !player->DataVo()) return text;
    text += ", soft " + std::to_string(player->CurrencySoft()->Value()) + ", hard " +
            std::to_string(player->CurrencyHard()->Value()) + ", chapter " + std::to_string(player->CurrentChapter()) +
            ", level " + std::to_string(player->CurrentLevel());
    // Cards and chests are resolved independently of the player, so either part is left out when
    // its service is not bound.
    if (const auto& cards = watch_->Cards()) {
        text += ", cards " + std::to_string(cards->GetCardsVo().size()) + ", deck [";
        const auto& deck = cards->GetDeckCardsIds();
        for (std::size_t i = 0; i < deck.size(); ++i) text += (i ? " " : "") + std::to_string(deck[i]);
        text += "]";
    }
    if (const auto& chests = watch_->Chests()) {
        text += ", chests [";
        const Flow::ChestList& list = *chests->GetChestsVo();
        for (std::size_t i = 0; i < list.size(); ++i) text += (i ? ", " : "") + ChestText(*chests, list[i]);
        text += "]";
    }
    // The geo lookup's country, once one is stored.
    if (auto statistics = Modules::General::Services::StatisticsManager(); statistics && !statistics->CountryCode().empty())
        text += ", country " + statistics->CountryCode();
    return text;
}

} // namespace Brimrock

// Registered without a default constructor because the watcher needs its print callback; the
// container receives a ready instance.
BRIM_TYPE(Brimrock::GameRunWatch, "Brimrock", .NoDefaultCtor())
