/*
 * Keeps data sources in a list and looks them up by identifier with a linear search. Add refuses
 * an identifier already taken, so a search has at most one match as long as sources keep their
 * identifiers. Bulk operations share one loop that collects errors until every source has had its
 * turn.
 */
#include "platform/storage/DataSourceHub.h"

#include "engine/types/Exceptions.h"
#include "platform/host/AggregateException.h"

#include <algorithm>

namespace Corvel {

std::vector<DataSourcePtr>::const_iterator DataSourceHub::Find(const std::string& identifier) const
{
    return std::find_if(dataSources_.begin(), dataSources_.end(),
                        [&](const DataSourcePtr& source) { return source->Identifier() == identifier; });
}

void DataSourceHub::Add(DataSourcePtr source)
{
    // Find dereferences every entry, so a null must never get into the list.
    if (!source) throw Engine::ArgumentNullException("item");
    if (Contains(source->Identifier()))
        throw Engine::ArgumentException("An item with the same key has already been added. Key: " + source->Identifier());
    dataSources_.push_back(std::move(source));
}

bool DataSourceHub::Contains(const DataSourcePtr& source) const
{
    if (!source) return false;
    // A matching identifier is not enough: another object under the same name gives false, so
    // Remove(source) cannot take out a source that has replaced the given one.
    auto it = Find(source->Identifier());
    return it != dataSources_.end() && *it == source;
}

void DataSourceHub::CopyTo(std::span<DataSourcePtr> array, std::size_t index) const
{
    // The first test keeps the subtraction from wrapping below zero, and subtracting avoids an
    // overflow in index plus count. With 5 slots, index 3 and 3 sources, 2 slots are left and it
    // throws.
    if (index > array.size() || array.size() - index < dataSources_.size())
        throw Engine::ArgumentException("Destination array is not long enough to copy all the items in the collection.", "array");
    std::copy(dataSources_.begin(), dataSources_.end(), array.begin() + static_cast<std::ptrdiff_t>(index));
}

bool DataSourceHub::Remove(const DataSourcePtr& source)
{
    if (!Contains(source)) return false;
    // Contains has just found the entry, so Find cannot return end here, which erase does not
    // accept.
    dataSources_.erase(Find(source->Identifier()));
    return true;
}

bool DataSourceHub::Remove(const std::string& identifier)
{
    auto it = Find(identifier);
    if (it == dataSources_.end()) return false;
    dataSources_.erase(it);
    return true;
}

DataSourcePtr DataSourceHub::GetDataSource(const std::string& identifier) const
{
    auto it = Find(identifier);
    return it == dataSources_.end() ? nullptr : *it;
}

DataSourcePtr DataSourceHub::operator[](const std::string& identifier) const
{
    auto it = Find(identifier);
    if (it == dataSources_.end())
        throw Engine::KeyNotFoundException("The given key '" + identifier + "' was not present in the dictionary.");
    return *it;
}

template <class F>
void DataSourceHub::ForEach(const char* operation, F&& action)
{
    std::vector<std::exception_ptr> errors;
    // The copy also holds a strong reference to each source, so one that leaves the hub during its
    // own action stays alive until the loop ends.
    for (const DataSourcePtr& source : Sources()) {
        try {
            action(*source);
        } catch (...) {
            errors.push_back(std::current_exception());
        }
    }
    if (!errors.empty())
        throw AggregateException(std::move(errors), std::string("One or more exceptions occurred in method '") + operation + "'.");
}

void DataSourceHub::SaveAll()
{
    // Only an exception counts as an error. A false result, which a source without a loaded record
    // gives, is passed over.
    ForEach("SaveAll", [](IDataSource& source) { source.Save(); });
}

void DataSourceHub::CloseAll(bool save)
{
    // Closing takes no source out of the hub, so each can still be found by its identifier and
    // loaded again.
    ForEach("CloseAll", [save](IDataSource& source) { source.Close(save); });
}

void DataSourceHub::DeleteAll()
{
    ForEach("DeleteAll", [](IDataSource& source) { source.Delete(); });
}

} // namespace Corvel

BRIM_TYPE(Corvel::DataSourceHub, "Modules.Corvel")
