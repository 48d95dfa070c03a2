/*
 * Moves one record between an object and the text stored under a fixed key. Both directions ask
 * Internal::FormsOf which forms the serializer offers and prefer the text form; without one they
 * go through a memory stream and Base64, so reading undoes what writing did with the same
 * serializer. Exceptions end in the two record methods, which turn them into a log entry and a
 * null or false.
 */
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
    // all_of is true for an empty range, so an empty key is refused together with a blank one. The
    // unsigned char parameter keeps isspace defined for bytes above 0x7F.
    if (std::all_of(key_.begin(), key_.end(), [](unsigned char c) { return std::isspace(c) != 0; }))
        throw Engine::ArgumentNullException("key");
    if (!storage_) throw Engine::ArgumentNullException("storage");
    if (!serializer_) throw Engine::ArgumentNullException("serializer");
}

Engine::ObjectPtr KeyValueDataSourceBase::ReadRecord(Engine::TypeId type)
{
    try {
        // A missing key is an ordinary result and is not logged. Without this test the preferences
        // would hand "" to the serializer and the in-memory storage would throw.
        if (!storage_->ContainsKey(key_)) return nullptr;
        const std::string text = storage_->Get(key_);
        const Internal::SerializerForms forms = Internal::FormsOf(*serializer_, "Unsupported serializer type: ");
        if (forms.text) return forms.text->Deserialize(text, type);
        if (forms.stream) {
            Engine::MemoryStream bytes(Base64Decode(text));
            return forms.stream->Deserialize(bytes, type);
        }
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
        const Internal::SerializerForms forms = Internal::FormsOf(*serializer_, "Unsupported serializer type: '");
        if (!forms.Any()) return false;
        std::string text;
        if (forms.text) {
            text = forms.text->Serialize(&record);
        } else {
            Engine::MemoryStream bytes;
            forms.stream->Serialize(bytes, &record);
            text = Base64Encode(bytes.Bytes());
        }
        // The storage is touched only once the whole text exists, so a failing serializer leaves
        // the old record in place. If Save throws, the result is false although the new text is
        // already set.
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
