/*
 * Reads or writes a whole text in one go, with StreamCloser guarding the stream.
 */
#include "platform/storage/internal/StreamCloser.h"

namespace Corvel::Internal {

std::string ReadTextAndClose(Engine::Stream& stream)
{
    StreamCloser closer(stream);
    const std::vector<std::uint8_t> bytes = stream.ReadToEnd();
    // Closing here lets a failed close throw; the destructor would swallow it.
    closer.Close();
    std::size_t start = 0;
    // A stream of just EF BB BF yields an empty string.
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) start = 3;
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
}

void WriteTextAndClose(Engine::Stream& stream, std::string_view text)
{
    StreamCloser closer(stream);
    stream.Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    closer.Close();
}

} // namespace Corvel::Internal
