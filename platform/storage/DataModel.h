// Typed records of the framework storage and the data sources that keep them.
//
//   class Profile : public DataModel {
//   public:
//       std::string name;
//       int level = 1;
//       BRIM_FIELDS(name, level)
//   };
//   BRIM_TYPE(Profile, "Game.Meta")
//
// A data source knows where its record lives; Load reads it once (a new record when
// nothing is stored), Save writes it, Close saves when asked and unloads. The record
// reaches its source weakly: the source owns the record, not the other way round.
// Main thread only.
#pragma once

#include "engine/types/TypeRegistry.h"
#include "platform/storage/JsonSerializer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Corvel {

enum class StorageScope : std::int32_t { Undefined = 0, Roaming = 1, Local = 2, Cache = 3 };
enum class DataSourceFileKind : std::int32_t { Actual = 0, Backup = 1, Temp = 2 };
enum class DataSourceBackupMode : std::int32_t { Disabled = 0, KeepPreviousCopy = 1 };

// The names of the values; the number for any other value.
std::string ToString(StorageScope scope);
std::string ToString(DataSourceFileKind kind);
std::string ToString(DataSourceBackupMode mode);

class IDataSource;

// The base of every record.
class DataModel : public Engine::Object {
public:
    // The source that loaded the record, or null.
    std::shared_ptr<IDataSource> DataSource() const { return dataSource_.lock(); }
    void SetDataSource(std::weak_ptr<IDataSource> source) { dataSource_ = std::move(source); }

    virtual void OnAfterLoad() {}
    virtual void OnBeforeSave() {}
    // The source's Save(); false without a source.
    bool Save();
    // The source's Close(true), when there is one.
    virtual void Close();

private:
    std::weak_ptr<IDataSource> dataSource_;
};

class IDataSource {
public:
    virtual ~IDataSource() = default;
    virtual const std::string& Identifier() const = 0;
    virtual std::shared_ptr<::Corvel::DataModel> DataModel() const = 0;
    virtual Engine::TypeId DataModelType() const = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsExists() = 0;
    virtual void Load() = 0;
    virtual bool Save() = 0;
    virtual void Delete() = 0;
    virtual void Close(bool save) = 0;
};

using DataSourcePtr = std::shared_ptr<IDataSource>;

template <class T>
class IDataSourceOf : public virtual IDataSource {
public:
    virtual std::shared_ptr<T> TypedDataModel() const = 0;
};

struct DataSourceUtilities {
    // T's type name without its namespace.
    template <class T>
    static std::string GetIdentifierFromType()
    {
        return Engine::TypeOf<T>()->Name();
    }
    static std::string GetPathFromIdentifier(const std::string& identifier) { return identifier + ".dat"; }

    // Null for null, the object when it is a T, else InvalidCastException.
    template <class T>
    static std::shared_ptr<T> ConvertToDataModel(const Engine::ObjectPtr& data)
    {
        if (!data) return nullptr;
        if (auto typed = std::dynamic_pointer_cast<T>(data)) return typed;
        ThrowMismatch(data->GetType(), Engine::TypeOf<T>());
    }

    [[noreturn]] static void ThrowMismatch(Engine::TypeId data, Engine::TypeId model);
    // InvalidCastException "Unable to reinterpret a data source of type {0} as data source of type {1}".
    [[noreturn]] static void ThrowReinterpret(const IDataSource& source, Engine::TypeId wanted);
};

// The load, save and close flow of every source; the kinds of source store the record.
template <class T>
class DataSource : public Engine::Object, public IDataSourceOf<T> {
    static_assert(std::is_base_of_v<::Corvel::DataModel, T> && std::is_default_constructible_v<T>,
                  "a record derives from DataModel and has a constructor without arguments");

public:
    const std::string& Identifier() const override { return identifier_; }
    std::shared_ptr<::Corvel::DataModel> DataModel() const override { return dataModel_; }
    std::shared_ptr<T> TypedDataModel() const override { return dataModel_; }
    Engine::TypeId DataModelType() const override { return Engine::TypeOf<T>(); }
    bool IsLoaded() const override { return dataModel_ != nullptr; }

    void Load() override
    {
        if (dataModel_) return;
        std::shared_ptr<T> model = DataSourceUtilities::ConvertToDataModel<T>(LoadDataModel());
        if (!model) model = std::make_shared<T>();
        model->OnAfterLoad();
        model->SetDataSource(std::dynamic_pointer_cast<IDataSource>(weak_from_this().lock()));
        dataModel_ = std::move(model);
    }

    bool Save() override
    {
        if (!dataModel_) return false;
        dataModel_->OnBeforeSave();
        return SaveDataModel(*dataModel_);
    }

    void Close(bool save) override
    {
        if (!dataModel_) return;
        if (save) Save();
        dataModel_.reset();
    }

protected:
    explicit DataSource(const std::string& identifier)
        : identifier_(identifier.empty() ? DataSourceUtilities::GetIdentifierFromType<T>() : identifier)
    {
        RegisterSerializable<T>();
    }

    // The stored record as the serializer made it, or null when nothing (readable) is stored.
    virtual Engine::ObjectPtr LoadDataModel() = 0;
    virtual bool SaveDataModel(const T& model) = 0;

    // A stored record with its OnAfterLoad run, not kept and not linked to the source.
    std::shared_ptr<T> PeekFrom(const Engine::ObjectPtr& data) const
    {
        std::shared_ptr<T> model = DataSourceUtilities::ConvertToDataModel<T>(data);
        if (model) model->OnAfterLoad();
        return model;
    }

private:
    std::string identifier_;
    std::shared_ptr<T> dataModel_;
};

} // namespace Corvel

// Names a record-typed class of the storage as the platform does ("Modules.Corvel.Name`1[[T]]"),
// for the messages that name a data source's type.
#define CORVEL_STORAGE_GENERIC_TYPE(Template, Name)                                                              \
    namespace Engine {                                                                                           \
    template <class T>                                                                                           \
    struct TypeDescription<Template<T>> {                                                                        \
        static constexpr bool kDescribed = true;                                                                 \
        static void Describe(TypeInfo& info)                                                                     \
        {                                                                                                        \
            TypeInfoAccess::SetNames(info, "Modules.Corvel", Name, TypeRegistry::kDefaultAssembly);              \
            TypeInfoAccess::SetGeneric(info, TypeRegistry::OpenGeneric("Modules.Corvel", Name, {"T"}, TypeRegistry::kDefaultAssembly), \
                                       {TypeOf<T>()});                                                           \
            TypeRegistry::IndexNames(info);                                                                      \
        }                                                                                                        \
    };                                                                                                           \
    }

CORVEL_STORAGE_GENERIC_TYPE(Corvel::IDataSourceOf, "IDataSource`1")
