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
    static auto* table = new HandleTable();
    return *table;
}

} // namespace

std::intptr_t CallbackWrapper::ToIntPtr()
{
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.handles.find(handle_);
    if (handle_ != 0 && it != t.handles.end() && it->second.get() == this) return handle_;
    handle_ = ++t.lastNumber;
    t.handles.emplace(handle_, shared_from_this());
    return handle_;
}

void CallbackWrapper::Dispose()
{
    std::shared_ptr<CallbackWrapper> released;
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.handles.find(handle_);
    if (handle_ == 0 || it == t.handles.end() || it->second.get() != this) return;
    // The last reference may be the handle's: let it go outside the lock.
    released = std::move(it->second);
    t.handles.erase(it);
}

bool CallbackWrapper::HoldsHandle() const
{
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.handles.find(handle_);
    return handle_ != 0 && it != t.handles.end() && it->second.get() == this;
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
    std::shared_ptr<CallbackWrapper> released;
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.handles.find(number);
    if (it == t.handles.end()) return;
    released = std::move(it->second);
    t.handles.erase(it);
}

} // namespace Corvel::InteropServices::PInvoke
