#include "platform/storage/KeyValueDataSource.h"

#include "engine/types/Exceptions.h"
#include "platform/storage/Base64.h"
#include "platform/storage/internal/SourceLog.h"

#include <algorithm>
#include <cctype>

namespace Corvel {

KeyValueDataSourceBase::KeyValueDataSourceBase(std::string key, std::shared_ptr<IKeyValueStorage> storage, SerializerPtr serializer)
    : key_(std::move(key)), serializer_(std::move(serializer)), storage_(std::move(storage))
{
    if (std::all_of(key_.begin(), key_.end(), [](unsigned char c) { return std::isspace(c) != 0; }))
        throw Engine::ArgumentNullException("key");
    if (!storage_) throw Engine::ArgumentNullException("storage");
    if (!serializer_) throw Engine::ArgumentNullException("serializer");
}

Engine::ObjectPtr KeyValueDataSourceBase::ReadRecord(Engine::TypeId type)
{
    try {
        if (!storage_->ContainsKey(key_)) return nullptr;
        const std::string text = storage_->Get(key_);
        if (auto* strings = dynamic_cast<IStringSerializer*>(serializer_.get())) return strings->Deserialize(text, type);
        if (auto* streams = dynamic_cast<IStreamSerializer*>(serializer_.get())) {
            Engine::MemoryStream bytes(Base64Decode(text));
            return streams->Deserialize(bytes, type);
        }
        Internal::LogUnsupportedSerializer("Unsupported serializer type: ", *serializer_);
    } catch (const Engine::ArgumentNullException&) {
        Internal::LogFailure("Failed to get data. Key is null");
    } catch (const Engine::KeyNotFoundException&) {
        Internal::LogFailure("Failed to get data by key '" + key_ + "'");
    } catch (...) {
        Internal::LogFailure("Failed to deserialize object from data by key '" + key_ + "'. See below for details.");
    }
    return nullptr;
}

bool KeyValueDataSourceBase::WriteRecord(const Engine::Object& record)
{
    try {
        std::string text;
        if (auto* strings = dynamic_cast<IStringSerializer*>(serializer_.get())) {
            text = strings->Serialize(&record);
        } else if (auto* streams = dynamic_cast<IStreamSerializer*>(serializer_.get())) {
            Engine::MemoryStream bytes;
            streams->Serialize(bytes, &record);
            text = Base64Encode(bytes.Bytes());
        } else {
            Internal::LogUnsupportedSerializer("Unsupported serializer type: '", *serializer_);
            return false;
        }
        storage_->Set(key_, text);
        storage_->Save();
        return true;
    } catch (const Engine::ArgumentNullException&) {
        Internal::LogFailure("Failed to set data. Key is null.");
    } catch (...) {
        Internal::LogFailure("Failed to serialize object for key '" + key_ + "'. See below for details.");
    }
    return false;
}

} // namespace Corvel
