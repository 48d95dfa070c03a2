// A fresh engine and fresh game singletons for each test of the game flow, and the Main
// scene of the repository's content booted with a probe inside its scene context.
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/di/Context.h"
#include "engine/di/DiContainer.h"
#include "engine/sdk/NativeSimulator.h"
#include "framework/startup/InitializationQueue.h"
#include "game/flow/ServicesInitialization.h"
#include "composition/scene/LoadingCoreStateController.h"
#include "game/services/data/ShopRecords.h"
#include "platform/native/NativeSimulation.h"
#include "platform/notifications/NotificationManager.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"

#include <functional>
#include <memory>

namespace FlowTest {

// Bound into the scene before it starts; runs `initialize` at its execution order.
class Probe final : public Engine::Object, public Engine::IInitializable {
public:
    std::function<void(Engine::DiContainer&)> initialize;
    std::weak_ptr<Engine::DiContainer> container;
    void Initialize() override
    {
        if (auto c = container.lock(); c && initialize) initialize(*c);
    }
};

class FlowTestBase : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Reset();
        // The phone's Java side, as the main job has it: the background switch needs it.
        sim = ZunKit::StartNativeSimulator();
        // A player without the tutorial, unless a test switches it on: boots go to the menu
        // and a first start plays level 1, the first plain battle.
        SetTutorialEnabled(false);
    }
    void TearDown() override
    {
        Engine::SceneContext::SetExtraBindings({});
        EngineTest::TearDown();
        Reset();
    }
    static void Reset()
    {
        BrimTest::ResetGameSingletons();
        Modules::General::InitializationQueue::ResetForTests();
        Modules::General::InitializationQueueConfiguration::ResetInstanceForTests();
        Modules::Notifications::NotificationManager::ResetForTests();
    }

    std::shared_ptr<Engine::Sdk::NativeSimulator> sim;

    // The content's tutorial settings, which the scene binds, switched on or off.
    static std::shared_ptr<Brimrock::Data::TutorialSettings> SetTutorialEnabled(bool enabled)
    {
        auto settings = Engine::Resources::Load<Brimrock::Data::TutorialSettings>("TutorialSettings");
        if (settings) settings->TutorialEnabled = enabled;
        return settings;
    }

    // The loading state's module start, let to end as the main job does (see
    // ServicesInitialization::SettleNetworkStart).
    static void SettleModuleStart(const std::shared_ptr<Engine::DiContainer>& container)
    {
        auto loading = container ? container->TryResolve<Brimrock::Flow::LoadingCoreStateController>() : nullptr;
        if (auto initialization = loading ? loading->Initialization() : nullptr) initialization->SettleNetworkStart();
    }

    // Loads "Main" and lets its module start end (the analytics back-ends report from other
    // threads, waited for between frames); `probe` (when given) runs inside its
    // scene context at `order`, before the main scene controller (1000) when order < 1000.
    std::shared_ptr<Engine::DiContainer> BootMain(std::function<void(Engine::DiContainer&)> probe = {}, int order = -1)
    {
        auto made = std::make_shared<Probe>();
        made->initialize = std::move(probe);
        Engine::SceneContext::SetExtraBindings([made, order](Engine::DiContainer& c) {
            made->container = c.Self();
            c.BindInterfacesAndSelfTo<Probe>().FromInstance(made);
            c.BindExecutionOrder<Probe>(order);
        });
        Engine::SceneManager::LoadScene("Main");
        auto* context = Engine::FindObjectOfType<Engine::SceneContext>(true);
        auto container = context && context->HasRun() ? context->ContainerPtr() : nullptr;
        SettleModuleStart(container);
        return container;
    }
};

} // namespace FlowTest
