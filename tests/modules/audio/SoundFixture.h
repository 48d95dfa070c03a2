// A sound manager on the fake clock with an instance template built in code, and a
// private content folder for clips loaded by link.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "framework/common/SingletonComponent.h"
#include "framework/startup/Services.h"
#include "modules/audio/SoundManager.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SoundTest {

using Modules::Audio::AudioSourceWrapper;
using Modules::Audio::IAudioSourceWrapper;
using Modules::Audio::SoundConfig;
using Modules::Audio::SoundHandle;
using Modules::Audio::SoundManager;
using Modules::Audio::SoundType;

// Each step advances the engine by this many seconds, so frame counts convert directly: Frames(30)
// is half a second and Frames(60) a full one.
constexpr double kFrame = 1.0 / 60.0;

// SetUp and TearDown form a pair that tests also run by hand inside their loops to get a fresh
// manager per case. After such a restart, pointers from the earlier round, such as instances or an
// old manager, must not be used again.
class SoundTestBase : public BrimTest::EngineTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        // The folder path has to be set before the first WriteResource, which builds its target
        // from contentDir_.
        contentDir_ = BrimTest::FreshDataDir("sound-content");
        std::filesystem::create_directories(contentDir_ + "/Resources/Sounds");
        WriteResource("Sounds/clip_a.json", R"({"$type": "AudioClip", "length": 0.5, "channels": 1, "frequency": 44100})");
        WriteResource("Sounds/theme.json", R"({"$type": "AudioClip", "length": 30, "channels": 2, "frequency": 44100})");
        config.contentDir = contentDir_;
    }

    void SetUp() override
    {
        // The base comes first because the objects below need a running engine. The two resets
        // precede AddComponent, so the manager is added after leftovers of an earlier round are
        // cleared.
        BrimTest::EngineTest::SetUp();
        Modules::General::Services::ResetForTests();
        Corvel::AutoSingleton<SoundManager>::ResetForTests();
        Engine::GameObject* holder = Engine::GameObject::Create("Sounds");
        manager = holder->AddComponent<SoundManager>();
        manager->audioSourceWrapperTemplate = MakeTemplate();
    }

    void TearDown() override
    {
        Modules::General::Services::ResetForTests();
        BrimTest::EngineTest::TearDown();
        Corvel::AutoSingleton<SoundManager>::ResetForTests();
        // Passing an error code keeps remove_all from throwing on a file system error, so a folder
        // that cannot be deleted does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(contentDir_, ignored);
    }

    void WriteResource(const std::string& file, const std::string& text) const
    {
        const std::filesystem::path path = contentDir_ + "/Resources/" + file;
        // The name may carry subfolders: "Sounds/clip_a.json" lands in Resources/Sounds, which is
        // created here if it is not there yet.
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on file when
        // the method returns. An earlier file of the same name is replaced.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // An object with a source and a wrapper pointing at it, under an inactive root so that
    // it never runs.
    static Engine::GameObject* MakeTemplate()
    {
        Engine::GameObject* root = Engine::GameObject::Create("Templates");
        root->SetActive(false);
        // The instance is put under the switched-off root before its components are added, so the
        // source and the wrapper are added to an object that is already inactive in the hierarchy.
        // The child is returned, not the root.
        Engine::GameObject* instance = Engine::GameObject::Create("Instance");
        instance->GetTransform()->SetParent(root->GetTransform(), false);
        auto* source = instance->AddComponent<Engine::AudioSource>();
        source->playOnAwake = false;
        instance->AddComponent<AudioSourceWrapper>()->source = source;
        return instance;
    }

    std::shared_ptr<SoundConfig> AddClip(const std::string& key, float seconds, SoundType type = SoundType::Common,
                                         bool loop = false)
    {
        auto config = std::make_shared<SoundConfig>();
        // The length is given in samples and the cast cuts off fractions: 0.1 s gives 4410
        // samples, 60 s gives 2646000.
        config->clip = Engine::AudioClip::Create(key, static_cast<int>(seconds * 44100.0f), 1, 44100);
        config->soundType = type;
        config->loop = loop;
        // Without the replace flag, a key that is already known keeps its old configuration, and
        // the one returned here would not be in the table. The -1 sets no key limit.
        manager->AddSound(key, config, false, -1);
        return config;
    }

    // A configuration whose clip comes by link from the private content folder.
    std::shared_ptr<SoundConfig> AddLinked(const std::string& key, const std::string& resource, bool async,
                                           bool loop = false)
    {
        auto config = std::make_shared<SoundConfig>();
        config->isAddressableAsset = true;
        config->isAsyncVersion = async;
        config->loop = loop;
        // The extension is added here, so "Sounds/clip_a" becomes
        // "content/Resources/Sounds/clip_a.json". WriteResource, by contrast, takes the name with
        // its extension.
        config->addressableClip = Corvel::AssetLink("content/Resources/" + resource + ".json");
        manager->AddSound(key, config, false, -1);
        return config;
    }

    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Engine::Runtime::Step(kFrame);
    }

    // The cast gives null for a null instance and for another implementation of the interface, so
    // callers assert the result before using it.
    static AudioSourceWrapper* Wrapper(IAudioSourceWrapper* instance) { return dynamic_cast<AudioSourceWrapper*>(instance); }

    // The manager's list can still hold handles whose sound has gone until a pass drops them, so
    // this can be lower than ActiveSounds().size().
    std::size_t LiveActiveCount() const
    {
        std::size_t count = 0;
        for (const auto& h : manager->ActiveSounds())
            if (h.IsAlive()) ++count;
        return count;
    }

    // The manager's children in play: the copies resting for later plays are switched off.
    int PlayingChildCount() const
    {
        // This looks at direct children and their own active flag. A copy that was moved under
        // another parent is not counted.
        int count = 0;
        const Engine::Transform* holder = manager->GetTransform();
        for (int i = 0; i < holder->ChildCount(); ++i)
            if (holder->GetChild(i)->GetGameObject()->ActiveSelf()) ++count;
        return count;
    }

    // The engine owns this component through its game object. A test that destroys that object has
    // to clear the pointer itself.
    SoundManager* manager = nullptr;
    std::string contentDir_;
};

} // namespace SoundTest
