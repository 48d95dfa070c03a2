// The open data sources of a storage service, by identifier.
//
// The hub holds references only. Bulk operations (SaveAll, CloseAll, DeleteAll) go on
// past a source that throws and then raise one AggregateException, "One or more
// exceptions occurred in method '<name>'.", holding every error in order. They walk a
// copy, so a source may leave the hub while they run. Main thread only.
#pragma once

#include "platform/storage/DataModel.h"

#include <span>
#include <string>
#include <vector>

namespace Corvel {

class IDataSourceHub {
public:
    virtual ~IDataSourceHub() = default;

    // ---- the collection
    virtual int Count() const = 0;
    virtual bool IsReadOnly() const = 0;
    // Under its identifier; a second source with the same identifier is
    // Engine::ArgumentException.
    virtual void Add(DataSourcePtr source) = 0;
    virtual void Clear() = 0;
    // That very object, under its identifier.
    virtual bool Contains(const DataSourcePtr& source) const = 0;
    // Engine::ArgumentException when `array` has no room for them all from `index` on.
    virtual void CopyTo(std::span<DataSourcePtr> array, std::size_t index) const = 0;
    // That very object only.
    virtual bool Remove(const DataSourcePtr& source) = 0;
    // In the order they were added.
    virtual std::vector<DataSourcePtr> Sources() const = 0;

    // ---- by identifier
    virtual bool Contains(const std::string& identifier) const = 0;
    virtual bool Remove(const std::string& identifier) = 0;
    // Null when none is registered.
    virtual DataSourcePtr GetDataSource(const std::string& identifier) const = 0;
    // Engine::KeyNotFoundException when none is registered.
    virtual DataSourcePtr operator[](const std::string& identifier) const = 0;
    virtual void SaveAll() = 0;
    virtual void CloseAll(bool save) = 0;
    virtual void DeleteAll() = 0;
};

class DataSourceHub final : public Engine::Object, public IDataSourceHub {
public:
    int Count() const override { return static_cast<int>(dataSources_.size()); }
    bool IsReadOnly() const override { return false; }
    void Add(DataSourcePtr source) override;
    void Clear() override { dataSources_.clear(); }
    bool Contains(const DataSourcePtr& source) const override;
    void CopyTo(std::span<DataSourcePtr> array, std::size_t index) const override;
    bool Remove(const DataSourcePtr& source) override;
    std::vector<DataSourcePtr> Sources() const override { return dataSources_; }

    bool Contains(const std::string& identifier) const override { return Find(identifier) != dataSources_.end(); }
    bool Remove(const std::string& identifier) override;
    DataSourcePtr GetDataSource(const std::string& identifier) const override;
    DataSourcePtr operator[](const std::string& identifier) const override;
    void SaveAll() override;
    void CloseAll(bool save) override;
    void DeleteAll() override;

private:
    std::vector<DataSourcePtr>::const_iterator Find(const std::string& identifier) const;
    template <class F>
    void ForEach(const char* operation, F&& action);

    // Few sources: a list keeps the order they were added in.
    std::vector<DataSourcePtr> dataSources_;
};

struct DataSourceHubExtensions {
    // The source under `identifier` as a source of T records; null when none is
    // registered; InvalidCastException "Unable to reinterpret a data source of type {0} as
    // data source of type {1}" when it keeps another record type.
    template <class T>
    static std::shared_ptr<IDataSourceOf<T>> GetDataSource(const IDataSourceHub& hub, const std::string& identifier)
    {
        DataSourcePtr source = hub.GetDataSource(identifier);
        if (!source) return nullptr;
        auto typed = std::dynamic_pointer_cast<IDataSourceOf<T>>(source);
        if (!typed) DataSourceUtilities::ThrowReinterpret(*source, Engine::TypeOf<IDataSourceOf<T>>());
        return typed;
    }
    // Under T's type name.
    template <class T>
    static std::shared_ptr<IDataSourceOf<T>> GetDataSource(const IDataSourceHub& hub)
    {
        return GetDataSource<T>(hub, DataSourceUtilities::GetIdentifierFromType<T>());
    }
};

} // namespace Corvel
