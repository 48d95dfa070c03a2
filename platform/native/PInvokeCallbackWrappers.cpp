/*
 * Keeps callback wrappers alive while native code knows them only by a number. One table, guarded
 * by one mutex, maps each number to a strong reference; ToIntPtr adds an entry, Lookup reads it
 * and Release removes it.
 */
#include "platform/native/PInvokeCallbackWrappers.h"

#include <map>
#include <mutex>

namespace Corvel::InteropServices::PInvoke {

namespace {

struct HandleTable {
    std::mutex mutex;
    std::map<std::intptr_t, std::shared_ptr<CallbackWrapper>> handles;
    std::intptr_t lastNumber = 0;
};

HandleTable& Table()
{
    // Never deleted, so calls arriving during static destruction still find a live mutex and map.
    static auto* table = new HandleTable();
    return *table;
}

// Whether `number` is allocated and is `wrapper`'s. Under the table's lock.
bool IsHeldBy(const HandleTable& t, std::intptr_t number, const CallbackWrapper* wrapper)
{
    auto it = t.handles.find(number);
    return number != 0 && it != t.handles.end() && it->second.get() == wrapper;
}

} // namespace

std::intptr_t CallbackWrapper::ToIntPtr()
{
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    // handle_ keeps its old value after a release, so the table decides whether it still counts. A
    // wrapper whose handle 1 was released gets a new number here, for example 2.
    if (IsHeldBy(t, handle_, this)) return handle_;
    // Incremented before use, so the first number is 1 and 0 stays free to mean no handle.
    handle_ = ++t.lastNumber;
    t.handles.emplace(handle_, shared_from_this());
    return handle_;
}

void CallbackWrapper::Dispose()
{
    if (HoldsHandle()) Release(handle_);
}

bool CallbackWrapper::HoldsHandle() const
{
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    return IsHeldBy(t, handle_, this);
}

std::shared_ptr<CallbackWrapper> CallbackWrapper::Lookup(std::intptr_t number)
{
    if (number == 0) return nullptr;
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.handles.find(number);
    return it == t.handles.end() ? nullptr : it->second;
}

void CallbackWrapper::Release(std::intptr_t number)
{
    // The last reference may be the handle's: it goes after the lock.
    std::shared_ptr<CallbackWrapper> released;
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.handles.find(number);
    // Releasing a number twice, or one never given out, does nothing.
    if (it == t.handles.end()) return;
    released = std::move(it->second);
    t.handles.erase(it);
}

} // namespace Corvel::InteropServices::PInvoke
