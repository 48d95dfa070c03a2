/*
 * Guards the system popups behind an initialized flag and keeps callbacks in a map under generated
 * ids. Initialize must run first, or the show and hide calls throw. CheckCallback stores a
 * function and returns its id; PopUpManagerCallback later takes that id, removes the entry and
 * runs it. Flag and map share one mutex, and shutdown resets both.
 */
#include "platform/native/ZuSystemPopupManager.h"

#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/math/Guid.h"
#include "engine/types/Exceptions.h"
#include "platform/native/ZuActivity.h"

#include <map>
#include <mutex>

namespace ZunKit {

namespace {

struct Popups {
    std::mutex mutex;
    bool isInitialized = false;
    std::map<std::string, std::function<void()>> sendersCallback;
};

Popups& ThePopups()
{
    static auto* p = new Popups();
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] { ZuSystemPopupManager::ResetForTests(); }), true);
    (void)hooked;
    return *p;
}

// The lock is released on return, so callers go on to the native call without holding it.
void CheckInitialized()
{
    auto& p = ThePopups();
    std::lock_guard lock(p.mutex);
    if (!p.isInitialized) throw Engine::InvalidOperationException(ZuSystemPopupManager::NoSystemPopupManagerText);
}

} // namespace

void ZuSystemPopupManager::Initialize()
{
    auto& p = ThePopups();
    std::lock_guard lock(p.mutex);
    p.isInitialized = true;
}

bool ZuSystemPopupManager::IsInitialized()
{
    auto& p = ThePopups();
    std::lock_guard lock(p.mutex);
    return p.isInitialized;
}

void ZuSystemPopupManager::ShowPopupWithoutButtons(const std::optional<std::string>& title,
                                                   const std::optional<std::string>& message)
{
    CheckInitialized();
    ZuActivity::ShowPopup(CheckText(title), CheckText(message), false, {}, false);
}

// Beyond the check this does nothing: a popup already shown stays as it is.
void ZuSystemPopupManager::HidePopupWithoutButtons() { CheckInitialized(); }

void ZuSystemPopupManager::ShowPopUp(const std::optional<std::string>&, const std::optional<std::string>&,
                                     const std::optional<std::string>&, std::function<void()>)
{
    // The callback is dropped without passing through CheckCallback, so it never runs and
    // WaitingCallbackCount does not grow.
    CheckInitialized();
}

void ZuSystemPopupManager::ShowPopUpWithTwoButtons(const std::optional<std::string>&, const std::optional<std::string>&,
                                                   const std::optional<std::string>&, const std::optional<std::string>&,
                                                   std::function<void()>, std::function<void()>, bool, bool)
{
    CheckInitialized();
}

std::string ZuSystemPopupManager::CheckText(const std::optional<std::string>& value)
{
    // A present but empty string is returned as it is, without the warning.
    if (value) return *value;
    Engine::Debug::LogWarning("Provided value is null");
    return {};
}

std::string ZuSystemPopupManager::CheckCallback(std::function<void()> callback)
{
    // The empty id stands for no callback, and PopUpManagerCallback ignores it.
    if (!callback) return {};
    std::string id = Engine::Guid::NewGuid().ToString();
    auto& p = ThePopups();
    std::lock_guard lock(p.mutex);
    p.sendersCallback[id] = std::move(callback);
    return id;
}

void ZuSystemPopupManager::PopUpManagerCallback(const std::string& callbackName)
{
    if (callbackName.empty()) return;
    std::function<void()> callback;
    {
        auto& p = ThePopups();
        std::lock_guard lock(p.mutex);
        auto it = p.sendersCallback.find(callbackName);
        if (it == p.sendersCallback.end()) return;
        // Taking the entry out under the lock means that two reports of one id run it once, even
        // from two threads. It stays forgotten if the callback throws.
        callback = std::move(it->second);
        p.sendersCallback.erase(it);
    }
    // Runs outside the lock, so the callback may itself register another one through
    // CheckCallback.
    if (callback) callback();
}

std::size_t ZuSystemPopupManager::WaitingCallbackCount()
{
    auto& p = ThePopups();
    std::lock_guard lock(p.mutex);
    return p.sendersCallback.size();
}

void ZuSystemPopupManager::ResetForTests()
{
    auto& p = ThePopups();
    std::lock_guard lock(p.mutex);
    p.isInitialized = false;
    p.sendersCallback.clear();
}

} // namespace ZunKit
