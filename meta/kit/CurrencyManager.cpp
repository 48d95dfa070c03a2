/*
 * Reads and writes currency balances through the data-state service and keeps the manager's list
 * of currencies. A balance has no copy in the object, so two Currency objects with the same key
 * share it. List look-ups go through one search that takes the first match and skips null entries.
 */
#include "meta/kit/CurrencyManager.h"

#include "engine/content/Serialization.h"
#include "engine/types/Exceptions.h"
#include "framework/startup/Initialization.h"
#include "framework/storage/DataState.h"

#include <algorithm>

namespace Modules::Quillon::CurrencyManager {

int Currency::Value() const { return Corvel::DataStateService::Instance()->Get<int>(DataStateKey(), 0); }

void Currency::SetValue(int value)
{
    // Read before the store, or the old balance would be lost. With 5 stored, SetValue(-3) stores
    // 0 and emits (5, -3); a listener calling Value() meanwhile reads the stored balance. Setting
    // an unchanged value emits too.
    const int old = Value();
    Corvel::DataStateService::Instance()->Set<int>(DataStateKey(), std::max(value, 0), true);
    onChange_.Emit(old, value);
}

// The key follows Id(): "gold" gives "app.currency.gold". A changed id reads another balance, and
// the old one stays under its key.
std::string Currency::DataStateKey() const { return std::string(KeyPrefix) + "." + Id(); }

namespace {

// A template so that the const Get receives a const iterator, while Set and Remove receive one
// they can write or erase through.
template <class List>
auto FindById(List& list, const std::string& id)
{
    return std::find_if(list.begin(), list.end(), [&id](const CurrencyPtr& c) { return c && c->Id() == id; });
}

} // namespace

CurrencyPtr CurrencyManager::Get(const std::string& id) const
{
    auto found = FindById(currencies, id);
    return found == currencies.end() ? nullptr : *found;
}

void CurrencyManager::Set(const std::string& id, CurrencyPtr currency)
{
    auto found = FindById(currencies, id);
    if (found == currencies.end()) currencies.push_back(std::move(currency));
    else *found = std::move(currency);
}

void CurrencyManager::Add(CurrencyPtr currency)
{
    const std::string id = currency ? currency->Id() : std::string();
    // Checked before the append, so a refused currency leaves the list as it was.
    if (Contains(id)) throw Engine::ArgumentException("Currency with id " + id + " already exists");
    currencies.push_back(std::move(currency));
}

// A later duplicate then becomes the one Get finds. The stored balance is not touched.
void CurrencyManager::Remove(const std::string& id)
{
    auto found = FindById(currencies, id);
    if (found != currencies.end()) currencies.erase(found);
}

} // namespace Modules::Quillon::CurrencyManager

using namespace Modules::Quillon::CurrencyManager;

BRIM_INTERFACE(ICurrencyManager, "Modules.Quillon.CurrencyManager")
BRIM_RECORD(Currency, "Modules.Quillon.CurrencyManager")
BRIM_ASSET(CurrencyManager, "Modules.Quillon.CurrencyManager",
           .Implements<ICurrencyManager>()
               .Attribute(Modules::General::InitQueueServiceAttribute(ICurrencyManager::InitQueueOrder,
                                                                      Engine::TypeOf<ICurrencyManager>())))
