/*
 * Keeps the process-wide state behind memory warnings, texture sharing and texture callbacks. The
 * three areas are independent, each with its own mutex and an object made on first use and never
 * destroyed. Callbacks are copied under the lock and run after it is released, so they may call
 * back into the same manager. Shutdown resets the memory warnings; the last shared image and the
 * texture callbacks are kept.
 */
#include "platform/native/ZuNativeManagers.h"

#include "engine/core/Runtime.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <mutex>

namespace ZunKit {

namespace {

struct MemoryWarnings {
    std::mutex mutex;
    bool initialized = false;
    std::vector<ZuMemoryWarningManager::Callback> onMemoryWarning;
};

MemoryWarnings& TheWarnings()
{
    static auto* w = new MemoryWarnings();
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] { ZuMemoryWarningManager::ResetForTests(); }), true);
    (void)hooked;
    return *w;
}

struct Sharing {
    std::mutex mutex;
    ZuSystemSharingManager::Encoded last;
};

Sharing& TheSharing()
{
    static auto* s = new Sharing();
    return *s;
}

struct TextureCallbacks {
    std::mutex mutex;
    ITextureLoader::TextureCallback load;
    ITextureLoader::TextureCallback fail;
};

TextureCallbacks& TheTextureCallbacks()
{
    static auto* t = new TextureCallbacks();
    return *t;
}

// The member pointer picks the load or the fail slot, so both reports share one locking path. A
// Deinit that comes after the copy does not stop this call.
void RunTextureCallback(ITextureLoader::TextureCallback TextureCallbacks::*which, std::intptr_t id, std::intptr_t pointer)
{
    ITextureLoader::TextureCallback callback;
    {
        auto& t = TheTextureCallbacks();
        std::lock_guard lock(t.mutex);
        callback = t.*which;
    }
    if (callback) callback(id, pointer);
}

} // namespace

// ---------------------------------------------------------------- memory warnings

void ZuMemoryWarningManager::RegisterMemoryWarning(Callback callback)
{
    // Must come before the lock below, since Initialize takes the same non-recursive mutex. It
    // also means that a null callback still marks the manager as initialized.
    Initialize();
    if (!callback) return;
    auto& w = TheWarnings();
    std::lock_guard lock(w.mutex);
    w.onMemoryWarning.push_back(std::move(callback));
}

void ZuMemoryWarningManager::UnregisterMemoryWarning(const Callback& callback)
{
    Initialize();
    auto& w = TheWarnings();
    std::lock_guard lock(w.mutex);
    // Removes the first entry with the same pointer, so a callback registered twice needs two
    // removals. Another shared_ptr made around an equal function does not match.
    if (auto it = std::find(w.onMemoryWarning.begin(), w.onMemoryWarning.end(), callback); it != w.onMemoryWarning.end())
        w.onMemoryWarning.erase(it);
}

void ZuMemoryWarningManager::Initialize()
{
    auto& w = TheWarnings();
    std::lock_guard lock(w.mutex);
    w.initialized = true;
}

bool ZuMemoryWarningManager::IsInitialized()
{
    auto& w = TheWarnings();
    std::lock_guard lock(w.mutex);
    return w.initialized;
}

void ZuMemoryWarningManager::MemoryWarningCallback()
{
    std::vector<Callback> callbacks;
    {
        auto& w = TheWarnings();
        std::lock_guard lock(w.mutex);
        // The copied pointers keep the functions alive for this pass: a callback unregistered by
        // an earlier one still runs, and one registered meanwhile waits for the next warning.
        callbacks = w.onMemoryWarning;
    }
    // Registration refuses null pointers but not a pointer to an empty function, which would throw
    // if called. An exception from a callback ends the pass.
    for (const Callback& callback : callbacks)
        if (callback && *callback) (*callback)();
}

void ZuMemoryWarningManager::ResetForTests()
{
    auto& w = TheWarnings();
    std::lock_guard lock(w.mutex);
    w.initialized = false;
    w.onMemoryWarning.clear();
}

// ---------------------------------------------------------------- sharing

void ZuSystemSharingManager::Share(const std::string&, const std::string&, const std::string&) {}

void ZuSystemSharingManager::Share(const std::string&, const std::vector<std::uint8_t>&, int, int, const std::string&) {}

void ZuSystemSharingManager::Share(const std::string&, const Engine::Texture2D& imageTexture, const std::string&)
{
    // Encoding happens before the lock is taken, so LastEncoded never waits for the JPEG work.
    Encoded encoded{imageTexture.EncodeToJPG(100), imageTexture.Width(), imageTexture.Height()};
    auto& s = TheSharing();
    std::lock_guard lock(s.mutex);
    s.last = std::move(encoded);
}

ZuSystemSharingManager::Encoded ZuSystemSharingManager::LastEncoded()
{
    auto& s = TheSharing();
    std::lock_guard lock(s.mutex);
    return s.last;
}

// ---------------------------------------------------------------- textures

void ZuTextureManager::ZuTextureLoader::Init(TextureCallback callbackLoad, TextureCallback callbackFail)
{
    auto& t = TheTextureCallbacks();
    std::lock_guard lock(t.mutex);
    // The pair is shared by all loader instances: a later Init replaces it for each of them, and
    // Deinit on one clears it for the rest.
    t.load = std::move(callbackLoad);
    t.fail = std::move(callbackFail);
}

void ZuTextureManager::ZuTextureLoader::Deinit()
{
    auto& t = TheTextureCallbacks();
    std::lock_guard lock(t.mutex);
    t.load = nullptr;
    t.fail = nullptr;
}

void ZuTextureManager::ZuTextureLoader::OnTextureLoad(std::intptr_t textureId, std::intptr_t newTexturePointer)
{
    RunTextureCallback(&TextureCallbacks::load, textureId, newTexturePointer);
}

void ZuTextureManager::ZuTextureLoader::OnTextureFail(std::intptr_t textureId, std::intptr_t newTexturePointer)
{
    RunTextureCallback(&TextureCallbacks::fail, textureId, newTexturePointer);
}

} // namespace ZunKit
