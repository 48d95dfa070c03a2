/*
 * Keeps a list of handler descriptors and calls an action on their handlers in sorted order or in
 * reverse. A walk runs between BeginEnumerate, which sets the mark and sorts if needed, and
 * EndEnumerate, which clears the mark and applies the queued changes. While the mark is set, Add
 * and Remove only queue. The mark is a single flag rather than a depth count, so the end of a
 * nested walk applies the queue while the outer walk is still going, and the loops allow for a
 * list that changes under them.
 */
#include "platform/host/AppLifecycleDispatcher.h"

#include "engine/types/Exceptions.h"

#include <algorithm>

namespace Corvel {

AppLifecycleHandlerDescriptor::AppLifecycleHandlerDescriptor(AppLifecycleHandlerPtr handler, AppHostLayer layer,
                                                             std::int32_t order)
    : handler_(std::move(handler)), layer_(layer), order_(order)
{
    if (!handler_) throw Engine::ArgumentNullException("handler");
}

// The layer decides first and the order only breaks ties: layer 100 with order 5 comes before
// layer 90 with order -1000, and within layer 90 order -1000 comes before order 0.
int AppLifecycleHandlerDescriptorComparer::Compare(const IAppLifecycleHandlerDescriptor& x, const IAppLifecycleHandlerDescriptor& y)
{
    if (x.Layer() > y.Layer()) return -1;
    if (x.Layer() < y.Layer()) return 1;
    if (x.Order() < y.Order()) return -1;
    if (x.Order() > y.Order()) return 1;
    return 0;
}

// The three shorter forms end in the last one and fill in what the caller left out: the
// Application layer and order 0.
AppLifecycleHandlerDescriptorPtr Add(IAppLifecycleDispatcher& dispatcher, AppLifecycleHandlerPtr handler)
{
    return Add(dispatcher, std::move(handler), AppHostLayer::Application, 0);
}

AppLifecycleHandlerDescriptorPtr Add(IAppLifecycleDispatcher& dispatcher, AppLifecycleHandlerPtr handler, std::int32_t order)
{
    return Add(dispatcher, std::move(handler), AppHostLayer::Application, order);
}

AppLifecycleHandlerDescriptorPtr Add(IAppLifecycleDispatcher& dispatcher, AppLifecycleHandlerPtr handler, AppHostLayer layer)
{
    return Add(dispatcher, std::move(handler), layer, 0);
}

AppLifecycleHandlerDescriptorPtr Add(IAppLifecycleDispatcher& dispatcher, AppLifecycleHandlerPtr handler, AppHostLayer layer,
                                     std::int32_t order)
{
    // A null handler throws here, before the dispatcher is touched.
    auto descriptor = std::make_shared<AppLifecycleHandlerDescriptor>(std::move(handler), layer, order);
    dispatcher.Add(descriptor);
    return descriptor;
}

void AppLifecycleDispatcher::Add(AppLifecycleHandlerDescriptorPtr descriptor)
{
    if (!descriptor) throw Engine::ArgumentNullException("descriptor");
    if (isInProgress_) {
        if (!descriptorsToAdd_) descriptorsToAdd_ = std::make_unique<std::vector<AppLifecycleHandlerDescriptorPtr>>();
        // Queued without a duplicate check, which AddNow makes when the walk ends: of two queued
        // descriptors for one new handler, the first is kept.
        descriptorsToAdd_->push_back(std::move(descriptor));
        return;
    }
    AddNow(std::move(descriptor));
}

void AppLifecycleDispatcher::Remove(const AppLifecycleHandlerDescriptorPtr& descriptor)
{
    if (isInProgress_) {
        if (!descriptorsToRemove_) descriptorsToRemove_ = std::make_unique<std::vector<AppLifecycleHandlerDescriptorPtr>>();
        descriptorsToRemove_->push_back(descriptor);
        return;
    }
    RemoveNow(descriptor);
}

void AppLifecycleDispatcher::Remove(const AppLifecycleHandlerPtr& handler)
{
    AppLifecycleHandlerDescriptorPtr descriptor;
    // The lookup covers the live list only, so a handler whose addition is still queued is not
    // found.
    if (TryGetDescriptor(handler, descriptor)) Remove(descriptor);
}

bool AppLifecycleDispatcher::Contains(const AppLifecycleHandlerDescriptorPtr& descriptor) const
{
    return std::find(descriptors_.begin(), descriptors_.end(), descriptor) != descriptors_.end();
}

bool AppLifecycleDispatcher::Contains(const AppLifecycleHandlerPtr& handler) const
{
    AppLifecycleHandlerDescriptorPtr ignored;
    return TryGetDescriptor(handler, ignored);
}

bool AppLifecycleDispatcher::TryGetDescriptor(const AppLifecycleHandlerPtr& handler, AppLifecycleHandlerDescriptorPtr& descriptor) const
{
    for (const auto& d : descriptors_)
        if (d->Handler() == handler) {
            descriptor = d;
            return true;
        }
    descriptor = nullptr;
    return false;
}

void AppLifecycleDispatcher::EnumerateForward(const Action& action)
{
    if (!action) return;
    BeginEnumerate();
    // The size is read again at each step, because a nested walk may have applied changes that
    // grow or shrink the list.
    for (std::size_t i = 0; i < descriptors_.size(); ++i) CallAt(i, action);
    EndEnumerate();
}

void AppLifecycleDispatcher::EnumerateBackward(const Action& action)
{
    if (!action) return;
    BeginEnumerate();
    // The test comes before the decrement, so three entries give 2, 1, 0 and an empty list gives
    // no step. An unsigned index tested with >= 0 would never stop.
    for (std::size_t i = descriptors_.size(); i-- > 0;) CallAt(i, action);
    EndEnumerate();
}

void AppLifecycleDispatcher::EnumerateBackwardSafely(const Action& action, std::vector<std::exception_ptr>& exceptions)
{
    if (!action) return;
    BeginEnumerate();
    for (std::size_t i = descriptors_.size(); i-- > 0;) {
        // The try is inside the loop so that a failure costs only that handler's call, and
        // EndEnumerate is still reached.
        try {
            CallAt(i, action);
        } catch (...) {
            exceptions.push_back(std::current_exception());
        }
    }
    EndEnumerate();
}

void AppLifecycleDispatcher::BeginEnumerate()
{
    isInProgress_ = true;
    SortIfRequired();
}

void AppLifecycleDispatcher::EndEnumerate()
{
    // Taken first: what the applied changes do must not land in the lists being applied.
    auto toRemove = std::move(descriptorsToRemove_);
    auto toAdd = std::move(descriptorsToAdd_);
    isInProgress_ = false;
    // Removals must go first: when a walk replaces a handler's descriptor with a new one, AddNow
    // would drop the new one as a duplicate while the old one is still listed.
    if (toRemove)
        for (const auto& d : *toRemove) RemoveNow(d);
    if (toAdd)
        for (auto& d : *toAdd) AddNow(std::move(d));
}

void AppLifecycleDispatcher::AddNow(AppLifecycleHandlerDescriptorPtr descriptor)
{
    // Duplicates are judged by handler object, so adding a handler again with another layer or
    // order does not move it; its old descriptor has to be removed first.
    if (Contains(descriptor->Handler())) return;
    descriptors_.push_back(std::move(descriptor));
    isSorted_ = false;
}

void AppLifecycleDispatcher::RemoveNow(const AppLifecycleHandlerDescriptorPtr& descriptor)
{
    auto it = std::find(descriptors_.begin(), descriptors_.end(), descriptor);
    if (it == descriptors_.end()) return;
    descriptors_.erase(it);
    isSorted_ = false;
}

void AppLifecycleDispatcher::SortIfRequired()
{
    if (isSorted_) return;
    // Not stable: descriptors with equal layer and order keep no defined order.
    std::sort(descriptors_.begin(), descriptors_.end(), AppLifecycleHandlerDescriptorComparer());
    isSorted_ = true;
}

void AppLifecycleDispatcher::CallAt(std::size_t index, const Action& action)
{
    if (index >= descriptors_.size()) return;
    // Held for the call: a nested walk may drop it from the list meanwhile.
    AppLifecycleHandlerDescriptorPtr descriptor = descriptors_[index];
    action(*descriptor->Handler());
}

} // namespace Corvel
