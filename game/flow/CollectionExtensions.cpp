/*
 * Hands text to Corvel's Base64 functions as bytes with an explicit length, so a zero byte inside
 * the text does not end it.
 */
#include "game/flow/CollectionExtensions.h"

#include "platform/storage/Base64.h"

#include <cstdint>

namespace Brimrock::Flow::CollectionExtensions {

std::string Base64Encode(std::string_view plainText)
{
    return Corvel::Base64Encode({reinterpret_cast<const std::uint8_t*>(plainText.data()), plainText.size()});
}

std::string Base64Decode(std::string_view base64EncodedData)
{
    const auto bytes = Corvel::Base64Decode(base64EncodedData);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace Brimrock::Flow::CollectionExtensions
