// Typed values under dotted keys ("app.currency.gold"), held in memory as a tree and
// mirrored, on request, to the preferences under the whole key; listeners of a key hear
// (old, new) on every set.
#pragma once

#include "engine/core/DateTime.h"
#include "framework/startup/Initialization.h"
#include "framework/storage/CustomPlayerPrefs.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace Corvel {

// A value read as another type than the one it was stored with.
class InvalidCastException : public std::bad_cast {
public:
    explicit InvalidCastException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

using StateCallback = std::function<void(const std::any& oldValue, const std::any& newValue)>;

class DataState {
public:
    struct StateLeaf {
        std::map<std::string, std::any> values;
        std::map<std::string, std::unique_ptr<StateLeaf>> leaves;
        StateLeaf* parent = nullptr;
    };
    struct StateListener {
        StateCallback UpdateCallback;
        std::string GroupName;
        std::string ListenValue;
    };

    template <class T>
    void Set(const std::string& valueName, T value)
    {
        T old{};
        TryGet(valueName, old);
        SetAny(valueName, std::any(value), std::any(old));
    }
    // False (and the type's default) when absent; a stored value of another type throws.
    template <class T>
    bool TryGet(const std::string& valueName, T& value) const
    {
        const std::any* stored = Find(valueName);
        if (!stored) {
            value = T{};
            return false;
        }
        const T* typed = std::any_cast<T>(stored);
        if (!typed)
            throw InvalidCastException("Specified cast is not valid: '" + valueName + "' holds another type");
        value = *typed;
        return true;
    }
    template <class T>
    T Get(const std::string& valueName) const
    {
        T value{};
        TryGet(valueName, value);
        return value;
    }

    // Stores and tells the listeners of the key, in the order they were added.
    void SetAny(const std::string& valueName, std::any value, const std::any& oldValue);
    const std::any* Find(const std::string& valueName) const;
    // Removes the value and the child node of the same name, with everything under it;
    // nothing when the value is absent. No listener is called.
    void Remove(const std::string& valueName);

    void AddListener(const std::string& valueName, StateCallback callback);
    // Removes the first listener of the key only.
    void RemoveListener(const std::string& valueName);
    std::vector<StateListener> GetListeners(const std::string& valueName) const;
    void Listen(const std::string& groupName) { currentGroup_ = groupName; }
    void Stop(const std::string& groupName);

private:
    static std::vector<std::string> Split(const std::string& key);

    std::vector<StateListener> listeners_;
    StateLeaf leaf_;
    std::string currentGroup_ = "default";
};

// How one value type is written to and read from the preferences.
struct PrefsCodec {
    std::function<void(const std::string& key, const std::any& value)> write;
    std::function<std::any(const std::string& key, const std::any& defaultValue)> read;
};

template <class T>
const PrefsCodec& CodecFor()
{
    static const PrefsCodec codec = [] {
        PrefsCodec c;
        if constexpr (std::is_same_v<T, int>) {
            c.write = [](const std::string& k, const std::any& v) { CustomPlayerPrefs::SetInt(k, std::any_cast<int>(v)); };
            c.read = [](const std::string& k, const std::any& d) { return std::any(CustomPlayerPrefs::GetInt(k, std::any_cast<int>(d))); };
        } else if constexpr (std::is_same_v<T, float>) {
            c.write = [](const std::string& k, const std::any& v) { CustomPlayerPrefs::SetFloat(k, std::any_cast<float>(v)); };
            c.read = [](const std::string& k, const std::any& d) { return std::any(CustomPlayerPrefs::GetFloat(k, std::any_cast<float>(d))); };
        } else if constexpr (std::is_same_v<T, std::string>) {
            c.write = [](const std::string& k, const std::any& v) { CustomPlayerPrefs::SetString(k, std::any_cast<std::string>(v)); };
            c.read = [](const std::string& k, const std::any& d) {
                return std::any(CustomPlayerPrefs::GetString(k, std::any_cast<std::string>(d)));
            };
        } else if constexpr (std::is_same_v<T, bool>) {
            c.write = [](const std::string& k, const std::any& v) { CustomPlayerPrefs::SetBool(k, std::any_cast<bool>(v)); };
            c.read = [](const std::string& k, const std::any& d) { return std::any(CustomPlayerPrefs::GetBool(k, std::any_cast<bool>(d))); };
        } else if constexpr (std::is_same_v<T, Engine::DateTime>) {
            c.write = [](const std::string& k, const std::any& v) { CustomPlayerPrefs::SetDateTime(k, std::any_cast<Engine::DateTime>(v)); };
            c.read = [](const std::string& k, const std::any& d) {
                return std::any(CustomPlayerPrefs::GetDateTime(k, std::any_cast<Engine::DateTime>(d)));
            };
        } else {
            c.write = [](const std::string& k, const std::any& v) {
                CustomPlayerPrefs::SetString(k, CustomPlayerPrefs::ToJsonText(std::any_cast<T>(v)));
            };
            c.read = [](const std::string& k, const std::any& d) {
                const std::string text = CustomPlayerPrefs::GetString(k);
                if (text.empty()) return d;
                T value{};
                if (!CustomPlayerPrefs::ReadJsonText(text, value, false)) {
                    CustomDebug::LogError("[DataStateService] Get: the stored value of '" + k + "' cannot be read");
                    return d;
                }
                return std::any(value);
            };
        }
        return c;
    }();
    return codec;
}

class IDataStateService {
public:
    virtual ~IDataStateService() = default;

    template <class T>
    T Get(const std::string& path, T defaultValue)
    {
        T value{};
        if (State().TryGet(path, value)) return value;
        std::any read = CodecFor<T>().read(path, std::any(defaultValue));
        Set<T>(path, std::any_cast<T>(read), false);
        return State().template Get<T>(path);
    }
    template <class T>
    bool TryGet(const std::string& path, T& value)
    {
        return State().TryGet(path, value);
    }
    template <class T>
    void Set(const std::string& path, T value, bool writeToPrefs)
    {
        if (writeToPrefs) CodecFor<T>().write(path, std::any(value));
        State().Set<T>(path, std::move(value));
    }
    virtual void Remove(const std::string& path) = 0;
    virtual void AddListener(const std::string& valueName, StateCallback callback) = 0;
    virtual void RemoveListener(const std::string& valueName) = 0;

protected:
    virtual DataState& State() = 0;
};

// Whichever comes first, Instance() or the initialization queue, makes the one tree of
// the process: a service that the queue starts while another one is already in use
// works on that one's tree and listeners, so a value set through either is seen
// through both.
class DataStateService final : public Engine::Object, public IDataStateService, public Modules::General::IInitializableService {
public:
    // The cached service, else the one in the static registry, else a new one that
    // registers itself there.
    static std::shared_ptr<IDataStateService> Instance();

    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;
    void Remove(const std::string& path) override;
    void AddListener(const std::string& valueName, StateCallback callback) override { state_->AddListener(valueName, std::move(callback)); }
    void RemoveListener(const std::string& valueName) override { state_->RemoveListener(valueName); }

    static void ResetForTests();

protected:
    DataState& State() override { return *state_; }

private:
    std::shared_ptr<DataState> state_ = std::make_shared<DataState>();
};

} // namespace Corvel
