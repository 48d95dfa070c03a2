// The four thin services of the hub: preferences, sound, shop (and time, a pure
// pass-through to the engine clock that needs no test of its own).
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/types/Exceptions.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "game/services/core/PrefsServiceImpl.h"
#include "game/services/core/ShopService.h"
#include "game/services/core/SoundService.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "modules/audio/SoundManager.h"
#include "tests/support/EngineFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Brimrock::Services::PrefsServiceImpl;
using Corvel::CustomPlayerPrefs;
using ::testing::ElementsAre;

// ---------------------------------------------------------------- preferences

class PrefsServiceTest : public BrimTest::EngineTest {
protected:
    PrefsServiceImpl prefs;
};

TEST_F(PrefsServiceTest, ReadsBackWhatWasStoredOrTheDefault)
{
    // One row pairs a write with the reads that must follow it. The callables take the service as
    // an argument instead of capturing it, so the table can be built once and each row run against
    // the fixture's own prefs.
    struct Case {
        const char* what;
        std::function<void(PrefsServiceImpl&)> store; // may be empty: nothing stored
        std::function<void(PrefsServiceImpl&)> check;
    };
    const std::vector<Case> cases = {
        {"negative long", [](auto& p) { p.SetLong("k", -5); }, [](auto& p) { EXPECT_EQ(p.GetLong("k", 7), -5); }},
        {"extreme long", [](auto& p) { p.SetLong("k", std::numeric_limits<std::int64_t>::min()); },
         [](auto& p) { EXPECT_EQ(p.GetLong("k", 7), std::numeric_limits<std::int64_t>::min()); }},
        {"absent long", {}, [](auto& p) { EXPECT_EQ(p.GetLong("absent", 7), 7); }},
        {"float", [](auto& p) { p.SetFloat("k", 0.5f); }, [](auto& p) { EXPECT_EQ(p.GetFloat("k", 1.0f), 0.5f); }},
        {"float without exact decimal", [](auto& p) { p.SetFloat("k", 0.1f); },
         [](auto& p) { EXPECT_EQ(p.GetFloat("k", 1.0f), 0.1f); }},
        {"absent float", {}, [](auto& p) { EXPECT_EQ(p.GetFloat("absent", 1.25f), 1.25f); }},
        {"empty text as numbers and strings", [](auto& p) { p.SetString("k", ""); },
         [](auto& p) {
             // Empty text is a stored value, not a missing one: the number reads answer 0 instead
             // of the defaults 7 and 3.0, and they do not throw as they do for other text that is
             // no number.
             EXPECT_EQ(p.GetLong("k", 7), 0);
             EXPECT_EQ(p.GetFloat("k", 3.0f), 0.0f);
             // A stored empty string answers whatever default is passed, null for null and "" for
             // "", so a caller that must tell it from an absent key needs HasKey.
             EXPECT_EQ(p.GetString("k", std::nullopt), std::nullopt);
             EXPECT_EQ(p.GetString("k", std::string()), std::optional<std::string>(""));
         }},
        {"absent string", {},
         [](auto& p) {
             EXPECT_EQ(p.GetString("absent", std::nullopt), std::nullopt);
             EXPECT_EQ(p.GetString("absent", std::string("d")), std::optional<std::string>("d"));
         }},
        {"int and bool", [](auto& p) { p.SetInt("i", -3), p.SetBool("b", true); },
         [](auto& p) {
             EXPECT_EQ(p.GetInt("i", 9), -3);
             EXPECT_TRUE(p.GetBool("b", false));
             EXPECT_FALSE(p.GetBool("absent", false));
         }},
        {"delete", [](auto& p) { p.SetInt("i", 1), p.DeleteKey("i"); },
         [](auto& p) {
             // Deleting has to bring back the default as well as clear the key: 9 comes back, not
             // the stored 1 and not 0.
             EXPECT_FALSE(p.HasKey("i"));
             EXPECT_EQ(p.GetInt("i", 9), 9);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Most rows write under the same key "k", so each starts from an empty store; otherwise a
        // value left by the row before could satisfy or spoil the check.
        prefs.DeleteAll();
        // Rows for absent keys leave this callable empty, and calling an empty std::function
        // throws std::bad_function_call.
        if (c.store) c.store(prefs);
        c.check(prefs);
    }
}

TEST_F(PrefsServiceTest, NumbersAreStoredAsInvariantText)
{
    prefs.SetLong("long", -5);
    prefs.SetFloat("float", 0.5f);
    // Read past the service, straight from the framework's store: the key is used as given and the
    // fraction is written with a point. Saved data depends on this text form, so a change here
    // changes what existing saves mean.
    EXPECT_EQ(CustomPlayerPrefs::GetString("long"), "-5");
    EXPECT_EQ(CustomPlayerPrefs::GetString("float"), "0.5");
}

TEST_F(PrefsServiceTest, TextThatIsNotANumberFailsTheNumberReads)
{
    // A present but malformed value throws; the default covers absent keys and does not hide bad
    // text. "0,5" shows that a decimal comma is refused, and "1 2" that a valid leading number is
    // not enough.
    for (const char* text : {"abc", "0,5", "1 2"}) {
        prefs.SetString("k", text);
        EXPECT_THROW(prefs.GetLong("k", 0), Engine::FormatException) << text;
        EXPECT_THROW(prefs.GetFloat("k", 0.0f), Engine::FormatException) << text;
    }
}

TEST_F(PrefsServiceTest, ObjectsRoundTripThroughTheFrameworkEncoding)
{
    // The values are deliberately out of order, so a round trip that sorted them would fail.
    prefs.SetObjectValue("list", std::vector<int>{3, 1, 2}, true);
    EXPECT_THAT(prefs.GetObjectValue("list", std::vector<int>{}), ElementsAre(3, 1, 2));
    EXPECT_THAT(prefs.GetObjectValue("absent", std::vector<int>{9}), ElementsAre(9));
}

// ---------------------------------------------------------------- sound

class SoundServiceTest : public BrimTest::EngineTest {
protected:
    using Wrapper = Modules::Audio::IAudioSourceWrapper;

    void SetUp() override
    {
        EngineTest::SetUp();
        // The reset comes before Instance(), so the pointer kept for the test is that of the new
        // manager. Taken the other way round, it would belong to the one just dropped.
        Corvel::AutoSingleton<Modules::Audio::SoundManager>::ResetForTests();
        manager = Modules::Audio::SoundManager::Instance();
        for (const char* key : {"theme_a", "theme_b"}) AddSound(key, Modules::Audio::SoundType::Music, true);
        AddSound("hit", Modules::Audio::SoundType::Common, false);
    }

    void AddSound(const char* key, Modules::Audio::SoundType type, bool loop)
    {
        auto config = std::make_shared<Modules::Audio::SoundConfig>();
        // 44100 * 30 samples at 44100 a second make 30 seconds of mono sound, so "hit", which does
        // not loop, is still playing after the single frames of 1/60 second that the tests step.
        config->clip = Engine::AudioClip::Create(key, 44100 * 30, 1, 44100);
        config->soundType = type;
        config->loop = loop;
        manager->AddSound(key, config, false, -1);
    }

    // Destroys take effect at the end of a frame.
    static void NextFrame() { Engine::Runtime::Step(1.0f / 60.0f); }

    // Gives a handle instead of a raw pointer because the tests ask IsAlive() after the object is
    // gone. Take it while the sound still plays, since it is reached through the wrapper's source.
    static Engine::Handle<Engine::GameObject> ObjectOf(Wrapper* sound)
    {
        return Engine::Handle<Engine::GameObject>(sound->Source()->GetGameObject());
    }

    // The sounds under the manager that are playing now.
    int PlayingSounds() const
    {
        int playing = 0;
        // Looks at direct children of the manager and skips those without an audio source, as well
        // as resting copies whose source is not playing.
        for (Engine::Transform* child : manager->GetTransform()->Children())
            if (auto* source = child->GetGameObject()->GetComponent<Engine::AudioSource>(); source && source->IsPlaying())
                ++playing;
        return playing;
    }

    Modules::Audio::SoundManager* manager = nullptr;
    Brimrock::Services::SoundService sound;
};

TEST_F(SoundServiceTest, PlaySoundPlaysTheKeyAtThePosition)
{
    Wrapper* hit = sound.PlaySound("hit", Engine::Vector3(1, 2, 3));
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->Source()->IsPlaying());
    EXPECT_EQ(hit->Source()->GetTransform()->Position(), Engine::Vector3(1, 2, 3));

    // An empty key means "no sound" and answers null, while a key that is not registered is an
    // error and throws.
    EXPECT_EQ(sound.PlaySound("", Engine::Vector3::zero), nullptr);
    EXPECT_THROW(sound.PlaySound("no_such_sound", Engine::Vector3::zero), Engine::KeyNotFoundException);
}

TEST_F(SoundServiceTest, SecondMusicReplacesTheFirstAndDestroysItsObject)
{
    auto firstObject = ObjectOf(sound.PlayMusic("theme_a"));
    ASSERT_TRUE(firstObject.IsAlive());

    Wrapper* second = sound.PlayMusic("theme_b");
    ASSERT_NE(second, nullptr);
    NextFrame();
    EXPECT_FALSE(firstObject.IsAlive());
    EXPECT_TRUE(second->Source()->IsPlaying());
    // Both themes loop, so the first could not have ended by itself within a frame; a count of 1
    // shows that the replacement stopped it.
    EXPECT_EQ(PlayingSounds(), 1);
}

TEST_F(SoundServiceTest, EmptyMusicNameStopsTheMusicAndLeavesNone)
{
    auto music = ObjectOf(sound.PlayMusic("theme_a"));
    EXPECT_EQ(sound.PlayMusic(""), nullptr);
    NextFrame();
    EXPECT_FALSE(music.IsAlive());

    // With no current music, stopping touches no other sound.
    Wrapper* other = sound.PlaySound("theme_b", Engine::Vector3::zero);
    // "theme_b" is registered with the Music type but was started by PlaySound. StopMusic must go
    // by what PlayMusic started, not by the sound's type, or it would silence this one.
    sound.StopMusic();
    NextFrame();
    EXPECT_TRUE(other->Source()->IsPlaying());
}

TEST_F(SoundServiceTest, StopMusicAfterTheMusicEndedLeavesTheNextSoundOfItsCopyAlone)
{
    // With a template, an ended sound's copy rests and plays its key again.
    Engine::GameObject* templates = Engine::GameObject::Create("Templates");
    // Switched off before the original is put under it, so the template is inactive in the scene
    // and does not play as a sound itself.
    templates->SetActive(false);
    Engine::GameObject* original = Engine::GameObject::Create("Sound");
    original->GetTransform()->SetParent(templates->GetTransform(), false);
    auto* source = original->AddComponent<Engine::AudioSource>();
    source->playOnAwake = false;
    original->AddComponent<Modules::Audio::AudioSourceWrapper>()->source = source;
    manager->audioSourceWrapperTemplate = original;

    Wrapper* music = sound.PlayMusic("theme_a");
    // The track is ended through the manager, not through the service, so the service gets no
    // StopMusic call that would make it forget the wrapper.
    ASSERT_TRUE(manager->Stop(music));
    NextFrame();
    Wrapper* next = sound.PlaySound("theme_a", Engine::Vector3::zero);
    // The case depends on this reuse: the old music and the new sound share one wrapper address,
    // so a StopMusic that compared pointers alone would stop the wrong sound.
    ASSERT_EQ(next, music) << "the ended music's copy plays the key again";
    sound.StopMusic();
    NextFrame();
    EXPECT_TRUE(next->Source()->IsPlaying());
    EXPECT_EQ(PlayingSounds(), 1);
}

TEST_F(SoundServiceTest, StopMusicToleratesASourceDestroyedElsewhere)
{
    Wrapper* music = sound.PlayMusic("theme_a");
    // Takes effect at once, without a frame, so StopMusic runs when the source is already gone.
    // The music wrapper must not be used after this line.
    Engine::DestroyImmediate(music->Source()->GetGameObject());
    EXPECT_NO_THROW(sound.StopMusic());
    EXPECT_NE(sound.PlayMusic("theme_b"), nullptr);
}

TEST_F(SoundServiceTest, SwitchesMuteOnlyTheSoundsThatFollowThem)
{
    Wrapper* music = sound.PlayMusic("theme_a");
    Wrapper* hit = sound.PlaySound("hit", Engine::Vector3::zero);

    // The themes are registered as Music and "hit" as Common, so this switch must reach the one
    // and leave the other.
    sound.SetIsMusicEnabled(false);
    EXPECT_FALSE(sound.IsMusicEnabled());
    EXPECT_TRUE(music->Source()->mute);
    EXPECT_FALSE(hit->Source()->mute);
    // Music started while the switch is off starts muted.
    EXPECT_TRUE(sound.PlayMusic("theme_b")->Source()->mute);

    sound.SetIsSoundEnabled(false);
    EXPECT_TRUE(hit->Source()->mute);
    // Switching back on also restores a sound that is already playing, not just those started
    // later.
    sound.SetIsSoundEnabled(true);
    EXPECT_TRUE(sound.IsSoundEnabled());
    EXPECT_FALSE(hit->Source()->mute);
}

// ---------------------------------------------------------------- shop

// A content folder of its own, so the shop record holds exactly the items the test names.
class ShopServiceTest : public BrimTest::EngineTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        // The field keeps the path because TearDown needs it again to remove the folder.
        contentDir_ = BrimTest::FreshDataDir("shop-content");
        const auto dir = std::filesystem::path(contentDir_) / "Resources" / "Data" / "Shop";
        std::filesystem::create_directories(dir);
        // The stream is a temporary, closed at the end of this statement, so the record is
        // completely on disk before the config names the folder. The hero's two ids differ on
        // purpose, to show which one lookups use.
        std::ofstream(dir / "Data_Shop.json") << R"({
  "$type": "ShopData",
  "shopItems": [
    {"$type": "HeroShopItemInfo", "itemId": "hero_ranger", "customItemId": "Ranger", "maxLevel": 5},
    {"$type": "ShopItemInfo", "itemId": "chest_offer"}
  ]
})";
        config.contentDir = contentDir_;
        Brimrock::Data::DataHub::ResetForTests();
    }
    void TearDown() override
    {
        // The hub is shared by the whole process; without a reset here, a later test could read
        // this test's two items.
        Brimrock::Data::DataHub::ResetForTests();
        EngineTest::TearDown();
        std::filesystem::remove_all(contentDir_);
    }

    std::string contentDir_;
    Brimrock::Services::ShopService shop;
};

TEST_F(ShopServiceTest, ItemsAreTheRecordsOwnListInContentOrder)
{
    const auto& items = shop.GetShopItems();
    // Compares addresses: the service hands out the record's own list by reference, so callers see
    // the record itself and must not keep the reference past a reset of the hub.
    EXPECT_EQ(&items, &Brimrock::Data::DataHub::Instance().ShopData()->shopItems);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->ItemId(), "Ranger");
    EXPECT_EQ(items[1]->ItemId(), "chest_offer");
}

TEST_F(ShopServiceTest, ItemByIdIsTypedMissingOrACastFailure)
{
    auto hero = shop.GetShopItemById<Brimrock::Data::HeroShopItemInfo>("Ranger");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->maxLevel, 5);
    EXPECT_EQ(shop.GetShopItemById<Brimrock::Data::ShopItemInfo>("no_such_item"), nullptr);
    // Looked up by ItemId: a hero answers its custom id, not its item id.
    EXPECT_EQ(shop.GetShopItemById<Brimrock::Data::ShopItemInfo>("hero_ranger"), nullptr);
    // An item that exists with another type throws, so a null result keeps the single meaning that
    // no item has this id.
    EXPECT_THROW(shop.GetShopItemById<Brimrock::Data::HeroShopItemInfo>("chest_offer"), std::bad_cast);
}

} // namespace
