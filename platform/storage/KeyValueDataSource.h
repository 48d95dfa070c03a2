// A record under one key of a key-value storage (the preferences, by default): the text
// of a string serializer, or the Base64 of a stream serializer's bytes.
//
// Reading and writing never raise: problems are logged and give null or false. Saving
// also saves the storage (the preferences are flushed); Delete removes the key only.
#pragma once

#include "platform/storage/DataModel.h"
#include "platform/storage/KeyValueStorage.h"
#include "platform/storage/Serializers.h"

namespace Corvel {

class KeyValueDataSourceBase {
public:
    const std::string& Key() const { return key_; }
    const SerializerPtr& Serializer() const { return serializer_; }
    const std::shared_ptr<IKeyValueStorage>& Storage() const { return storage_; }

protected:
    // Engine::ArgumentNullException "key" (null or blank), "storage", "serializer".
    KeyValueDataSourceBase(std::string key, std::shared_ptr<IKeyValueStorage> storage, SerializerPtr serializer);
    virtual ~KeyValueDataSourceBase() = default;

    Engine::ObjectPtr ReadRecord(Engine::TypeId type);
    bool WriteRecord(const Engine::Object& record);

private:
    std::string key_;
    SerializerPtr serializer_;
    std::shared_ptr<IKeyValueStorage> storage_;
};

template <class T>
class KeyValueDataSource final : public DataSource<T>, public KeyValueDataSourceBase {
public:
    KeyValueDataSource(const std::string& identifier, std::string key, std::shared_ptr<IKeyValueStorage> storage,
                       SerializerPtr serializer)
        : DataSource<T>(identifier), KeyValueDataSourceBase(std::move(key), std::move(storage), std::move(serializer))
    {
        (void)Engine::TypeOf<KeyValueDataSource>();
    }
    KeyValueDataSource(std::string key, std::shared_ptr<IKeyValueStorage> storage, SerializerPtr serializer)
        : KeyValueDataSource(std::string(), std::move(key), std::move(storage), std::move(serializer))
    {
    }

    bool IsExists() override { return Storage()->ContainsKey(Key()); }
    void Delete() override { Storage()->Remove(Key()); }
    // The stored record with its OnAfterLoad run, not kept; null when none.
    std::shared_ptr<T> Peek() { return this->PeekFrom(ReadRecord(Engine::TypeOf<T>())); }

protected:
    Engine::ObjectPtr LoadDataModel() override { return ReadRecord(Engine::TypeOf<T>()); }
    bool SaveDataModel(const T& model) override { return WriteRecord(model); }
};

} // namespace Corvel

CORVEL_STORAGE_GENERIC_TYPE(Corvel::KeyValueDataSource, "KeyValueDataSource`1")
