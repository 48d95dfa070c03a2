// A fresh engine over a small content folder of its own (two effects, two message
// templates) with the process singletons the feedback reaches reset around each test.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/SceneObjectPool.h"
#include "tests/support/EngineFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace FeedbackTest {

// "Spark": a regulator of 0.5 s and a particle system on a child that does not start by
// itself; "Smoke": no regulator, no particles. "Damage": a message whose label is a child
// text, written as "-{}"; "Bare": a template without a message component.
inline constexpr const char* kSparkPath = "Fx/Spark";
inline constexpr const char* kSmokePath = "Fx/Smoke";
inline constexpr float kSparkLifetime = 0.5f;
// A frame of the fake clock that adds up exactly.
inline constexpr double kFrame = 1.0 / 64.0;

class Fixture : public BrimTest::EngineTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        contentDir_ = dataDir_ + "-content";
        std::filesystem::remove_all(contentDir_);
        Write("Data/Vfx/Data_Vfx.json",
              R"({"$type": "VfxData", "poolCount": 0,
                  "infoPathsByIdes": {"keysList": ["Spark", "Smoke"], "valuesList": ["Fx/Spark", "Fx/Smoke"]}})");
        Write("Fx/Spark.json", R"({"$type": "GameObject",
                  "components": [{"$type": "VfxRegulator", "lifeTime": 0.5}],
                  "children": [{"name": "Particles",
                                "components": [{"$type": "ParticleSystem", "main": {"playOnAwake": false}}]}]})");
        Write("Fx/Smoke.json", R"({"$type": "GameObject"})");
        Write("Data/Messages/Data_Messages.json",
              R"({"$type": "MessageData",
                  "messageTemplates": {"keysList": ["Damage", "Bare"], "valuesList": ["Ui/Message", "Ui/Bare"]}})");
        Write("Ui/Message.json", R"({"$type": "GameObject",
                  "components": [{"$type": "IngameMessage", "label": {"$path": "Label"}, "messageFormat": "-{}"}],
                  "children": [{"name": "Label", "components": [{"$type": "Text"}]}]})");
        Write("Ui/Bare.json", R"({"$type": "GameObject"})");
        config.contentDir = contentDir_;
    }

    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        ResetProcessState();
    }
    void TearDown() override
    {
        ResetProcessState();
        BrimTest::EngineTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(contentDir_, ignored);
    }

    static void ResetProcessState()
    {
        Brimrock::Services::SceneObjectPool::ClearAll();
        Brimrock::Services::ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
    }

    static Brimrock::Services::ServicesHub& Hub() { return Brimrock::Services::ServicesHub::Instance(); }

    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Engine::Runtime::Step(kFrame);
    }

    // A camera tagged as the main one, at the origin looking along +Z.
    static Engine::Camera* MainCamera()
    {
        Engine::GameObject* go = Engine::GameObject::Create("Main Camera");
        go->SetTag("MainCamera");
        return go->AddComponent<Engine::Camera>();
    }

private:
    void Write(const std::string& resourceFile, const std::string& text)
    {
        const auto file = std::filesystem::path(contentDir_) / "Resources" / resourceFile;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    std::string contentDir_;
};

} // namespace FeedbackTest
