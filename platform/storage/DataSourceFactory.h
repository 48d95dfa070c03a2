// The default data sources of a record type.
//
//   auto source = factory.CreateDefaultDataSource<Profile>();   // Roaming/Profile.dat
//
// File sources: a CommonFileSystemStorage, a StandardBsonSerializer and KeepPreviousCopy.
// Key-value sources: the preferences and a StandardJsonSerializer. An empty identifier
// becomes the record type's name.
#pragma once

#include "platform/storage/FileSystemDataSource.h"
#include "platform/storage/KeyValueDataSource.h"

namespace Corvel {

// What a factory needs to make the sources of one record type.
struct DataModelKind {
    Engine::TypeId type = nullptr;
    // Replaces an empty identifier. DataModelSingleton looks its source up in the hub under the
    // same name, so the two must stay equal.
    std::string typeName;
    // A virtual method cannot be a template, so the record type is carried in these two function
    // pointers instead. Of fills both; a default-constructed kind leaves them null and must not
    // reach a factory.
    DataSourcePtr (*makeFile)(const std::string& identifier, std::string path, std::shared_ptr<IFileSystemStorage> storage,
                              SerializerPtr serializer, StorageScope scope, DataSourceBackupMode backupMode) = nullptr;
    DataSourcePtr (*makeKeyValue)(const std::string& identifier, std::string key, std::shared_ptr<IKeyValueStorage> storage,
                                  SerializerPtr serializer) = nullptr;

    // Builds one kind per record type on the first call and returns that same object from then on,
    // so the reference can be kept.
    template <class T>
    static const DataModelKind& Of()
    {
        // The values go by position, so a change in the order of the fields above must be repeated
        // here. The lambdas may capture nothing, or they would no longer convert to plain function
        // pointers; they know T from the enclosing template.
        static const DataModelKind kind{
            Engine::TypeOf<T>(), DataSourceUtilities::GetIdentifierFromType<T>(),
            [](const std::string& identifier, std::string path, std::shared_ptr<IFileSystemStorage> storage, SerializerPtr serializer,
               StorageScope scope, DataSourceBackupMode backupMode) -> DataSourcePtr {
                return std::make_shared<FileSystemDataSource<T>>(identifier, std::move(path), std::move(storage), std::move(serializer),
                                                                 scope, backupMode);
            },
            [](const std::string& identifier, std::string key, std::shared_ptr<IKeyValueStorage> storage,
               SerializerPtr serializer) -> DataSourcePtr {
                return std::make_shared<KeyValueDataSource<T>>(identifier, std::move(key), std::move(storage), std::move(serializer));
            }};
        return kind;
    }
};

// The virtual methods take the record type as data, and the typed templates wrap them: each one
// passes the kind of T down and casts the result back to a source of T. An implementation
// overrides the three virtual methods only.
class IDataSourceFactory {
public:
    virtual ~IDataSourceFactory() = default;

    // CreateDefaultFileSystemDataSource(identifier, identifier + ".dat", Roaming).
    virtual DataSourcePtr CreateDefaultDataSource(const DataModelKind& kind, const std::string& identifier) = 0;
    // The identifier names the source, for instance in the hub, while the key is handed over
    // separately, so the two may differ.
    virtual DataSourcePtr CreateDefaultKeyValueDataSource(const DataModelKind& kind, const std::string& identifier,
                                                          const std::string& key) = 0;
    // DataSourceFactory passes the path on as given; ".dat" is added only by
    // CreateDefaultDataSource.
    virtual DataSourcePtr CreateDefaultFileSystemDataSource(const DataModelKind& kind, const std::string& identifier,
                                                            const std::string& path, StorageScope scope) = 0;

    // ---- typed forms; without an identifier the record type's name is used
    template <class T>
    std::shared_ptr<IDataSourceOf<T>> CreateDefaultDataSource(const std::string& identifier = {})
    {
        return Typed<T>(CreateDefaultDataSource(DataModelKind::Of<T>(), identifier));
    }
    template <class T>
    std::shared_ptr<IDataSourceOf<T>> CreateDefaultKeyValueDataSource(const std::string& identifier, const std::string& key)
    {
        return Typed<T>(CreateDefaultKeyValueDataSource(DataModelKind::Of<T>(), identifier, key));
    }
    // A single string is the key here, not the identifier: for a record type Profile, the argument
    // "p" gives a source named Profile with the key "p".
    template <class T>
    std::shared_ptr<IDataSourceOf<T>> CreateDefaultKeyValueDataSource(const std::string& key)
    {
        return CreateDefaultKeyValueDataSource<T>(std::string(), key);
    }
    template <class T>
    std::shared_ptr<IDataSourceOf<T>> CreateDefaultFileSystemDataSource(const std::string& identifier, const std::string& path,
                                                                        StorageScope scope)
    {
        return Typed<T>(CreateDefaultFileSystemDataSource(DataModelKind::Of<T>(), identifier, path, scope));
    }
    // The string is the path, and the identifier falls back to the type's name. The overloads
    // cannot be mixed up, as a scoped enum and a string do not convert to each other.
    template <class T>
    std::shared_ptr<IDataSourceOf<T>> CreateDefaultFileSystemDataSource(const std::string& path, StorageScope scope)
    {
        return CreateDefaultFileSystemDataSource<T>(std::string(), path, scope);
    }

private:
    template <class T>
    static std::shared_ptr<IDataSourceOf<T>> Typed(const DataSourcePtr& source)
    {
        // The cast has to be dynamic: IDataSource is a virtual base of IDataSourceOf, and
        // static_cast cannot go down from a virtual base.
        auto typed = std::dynamic_pointer_cast<IDataSourceOf<T>>(source);
        // Null passes through as null. Only an existing source that does not keep T records
        // throws.
        if (source && !typed) DataSourceUtilities::ThrowReinterpret(*source, Engine::TypeOf<IDataSourceOf<T>>());
        return typed;
    }
};

// Overrides hide every base method of the same name, the typed templates included. The using
// declarations bring those back; without them a call such as CreateDefaultDataSource<Profile>() on
// this class would not compile.
class DataSourceFactory final : public Engine::Object, public IDataSourceFactory {
public:
    using IDataSourceFactory::CreateDefaultDataSource;
    using IDataSourceFactory::CreateDefaultFileSystemDataSource;
    using IDataSourceFactory::CreateDefaultKeyValueDataSource;

    DataSourcePtr CreateDefaultDataSource(const DataModelKind& kind, const std::string& identifier) override;
    DataSourcePtr CreateDefaultKeyValueDataSource(const DataModelKind& kind, const std::string& identifier,
                                                  const std::string& key) override;
    DataSourcePtr CreateDefaultFileSystemDataSource(const DataModelKind& kind, const std::string& identifier, const std::string& path,
                                                    StorageScope scope) override;
};

} // namespace Corvel
