/*
 * Chooses the storage, serializer, scope and backup mode behind the default data sources. The
 * record type arrives as a DataModelKind whose function pointers build the typed source, so these
 * virtual methods need no template parameter. Each source gets storage and serializer objects made
 * for it alone.
 */
#include "platform/storage/DataSourceFactory.h"

#include "platform/storage/StandardSerializers.h"

namespace Corvel {

namespace {

std::string IdentifierOf(const DataModelKind& kind, const std::string& identifier)
{
    return identifier.empty() ? kind.typeName : identifier;
}

} // namespace

DataSourcePtr DataSourceFactory::CreateDefaultDataSource(const DataModelKind& kind, const std::string& identifier)
{
    // The name must be settled before the path is built: for a record type named Profile, an empty
    // identifier gives Profile and then Profile.dat, where the raw argument would give just
    // ".dat".
    const std::string id = IdentifierOf(kind, identifier);
    return CreateDefaultFileSystemDataSource(kind, id, DataSourceUtilities::GetPathFromIdentifier(id), StorageScope::Roaming);
}

DataSourcePtr DataSourceFactory::CreateDefaultKeyValueDataSource(const DataModelKind& kind, const std::string& identifier,
                                                                 const std::string& key)
{
    return kind.makeKeyValue(IdentifierOf(kind, identifier), key, std::make_shared<PlayerPrefsStorage>(),
                             std::make_shared<StandardJsonSerializer>());
}

DataSourcePtr DataSourceFactory::CreateDefaultFileSystemDataSource(const DataModelKind& kind, const std::string& identifier,
                                                                   const std::string& path, StorageScope scope)
{
    return kind.makeFile(IdentifierOf(kind, identifier), path, std::make_shared<CommonFileSystemStorage>(),
                         std::make_shared<StandardBsonSerializer>(), scope, DataSourceBackupMode::KeepPreviousCopy);
}

} // namespace Corvel

BRIM_TYPE(Corvel::DataSourceFactory, "Modules.Corvel")
