// The small managers of the makers' native library, as they are on Android: the rate
// popup, the swipe history, memory warnings, sharing and native texture loading. Most of
// them are thin here: they answer fixed values or do nothing; the memory warnings only
// call back what was registered when the callback is run.
#pragma once

#include "engine/threading/CancellationToken.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Texture2D;
}

namespace ZunKit {

class ZuRatePopupManager {
public:
    static bool IsAvalaiblePopUp() { return false; }
    static void ShowPopUp() {}
};

class ZuSwipeHandlerManager {
public:
    static void Update() {}
    static std::string PopHistory() { return {}; }
};

// Callbacks to run when the system reports low memory. Any thread.
class ZuMemoryWarningManager {
public:
    using ZuMemoryManagerDelegate = void (*)();
    using Callback = std::shared_ptr<std::function<void()>>;

    // Initialize, then add (removal compares the pointer).
    static void RegisterMemoryWarning(Callback callback);
    static void UnregisterMemoryWarning(const Callback& callback);
    // Once; there is no native hook.
    static void Initialize();
    static bool IsInitialized();
    // Runs the registered callbacks in order of registration.
    static void MemoryWarningCallback();
    static void ResetForTests();
};

class ZuSystemSharingManager {
public:
    static void Share(const std::string& text, const std::string& imagePath, const std::string& url);
    static void Share(const std::string& text, const std::vector<std::uint8_t>& imageBytes, int widthImage, int heightImage,
                      const std::string& url);
    // Encodes the texture as JPEG of quality 100 and reads its size; nothing is sent.
    static void Share(const std::string& text, const Engine::Texture2D& imageTexture, const std::string& url);

    // What the last texture share encoded (tests).
    struct Encoded {
        std::vector<std::uint8_t> jpeg;
        int width = 0;
        int height = 0;
    };
    static Encoded LastEncoded();
};

struct ZuTextureInfo {
    bool exist = false;
    int width = 0;
    int height = 0;
};

class ITextureLoader {
public:
    using TextureCallback = std::function<void(std::intptr_t textureId, std::intptr_t newTexturePointer)>;
    virtual ~ITextureLoader() = default;
    virtual void Init(TextureCallback callbackLoad, TextureCallback callbackFail) = 0;
    virtual ZuTextureInfo GetInfo(const std::string& imagePath) = 0;
    virtual std::intptr_t LoadTexture(const std::string& imagePath, bool doMipMaps) = 0;
    virtual std::intptr_t LoadTextureAsync(const std::string& imagePath, bool doMipMaps) = 0;
    virtual void ReleaseTexture(std::intptr_t texturePointer) = 0;
    virtual void Deinit() = 0;
};

class ZuTextureManager {
public:
    // The entry the engine runs when the application starts: no loader is registered.
    static void OnApplicationStart() {}

    // Loads nothing: every image is missing.
    class ZuTextureLoader final : public ITextureLoader {
    public:
        void Init(TextureCallback callbackLoad, TextureCallback callbackFail) override;
        void Deinit() override;
        ZuTextureInfo GetInfo(const std::string&) override { return {}; }
        std::intptr_t LoadTexture(const std::string&, bool) override { return 0; }
        std::intptr_t LoadTextureAsync(const std::string&, bool) override { return 0; }
        void ReleaseTexture(std::intptr_t) override {}

        // The native side's reports: the stored callback runs when there is one.
        static void OnTextureLoad(std::intptr_t textureId, std::intptr_t newTexturePointer);
        static void OnTextureFail(std::intptr_t textureId, std::intptr_t newTexturePointer);
    };
};

// The store's cancellation source for its asynchronous work; no behaviour of its own.
class EngineCancellationTokenSource : public Engine::CancellationTokenSource {};

} // namespace ZunKit
