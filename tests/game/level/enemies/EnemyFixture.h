// A test over the content kit's services in which the asset services assemble every
// enemy around the test manager; the previous part builders come back afterwards.
#pragma once

#include "game/level/assets/CharacterAssembly.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/game/level/enemies/EnemyDoubles.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"

namespace EnemyTest {

class AssembledEnemiesTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        BrimTest::ResetGameSingletons();
        BrimTest::PlayTheFirstPlainLevel();
        saved_ = Brimrock::Level::CharacterAssembly::Snapshot();
        Brimrock::Level::CharacterAssembly::Register(
            Brimrock::Level::EnemyPart::Manager,
            [](Brimrock::Level::EnemyAssembly& a) -> Engine::Component* { return a.root->AddComponent<TestEnemy>(); });
        // No knock-back around the test manager: a test gives the enemy the body it wants.
        Brimrock::Level::CharacterAssembly::Register(Brimrock::Level::EnemyPart::Push, {});
    }
    void TearDown() override
    {
        Brimrock::Level::CharacterAssembly::Restore(saved_);
        BrimTest::ResetGameSingletons();
        BrimTest::EngineTest::TearDown();
    }

    static Brimrock::Services::Events::IEventsService& Events()
    {
        return *Brimrock::Services::ServicesHub::Instance().EventsService();
    }

private:
    Brimrock::Level::CharacterAssembly::Builders saved_;
};

} // namespace EnemyTest
