// The engine's static splash image, loaded from the application package into a texture,
// and the size to draw it at so that it matches the splash the platform showed at start.
//
//   SplashHelper splash;
//   if (auto texture = splash.LoadSplash()) Draw(texture, splash.SplashSize());
//
// Scaling modes (the int of the manifest's meta-data entry SplashMetaDataKey): 0 centre
// without enlarging, 1 fit inside the screen, 2 fill the screen.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/render/Texture2D.h"

#include <memory>
#include <string>

namespace ZunKit {

class ISplashHelper {
public:
    virtual ~ISplashHelper() = default;
    // Width and height in pixels: of the last successful load, zero before.
    virtual Engine::Vector2 SplashSize() const = 0;
    // The image, or null when it cannot be read. Blocks the caller until it is read.
    virtual std::shared_ptr<Engine::Texture2D> LoadSplash() = 0;
    virtual void UnloadSplash(const std::shared_ptr<Engine::Texture2D>& texture) = 0;
};

class SplashHelperUtility {
public:
    // (width, height) / ratio by the Android rule of `splashType`;
    // Corvel::NotImplementedException "Splash type with value {0} not implemented!" for a
    // mode other than 0, 1, 2. Uses the engine's screen size.
    static Engine::Vector2 CalculateSplashSize(Engine::Vector2 textureSize, int splashType);
    // Mode 0: max(w, h, 1); 1: max(w, h); 2: min(w, h), of the texture-to-screen ratios.
    static float AndroidRatio(float widthRatio, float heightRatio, int splashType);
    static float IosRatio(float widthRatio, float heightRatio);
};

// The loader over the package and the manifest.
class SplashHelperAndroid final : public ISplashHelper {
public:
    static constexpr const char* GetMetaDataMethodName = "UtilitiesGetMetaDataInt";
    static constexpr const char* SplashMetaDataKey = "splash_scaling_mode";
    static constexpr const char* SplashImageName = "splash.png";
    // The longest a load may block before it gives none.
    static constexpr double LoadTimeoutSeconds = 2.0;

    // file://<streaming-assets folder without its last component>/res/drawable/splash.png
    static std::string SplashAddress();

    Engine::Vector2 SplashSize() const override { return splashSize_; }
    // Reads the image, then the scaling mode; a mode other than 0, 1, 2 fails with the
    // not-implemented error and leaves SplashSize as it was.
    std::shared_ptr<Engine::Texture2D> LoadSplash() override;
    // The caller destroys the texture.
    void UnloadSplash(const std::shared_ptr<Engine::Texture2D>&) override {}

private:
    Engine::Vector2 splashSize_;
};

// Forwards to a SplashHelperAndroid made on first use.
class SplashHelper final : public ISplashHelper {
public:
    Engine::Vector2 SplashSize() const override;
    std::shared_ptr<Engine::Texture2D> LoadSplash() override;
    void UnloadSplash(const std::shared_ptr<Engine::Texture2D>& texture) override;

private:
    ISplashHelper& Implementor() const;
    mutable std::unique_ptr<ISplashHelper> splashHelperImplementor_;
};

// Every operation fails with Corvel::NotImplementedException.
class SplashHelperDummy final : public ISplashHelper {
public:
    Engine::Vector2 SplashSize() const override;
    std::shared_ptr<Engine::Texture2D> LoadSplash() override;
    void UnloadSplash(const std::shared_ptr<Engine::Texture2D>& texture) override;
};

} // namespace ZunKit
