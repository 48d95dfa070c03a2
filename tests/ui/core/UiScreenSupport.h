// What every screen test starts from: fresh game singletons and sound manager, and a
// container with the signal bus, the UI signals and the texts, as the scene installers give it.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/di/DiContainer.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/services/hub/ServicesHub.h"
#include "modules/audio/SoundManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"
#include "ui/core/DiContainerUiExtensions.h"
#include "ui/core/LocalizationProvider.h"
#include "ui/core/UiSignals.h"

#include <memory>
#include <string>
#include <vector>

namespace UiTest {

inline void ResetScreenSingletons()
{
    BrimTest::ResetGameSingletons();
    Corvel::AutoSingleton<Modules::Audio::SoundManager>::ResetForTests();
}

inline std::shared_ptr<Engine::DiContainer> MakeUiContainer()
{
    auto container = Engine::DiContainer::Create();
    container->EnsureSignalBus();
    Pellik::DeclareUiSignals(*container);
    Pellik::BindLocalization(*container);
    return container;
}

// What the screen fixtures share: frames of a fixed length, a note log, and the squad's deck.
class ScreenTestBase : public BrimTest::EngineTest {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Engine::Runtime::Step(kFrame);
    }
    // `seconds` of frames.
    static void Run(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

    void Note(std::string entry) { log.push_back(std::move(entry)); }
    // What was noted so far, comma-separated; starts afresh.
    std::string Take()
    {
        std::string out;
        for (const auto& entry : log) out += (out.empty() ? "" : ", ") + entry;
        log.clear();
        return out;
    }

    // The squad's deck as the card service hands it over: `size` cards.
    static void SetDeck(int size)
    {
        std::vector<Brimrock::Data::CardVo> cards;
        auto deck = std::make_shared<Brimrock::Character::IHeroesGroupService::CardIds>();
        for (int i = 1; i <= size; ++i) {
            Brimrock::Data::CardVo card;
            card.Id = static_cast<std::uint32_t>(i);
            card.CardId = "Ranger";
            cards.push_back(card);
            deck->push_back(card.Id);
        }
        Brimrock::Services::ServicesHub::Instance().HeroesGroupService()->SetCardsData(cards, deck);
    }

    std::vector<std::string> log;
};

} // namespace UiTest
