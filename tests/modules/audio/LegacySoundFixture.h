// A small scene for the older sound module: a listener, the manager with a table of two
// categories ("Effects" under "Master"), a pooled single-source template and a parameter
// template, frames of 1/32 s on the fake clock and a scripted random source.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "framework/pools/ObjectPoolController.h"
#include "modules/audio/SoundsManager.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace LegacySoundTest {

using namespace Modules::Audio::Legacy;

// Binary-exact: two frames (0.0625 s) clear the 0.05 s rule, one frame (0.03125 s) does not.
constexpr double kFrame = 1.0 / 32.0;

// The defaults describe a ten-second sound with probability 1, full volume and neither fade nor
// delay, so a test names only the values it is about.
struct Variant {
    float seconds = 10.0f;
    float probability = 1.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    float delay = 0.0f;
    float volume = 1.0f;
};

// Builds the scene in an order that matters: old manager state is dropped first, then the random
// source and the templates are made, and the manager receives them before the first frame runs.
// Tests then add items to a category, queue random numbers and advance time with Frames.
class LegacySoundTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        SoundsManager::ResetForTests();
        // A queued number is a fraction of the requested range: 0.25 over 0 to 4 gives 1. With the
        // queue empty the fraction is 0.5, the middle of the range, so unscripted choices stay
        // repeatable.
        SoundUtility::SetRandomSource([this](float min, float max) {
            float t = 0.5f;
            if (!randoms.empty()) {
                t = randoms.front();
                randoms.pop_front();
            }
            return min + (max - min) * t;
        });

        listenerObject = Engine::GameObject::Create("Listener");
        listenerObject->AddComponent<Engine::AudioListener>();

        Engine::GameObject* templates = Engine::GameObject::Create("Templates");
        // Switched off before the children are added, so the templates are never active in the
        // scene and serve only as patterns to copy.
        templates->SetActive(false);
        Engine::GameObject* single = Engine::GameObject::Create("SingleTemplate");
        single->GetTransform()->SetParent(templates->GetTransform(), false);
        auto* source = single->AddComponent<Engine::AudioSource>();
        // A copy must stay silent until the module starts it, otherwise activating a pooled object
        // would already play it.
        source->playOnAwake = false;
        single->AddComponent<SingleSoundObject>()->source = source;
        single->AddComponent<Corvel::PoolObjectMarker>();
        Engine::GameObject* settingsObject = Engine::GameObject::Create("Settings");
        settingsObject->GetTransform()->SetParent(templates->GetTransform(), false);
        settings = settingsObject->AddComponent<SoundSettings>();
        settings->priority = 64;

        managerObject = Engine::GameObject::Create("SoundsManager");
        manager = managerObject->AddComponent<SoundsManager>();
        manager->SimpleSoundTemplate = single->GetComponent<SingleSoundObject>();
        manager->SoundSettings = settings;
        master = AddCategory("Master", 1.0f, "");
        // The parent is linked by name, so this text must match the category above exactly. An
        // empty name, as Master has, means no parent.
        effects = AddCategory("Effects", 1.0f, "Master");
        Frames(2); // the module clock starts at the first frame and is past 0 after the second
    }

    void TearDown() override
    {
        // The time scale is global, and a test that changed it would otherwise slow down or stop
        // the ones after it.
        Engine::Time::SetTimeScale(1.0f);
        BrimTest::EngineTest::TearDown();
        SoundsManager::ResetForTests();
    }

    std::shared_ptr<SoundsCategory> AddCategory(const std::string& name, float volume, const std::string& parent)
    {
        auto category = std::make_shared<SoundsCategory>(manager);
        category->Name = name;
        category->volume = volume;
        category->parentCategoryName = parent;
        // The category is shared between the manager's table and the caller, so a test can change
        // its volume or items after adding it.
        manager->AudioCategories.push_back(category);
        return category;
    }

    std::shared_ptr<SoundItem> AddItem(const std::shared_ptr<SoundsCategory>& category, const std::string& name,
                                       const std::vector<Variant>& variants,
                                       SoundPickSubItemMode mode = SoundPickSubItemMode::RandomNotSameTwice)
    {
        auto item = std::make_shared<SoundItem>();
        item->Name = name;
        item->SubItemPickMode = mode;
        int n = 0;
        for (const Variant& v : variants) {
            auto sub = std::make_shared<SoundSubItem>();
            // Clips are named after the item and numbered from 0, as in "shot_0" and "shot_1".
            // They are mono at 44100 samples a second, so the default ten seconds make 441000
            // samples.
            sub->clip = Engine::AudioClip::Create(name + "_" + std::to_string(n++),
                                                  static_cast<int>(v.seconds * 44100.0f), 1, 44100);
            sub->Probability = v.probability;
            sub->FadeIn = v.fadeIn;
            sub->FadeOut = v.fadeOut;
            sub->Delay = v.delay;
            sub->Volume = v.volume;
            item->subItems.push_back(sub);
        }
        category->AudioItems.push_back(item);
        return item;
    }

    static void Frames(int count)
    {
        // Each step is 1/32 s, so 32 frames make exactly one second of module time.
        for (int i = 0; i < count; ++i) Engine::Runtime::Step(kFrame);
    }

    // Which variant of the item the object plays (-1 for none).
    static int VariantOf(const SoundObject* object, const std::shared_ptr<SoundItem>& item)
    {
        if (!object) return -1;
        // Variants are compared by identity, not by content, so two with the same values are still
        // told apart. The result is the position in the list that was given to AddItem.
        for (std::size_t i = 0; i < item->subItems.size(); ++i)
            if (item->subItems[i] == object->SubItem()) return static_cast<int>(i);
        return -1;
    }

    static Engine::AudioSource* SourceOf(SoundObject* object)
    {
        // The cast gives null both for a null object and for one that is not a single-source
        // sound, so callers get null in either case.
        auto* single = dynamic_cast<SingleSoundObject*>(object);
        return single ? single->source.Get() : nullptr;
    }

    // Returned to its pool: alive, parked under the inactive idle anchor.
    static bool IsResting(const SoundObject* object)
    {
        // A destroyed object does not count as resting. The check for life comes first, because
        // the game object may be asked for only while the object exists.
        return Engine::IsAlive(object) && !object->GetGameObject()->ActiveInHierarchy();
    }

    // Taken from the front, one for each random request, so a test must queue them in the order in
    // which the module will ask.
    std::deque<float> randoms;
    Engine::GameObject* listenerObject = nullptr;
    Engine::GameObject* managerObject = nullptr;
    SoundsManager* manager = nullptr;
    SoundSettings* settings = nullptr;
    std::shared_ptr<SoundsCategory> master;
    std::shared_ptr<SoundsCategory> effects;
};

} // namespace LegacySoundTest
