/*
 * Loads the app's splash image from its resource folder into a texture and works out the size to
 * draw it at. SplashHelper forwards to an implementor made on first use, which is the Android one.
 * That one reads the file through a web request, asks the Java side for the splash mode and
 * derives the size from texture, screen and mode. The size is set only by a successful LoadSplash,
 * so load first and ask for the size afterwards.
 */
#include "platform/native/SplashHelper.h"

#include "engine/core/Application.h"
#include "engine/io/Path.h"
#include "engine/log/Debug.h"
#include "engine/render/Screen.h"
#include "engine/web/WebRequest.h"
#include "framework/common/BuildInfo.h"
#include "platform/native/ZuActivity.h"
#include "platform/native/ZuAndroidJavaSingletone.h"

#include <algorithm>

namespace ZunKit {

// ---------------------------------------------------------------- sizes

float SplashHelperUtility::AndroidRatio(float widthRatio, float heightRatio, int splashType)
{
    // The result is a divisor. The larger ratio fits the whole image on the screen, the smaller
    // one makes it cover the screen, and the extra 1.0 in case 0 keeps a small image from being
    // enlarged.
    switch (splashType) {
    case 0: return std::max({widthRatio, heightRatio, 1.0f});
    case 1: return std::max(widthRatio, heightRatio);
    case 2: return std::min(widthRatio, heightRatio);
    default: throw Corvel::NotImplementedException("Splash type with value " + std::to_string(splashType) + " not implemented!");
    }
}

// Same choice as splash type 2: the image covers the screen.
float SplashHelperUtility::IosRatio(float widthRatio, float heightRatio) { return std::min(widthRatio, heightRatio); }

Engine::Vector2 SplashHelperUtility::CalculateSplashSize(Engine::Vector2 textureSize, int splashType)
{
    const float widthRatio = textureSize.x / static_cast<float>(Engine::Screen::Width());
    const float heightRatio = textureSize.y / static_cast<float>(Engine::Screen::Height());
    // A 500x250 texture on a 1000x1000 screen has ratios 0.5 and 0.25. Type 0 divides by 1 and
    // keeps 500x250, type 1 divides by 0.5 for 1000x500, and type 2 divides by 0.25 for 2000x1000.
    const float ratio = AndroidRatio(widthRatio, heightRatio, splashType);
    return {textureSize.x / ratio, textureSize.y / ratio};
}

// ---------------------------------------------------------------- Android

std::string SplashHelperAndroid::SplashAddress()
{
    // GetDirectoryName drops the last part of the streaming assets path, so res is looked for
    // beside that folder.
    return "file://" + Engine::Path::GetDirectoryName(Engine::Application::StreamingAssetsPath()) + "/res/drawable/" +
           SplashImageName;
}

std::shared_ptr<Engine::Texture2D> SplashHelperAndroid::LoadSplash()
{
    const std::string address = SplashAddress();
    auto request = Engine::WebRequest::Get(address);
    request->SendWebRequest();
    std::shared_ptr<Engine::Texture2D> texture;
    // Blocks the caller until the request ends or the time is up. A timeout and undecodable data
    // are logged; a network or HTTP error gives null without a message.
    if (!request->WaitForCompletion(LoadTimeoutSeconds)) {
        Engine::Debug::LogWarning("The splash image " + address + " was not read within " +
                                  std::to_string(static_cast<int>(LoadTimeoutSeconds)) + " s");
    } else if (!request->IsNetworkError() && !request->IsHttpError() && request->downloadHandler) {
        texture = std::make_shared<Engine::Texture2D>(4, 4, Engine::TextureFormat::RGBA32, false);
        if (!texture->LoadImage(request->downloadHandler->Data())) {
            Engine::Debug::LogWarning("The splash image " + address + " is no image");
            texture.reset();
        }
    }
    // Disposed only after LoadImage has read the downloaded data, and before the early return, so
    // a failed load releases the request too.
    request->Dispose();
    if (!texture) return nullptr;

    texture->hideFlags = Engine::HideFlags::DontSave;
    texture->wrapMode = Engine::TextureWrapMode::Clamp;
    try {
        // A mode other than 0, 1 or 2 makes the size calculation throw, which also ends in the
        // catch below.
        const int mode = ZuAndroidJavaSingletone<Utilities>::CallStatic<std::int32_t>(GetMetaDataMethodName, {std::string(SplashMetaDataKey)});
        splashSize_ = SplashHelperUtility::CalculateSplashSize(
            {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())}, mode);
    } catch (...) {
        // Nobody else holds the texture: it goes with the error.
        texture.reset();
        throw;
    }
    return texture;
}

// ---------------------------------------------------------------- forwarding and dummy

ISplashHelper& SplashHelper::Implementor() const
{
    // Made once and kept, so the size stored by LoadSplash is still there when SplashSize asks the
    // same object.
    if (!splashHelperImplementor_) splashHelperImplementor_ = std::make_unique<SplashHelperAndroid>();
    return *splashHelperImplementor_;
}

Engine::Vector2 SplashHelper::SplashSize() const { return Implementor().SplashSize(); }
std::shared_ptr<Engine::Texture2D> SplashHelper::LoadSplash() { return Implementor().LoadSplash(); }
void SplashHelper::UnloadSplash(const std::shared_ptr<Engine::Texture2D>& texture) { Implementor().UnloadSplash(texture); }

// The dummy has no working fallback: each of its calls throws.
Engine::Vector2 SplashHelperDummy::SplashSize() const { throw Corvel::NotImplementedException(); }
std::shared_ptr<Engine::Texture2D> SplashHelperDummy::LoadSplash() { throw Corvel::NotImplementedException(); }
void SplashHelperDummy::UnloadSplash(const std::shared_ptr<Engine::Texture2D>&) { throw Corvel::NotImplementedException(); }

} // namespace ZunKit
