/*
 * Gives the storage enums their text, passes a record's Save and Close on to its source, and
 * builds the cast errors that the header's templates throw. A record holds its source weakly, so
 * each forwarding call locks it first, which also keeps the source alive until the call returns.
 */
#include "platform/storage/DataModel.h"

#include "framework/common/SerializedValues.h"

#include <typeindex>

namespace Corvel {

std::string ToString(StorageScope scope)
{
    switch (scope) {
    case StorageScope::Undefined: return "Undefined";
    case StorageScope::Roaming: return "Roaming";
    case StorageScope::Local: return "Local";
    case StorageScope::Cache: return "Cache";
    }
    // Reached by a value outside the enumerators, such as one cast from a stored number: 7 gives
    // "7".
    return std::to_string(static_cast<std::int32_t>(scope));
}

std::string ToString(DataSourceFileKind kind)
{
    switch (kind) {
    case DataSourceFileKind::Actual: return "Actual";
    case DataSourceFileKind::Backup: return "Backup";
    case DataSourceFileKind::Temp: return "Temp";
    }
    return std::to_string(static_cast<std::int32_t>(kind));
}

std::string ToString(DataSourceBackupMode mode)
{
    switch (mode) {
    case DataSourceBackupMode::Disabled: return "Disabled";
    case DataSourceBackupMode::KeepPreviousCopy: return "KeepPreviousCopy";
    }
    return std::to_string(static_cast<std::int32_t>(mode));
}

bool DataModel::Save()
{
    auto source = DataSource();
    return source ? source->Save() : false;
}

void DataModel::Close()
{
    // The source drops its reference to the record while closing. If that was the last one, this
    // object is gone when the call returns, so nothing after it may touch a member.
    if (auto source = DataSource()) source->Close(true);
}

void DataSourceUtilities::ThrowMismatch(Engine::TypeId data, Engine::TypeId model)
{
    throw InvalidCastException("The type if data '" + data->FullName() + "' doesn't match expected type of data model '" +
                               model->FullName() + "'");
}

void DataSourceUtilities::ThrowReinterpret(const IDataSource& source, Engine::TypeId wanted)
{
    // typeid on a reference to a polymorphic type gives the object's own class, so the message
    // names the concrete source and not IDataSource.
    const std::string actual = Engine::TypeRegistry::FromCpp(std::type_index(typeid(source)))->FullName();
    throw InvalidCastException("Unable to reinterpret a data source of type " + actual + " as data source of type " +
                               wanted->FullName());
}

} // namespace Corvel

BRIM_TYPE(Corvel::DataModel, "Modules.Corvel")
