// The splash image: its size rules and the load from the package with the manifest's mode.
#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/log/LogCapture.h"
#include "engine/render/Screen.h"
#include "framework/common/BuildInfo.h"
#include "platform/native/SplashHelper.h"
#include "tests/platform/native/NativeFixture.h"

using namespace ZunKit;

// Checks the splash size rules on their own, then the Android load of a real PNG from a scratch
// package folder. A load reads the image beside the assets, asks the Java side for the manifest's
// scaling mode, and works out a size from the texture, the mode and the screen, which the helper
// keeps. Because the mode is asked for after the image is read, a missing image asks nothing and
// an unknown mode fails late. Screen size and application paths are process-wide, so they must be
// set before a load.
TEST(SplashSize, FollowsTheModeAndTheScreen)
{
    struct Case {
        int texW, texH, screenW, screenH, mode;
        float w, h;
    };
    // Mode 0 shrinks an image that is too large but does not enlarge a small one, mode 1 fits it
    // inside the screen, and mode 2 covers the screen. For 1000 x 1000 on 500 x 1000 the ratios
    // are 2 and 1: mode 1 divides by 2 and gives 500 x 500, mode 2 divides by 1 and leaves 1000 x
    // 1000.
    const Case cases[] = {
        {1080, 1920, 540, 960, 0, 540, 960},   {1080, 1920, 540, 960, 1, 540, 960},   {1080, 1920, 540, 960, 2, 540, 960},
        {540, 960, 1080, 1920, 0, 540, 960},   {540, 960, 1080, 1920, 1, 1080, 1920}, {540, 960, 1080, 1920, 2, 1080, 1920},
        {1000, 1000, 500, 1000, 1, 500, 500},  {1000, 1000, 500, 1000, 2, 1000, 1000},
    };
    for (const auto& c : cases) {
        // The calculation takes the screen from this global and not as an argument, so it has to
        // be set before the call.
        Engine::Screen::SetResolution(c.screenW, c.screenH);
        const auto size = SplashHelperUtility::CalculateSplashSize(
            {static_cast<float>(c.texW), static_cast<float>(c.texH)}, c.mode);
        EXPECT_FLOAT_EQ(size.x, c.w) << c.texW << "x" << c.texH << " on " << c.screenW << "x" << c.screenH << " mode " << c.mode;
        EXPECT_FLOAT_EQ(size.y, c.h) << c.texW << "x" << c.texH << " on " << c.screenW << "x" << c.screenH << " mode " << c.mode;
    }
    // Puts the global screen back, or later tests would run on the last case's 500 x 1000.
    Engine::Screen::Reset();
    EXPECT_FLOAT_EQ(SplashHelperUtility::IosRatio(2.0f, 1.0f), 1.0f);
}

TEST(SplashSize, AnUnknownModeIsNotImplemented)
{
    // EXPECT_THROW checks just the type. Catching by hand also checks that the message names the
    // refused value.
    try {
        SplashHelperUtility::CalculateSplashSize({100, 100}, 3);
        FAIL() << "no error";
    } catch (const Corvel::NotImplementedException& e) {
        EXPECT_STREQ(e.what(), "Splash type with value 3 not implemented!");
    }
}

class SplashLoad : public BrimTest::InlineNativeTest {
protected:
    void SetUp() override
    {
        BrimTest::InlineNativeTest::SetUp();
        package_ = BrimTest::FreshDataDir("splash-package");
        Engine::AppPathsConfig paths;
        // Configure takes a whole set of paths, so the two set up by the base fixture are copied
        // over and just the assets path changes.
        paths.contentPath = Engine::AppPaths::ContentPath();
        paths.persistentDataPath = Engine::AppPaths::PersistentDataPath();
        // The image address is worked out from this path, going from the assets folder to
        // res/drawable beside it.
        paths.streamingAssetsPath = package_ + "/assets";
        Engine::AppPaths::Configure(paths);
        Engine::Screen::SetResolution(500, 1000);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not stop the rest of the teardown.
        std::filesystem::remove_all(package_, ignored);
        BrimTest::InlineNativeTest::TearDown();
    }
    // Overwrites an image that is already there, which lets a test swap a good file for a broken
    // one between two loads.
    void PutImage(const std::vector<std::uint8_t>& bytes)
    {
        Engine::Directory::CreateDirectory(package_ + "/res/drawable");
        Engine::File::WriteAllBytes(package_ + "/res/drawable/splash.png", bytes);
    }
    // Encodes a real texture, so the load has to decode a true PNG of known size.
    static std::vector<std::uint8_t> Png(int w, int h) { return Engine::Texture2D(w, h, Engine::TextureFormat::RGBA32, false).EncodeToPNG(); }

    std::string package_;
};

TEST_F(SplashLoad, ReadsTheImageBesideTheAssetsAndSizesItByTheManifestMode)
{
    EXPECT_EQ(SplashHelperAndroid::SplashAddress(), "file://" + package_ + "/res/drawable/splash.png");
    // Ratios 0.2 and 0.1: fitted inside the screen it is enlarged to 500 x 500.
    PutImage(Png(100, 100));
    sim->SetAnswerFor("UtilitiesGetMetaDataInt", SplashHelperAndroid::SplashMetaDataKey, std::int32_t{1});

    SplashHelper splash;
    EXPECT_FLOAT_EQ(splash.SplashSize().x, 0.0f);
    auto texture = splash.LoadSplash();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 100);
    EXPECT_EQ(texture->Height(), 100);
    EXPECT_FALSE(texture->HasMipmaps());
    EXPECT_EQ(texture->wrapMode, Engine::TextureWrapMode::Clamp);
    EXPECT_EQ(texture->hideFlags, Engine::HideFlags::DontSave);
    EXPECT_FLOAT_EQ(splash.SplashSize().x, 500.0f);
    EXPECT_FLOAT_EQ(splash.SplashSize().y, 500.0f);
    // The whole load makes one Java call, and its argument shows which manifest key is read.
    EXPECT_EQ(sim->CallRecordLines(),
              std::vector<std::string>{R"(com.zunkit.Utilities.Utilities.UtilitiesGetMetaDataInt("splash_scaling_mode"))"});
}

TEST_F(SplashLoad, AnImageThatCannotBeReadGivesNoneAndKeepsTheLastSize)
{
    PutImage(Png(8, 8));
    SplashHelperAndroid splash;
    // A first good load gives a size to compare with after the failures.
    ASSERT_NE(splash.LoadSplash(), nullptr);
    const Engine::Vector2 size = splash.SplashSize();

    Engine::LogCapture log;
    // The file exists but cannot be decoded; further down it is missing altogether. Both give null
    // and leave the size alone.
    PutImage({'n', 'o', 't', ' ', 'p', 'n', 'g'});
    EXPECT_EQ(splash.LoadSplash(), nullptr);
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "is no image"));
    std::filesystem::remove(package_ + "/res/drawable/splash.png");
    EXPECT_EQ(splash.LoadSplash(), nullptr);
    EXPECT_FLOAT_EQ(splash.SplashSize().x, size.x);
    EXPECT_FLOAT_EQ(splash.SplashSize().y, size.y);
    EXPECT_EQ(sim->CallsTo("UtilitiesGetMetaDataInt").size(), 1u) << "no mode is read without an image";
}

TEST_F(SplashLoad, AnUnknownManifestModeFailsAfterTheImageWasRead)
{
    PutImage(Png(8, 8));
    sim->SetAnswerFor("UtilitiesGetMetaDataInt", SplashHelperAndroid::SplashMetaDataKey, std::int32_t{3});
    SplashHelperAndroid splash;
    EXPECT_THROW(splash.LoadSplash(), Corvel::NotImplementedException);
    // The size is stored after the mode has been accepted, so the throw leaves it at zero.
    EXPECT_FLOAT_EQ(splash.SplashSize().x, 0.0f);
}

TEST(SplashHelperDummy, ImplementsNothing)
{
    SplashHelperDummy dummy;
    EXPECT_THROW(dummy.SplashSize(), Corvel::NotImplementedException);
    EXPECT_THROW(dummy.LoadSplash(), Corvel::NotImplementedException);
    // Throws even for null, so the dummy cannot be used as a helper that quietly does nothing.
    EXPECT_THROW(dummy.UnloadSplash(nullptr), Corvel::NotImplementedException);
}
