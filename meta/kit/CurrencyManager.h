// The kit's currencies: named integer balances kept in the data-state service under
// "app.currency.<id>" (and, through it, in the preferences), so each survives restarts
// and can be watched by key. The manager asset lists the currencies a game uses; list
// changes made at run time stay in memory. Main thread.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/content/Asset.h"
#include "engine/render/Sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace Modules::Quillon::CurrencyManager {

class Currency : public Engine::Object {
public:
    static constexpr const char* KeyPrefix = "app.currency";

    std::string id;
    std::shared_ptr<Engine::Sprite> icon;
    // Template of the currency's trail effect.
    Engine::Handle<Engine::GameObject> trails;
    BRIM_FIELDS(id, icon, trails)

    Currency() = default;
    explicit Currency(std::string currencyId) : id(std::move(currencyId)) {}

    virtual const std::string& Id() const { return id; }
    virtual void SetId(const std::string& value) { id = value; }
    // The stored balance; 0 when nothing is stored.
    virtual int Value() const;
    // Stores max(value, 0), then raises OnChange(old, value) with the value as asked.
    virtual void SetValue(int value);
    // KeyPrefix + "." + id.
    virtual std::string DataStateKey() const;

    const std::shared_ptr<Engine::Sprite>& Icon() const { return icon; }
    Engine::GameObject* Trails() const { return trails.Get(); }
    // (old value, new value as requested), after every set.
    Engine::Signal<int, int>& OnChange() { return onChange_; }

    explicit operator int() const { return Value(); }

private:
    Engine::Signal<int, int> onChange_;
};

// Change the balance by n (the setter keeps it at 0 or more) and give the same currency.
inline Currency& operator+(Currency& currency, int n)
{
    currency.SetValue(currency.Value() + n);
    return currency;
}
inline Currency& operator-(Currency& currency, int n)
{
    currency.SetValue(currency.Value() - n);
    return currency;
}

using CurrencyPtr = std::shared_ptr<Currency>;

class ICurrencyManager {
public:
    static constexpr int InitQueueOrder = 22;

    virtual ~ICurrencyManager() = default;
    // The first currency with that id (ordinal), or none.
    virtual CurrencyPtr Get(const std::string& id) const = 0;
    // Replaces the first currency with that id, else appends; the entry's own id is not
    // compared with `id`.
    virtual void Set(const std::string& id, CurrencyPtr currency) = 0;
    // ArgumentException "Currency with id <id> already exists" for a taken id.
    virtual void Add(CurrencyPtr currency) = 0;
    // The first currency with that id; nothing when there is none.
    virtual void Remove(const std::string& id) = 0;
    virtual bool Contains(const std::string& id) const = 0;
};

class CurrencyManager : public Engine::ScriptableObject, public ICurrencyManager {
public:
    std::vector<CurrencyPtr> currencies;
    BRIM_FIELDS(currencies)

    CurrencyPtr Get(const std::string& id) const override;
    void Set(const std::string& id, CurrencyPtr currency) override;
    void Add(CurrencyPtr currency) override;
    void Remove(const std::string& id) override;
    bool Contains(const std::string& id) const override { return Get(id) != nullptr; }

    CurrencyPtr operator[](const std::string& id) const { return Get(id); }
};

} // namespace Modules::Quillon::CurrencyManager
