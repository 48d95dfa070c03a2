// The lifecycle dispatcher: the handlers an application host tells when the application
// launches, resumes, pauses and quits, each with a layer and an order.
//
//   auto descriptor = Add(dispatcher, storageService, AppHostLayer::PostInternal, -1000);
//   dispatcher.EnumerateForward([](IAppLifecycleHandler& h) { h.OnAppLaunch(); });
//
// Walks go forward (highest layer first, then lowest order first) for launch and resume
// and backward for pause and quit, so what starts first stops last. Adds and removes
// asked for during a walk wait until it ends: removals first, then additions, each in
// the order asked. A plain walk that an exception leaves applies nothing and keeps its
// walk mark, so such changes keep waiting until the next walk completes; only the safe
// backward walk goes on past a failing handler. Main thread only: no locks are taken.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace Corvel {

// Higher layers start first and stop last.
enum class AppHostLayer : std::int32_t {
    Application = 0,
    Default = 0,
    PreApplication = 10,
    PostInternal = 90,
    Internal = 100,
};

class IAppLifecycleHandler {
public:
    virtual ~IAppLifecycleHandler() = default;
    virtual void OnAppLaunch() = 0;
    virtual void OnAppResume() = 0;
    virtual void OnAppPause() = 0;
    virtual void OnAppQuit() = 0;
};

using AppLifecycleHandlerPtr = std::shared_ptr<IAppLifecycleHandler>;

class IAppLifecycleHandlerDescriptor {
public:
    virtual ~IAppLifecycleHandlerDescriptor() = default;
    virtual const AppLifecycleHandlerPtr& Handler() const = 0;
    virtual AppHostLayer Layer() const = 0;
    virtual std::int32_t Order() const = 0;
};

using AppLifecycleHandlerDescriptorPtr = std::shared_ptr<IAppLifecycleHandlerDescriptor>;

class AppLifecycleHandlerDescriptor final : public IAppLifecycleHandlerDescriptor {
public:
    // Engine::ArgumentNullException for a null handler.
    AppLifecycleHandlerDescriptor(AppLifecycleHandlerPtr handler, AppHostLayer layer, std::int32_t order);

    const AppLifecycleHandlerPtr& Handler() const override { return handler_; }
    AppHostLayer Layer() const override { return layer_; }
    std::int32_t Order() const override { return order_; }

private:
    AppLifecycleHandlerPtr handler_;
    AppHostLayer layer_;
    std::int32_t order_;
};

// Layer from high to low, then order from low to high.
struct AppLifecycleHandlerDescriptorComparer {
    // -1 when x comes first, 1 when y does, 0 when both layer and order are equal.
    static int Compare(const IAppLifecycleHandlerDescriptor& x, const IAppLifecycleHandlerDescriptor& y);
    bool operator()(const AppLifecycleHandlerDescriptorPtr& x, const AppLifecycleHandlerDescriptorPtr& y) const
    {
        return Compare(*x, *y) < 0;
    }
};

class IAppLifecycleDispatcher {
public:
    virtual ~IAppLifecycleDispatcher() = default;
    // The live list only: pending additions are not counted.
    virtual int Count() const = 0;
    // Engine::ArgumentNullException for a null descriptor. Outside a walk a descriptor of
    // a handler object that is registered already is ignored.
    virtual void Add(AppLifecycleHandlerDescriptorPtr descriptor) = 0;
    // By identity.
    virtual void Remove(const AppLifecycleHandlerDescriptorPtr& descriptor) = 0;
    // The handler's descriptor, when it has one.
    virtual void Remove(const AppLifecycleHandlerPtr& handler) = 0;
    virtual bool Contains(const AppLifecycleHandlerDescriptorPtr& descriptor) const = 0;
    virtual bool Contains(const AppLifecycleHandlerPtr& handler) const = 0;
    // The first live descriptor of that handler object (true), else null (false).
    virtual bool TryGetDescriptor(const AppLifecycleHandlerPtr& handler, AppLifecycleHandlerDescriptorPtr& descriptor) const = 0;
};

// The shortcuts: each makes a descriptor, adds it and returns it, also when the dispatcher
// ignored it as a duplicate.
AppLifecycleHandlerDescriptorPtr Add(IAppLifecycleDispatcher& dispatcher, AppLifecycleHandlerPtr handler);
AppLifecycleHandlerDescriptorPtr Add(IAppLifecycleDispatcher& dispatcher, AppLifecycleHandlerPtr handler, std::int32_t order);
AppLifecycleHandlerDescriptorPtr Add(IAppLifecycleDispatcher& dispatcher, AppLifecycleHandlerPtr handler, AppHostLayer layer);
AppLifecycleHandlerDescriptorPtr Add(IAppLifecycleDispatcher& dispatcher, AppLifecycleHandlerPtr handler, AppHostLayer layer,
                                     std::int32_t order);

class AppLifecycleDispatcher final : public IAppLifecycleDispatcher {
public:
    using Action = std::function<void(IAppLifecycleHandler&)>;

    int Count() const override { return static_cast<int>(descriptors_.size()); }
    void Add(AppLifecycleHandlerDescriptorPtr descriptor) override;
    void Remove(const AppLifecycleHandlerDescriptorPtr& descriptor) override;
    void Remove(const AppLifecycleHandlerPtr& handler) override;
    bool Contains(const AppLifecycleHandlerDescriptorPtr& descriptor) const override;
    bool Contains(const AppLifecycleHandlerPtr& handler) const override;
    bool TryGetDescriptor(const AppLifecycleHandlerPtr& handler, AppLifecycleHandlerDescriptorPtr& descriptor) const override;

    // The walks; an empty action does nothing at all.
    void EnumerateForward(const Action& action);
    void EnumerateBackward(const Action& action);
    // Each handler's exception is appended to `exceptions` and the walk goes on.
    void EnumerateBackwardSafely(const Action& action, std::vector<std::exception_ptr>& exceptions);

    // A walk by hand: the first marks it and sorts when needed; the second applies the
    // pending changes and ends it.
    void BeginEnumerate();
    void EndEnumerate();

    bool IsInProgress() const { return isInProgress_; }
    // The live list in its current order.
    const std::vector<AppLifecycleHandlerDescriptorPtr>& Descriptors() const { return descriptors_; }

private:
    void AddNow(AppLifecycleHandlerDescriptorPtr descriptor);
    void RemoveNow(const AppLifecycleHandlerDescriptorPtr& descriptor);
    void SortIfRequired();
    // Calls the action on the live descriptor at `index` when there still is one: a
    // nested walk may have changed the list.
    void CallAt(std::size_t index, const Action& action);

    std::vector<AppLifecycleHandlerDescriptorPtr> descriptors_;
    std::unique_ptr<std::vector<AppLifecycleHandlerDescriptorPtr>> descriptorsToAdd_;
    std::unique_ptr<std::vector<AppLifecycleHandlerDescriptorPtr>> descriptorsToRemove_;
    bool isSorted_ = true;
    bool isInProgress_ = false;
};

} // namespace Corvel
