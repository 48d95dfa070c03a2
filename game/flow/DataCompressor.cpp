/*
 * Packs text by deflating it and writing the result as Base64, and unpacks in the reverse order.
 * Both byte functions set up a z_stream and hand it to CopyTo, which feeds input and drains output
 * until zlib reports Z_STREAM_END. Any other code becomes a DataCompressorException once the zlib
 * state is released. The size limit applies to unpacking alone.
 */
#include "game/flow/DataCompressor.h"

#include "platform/storage/Base64.h"

#include <zlib.h>

#include <algorithm>
#include <exception>

namespace Brimrock::Flow {

namespace {

// Raw DEFLATE: a negative window size drops the zlib header and trailer.
constexpr int kRawWindowBits = -15;
constexpr int kMemLevel = 8;

std::string ZlibMessage(const z_stream& stream, int code)
{
    if (stream.msg) return stream.msg;
    switch (code) {
    case Z_BUF_ERROR: return "the stream ends before its last block";
    case Z_MEM_ERROR: return "out of memory";
    case Z_DATA_ERROR: return "invalid data";
    case Z_STREAM_ERROR: return "inconsistent stream state";
    default: return "zlib error " + std::to_string(code);
    }
}

// Runs `step` over the whole input in pieces of ChunkSize, appending what comes out.
// zlib's counters are 32 bits wide, so the input is handed over a piece at a time as well.
template <class Step>
int CopyTo(z_stream& stream, std::span<const std::uint8_t> input, std::vector<std::uint8_t>& output, Step step,
           std::size_t limit)
{
    std::uint8_t chunk[DataCompressor::ChunkSize];
    std::size_t offset = 0;
    for (;;) {
        if (stream.avail_in == 0 && offset < input.size()) {
            // At most 1 MiB at a time: an input of 2.5 MiB goes over as 1, 1 and 0.5 MiB.
            const std::size_t piece = std::min(input.size() - offset, std::size_t{1} << 20);
            stream.next_in = const_cast<Bytef*>(input.data() + offset);
            stream.avail_in = static_cast<uInt>(piece);
            offset += piece;
        }
        // True from the moment the final piece is handed over, even while zlib still has some of
        // it to consume. Deflate then gets Z_FINISH on every further round, as zlib requires once
        // finishing has begun. Empty input is last at once, so it still packs to a complete
        // stream.
        const bool last = offset == input.size();
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        const int code = step(stream, last);
        // avail_out is the space left over: with 1000 of the 4096 bytes unused, 3096 are appended.
        output.insert(output.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        // Checked after each append, so the output passes the limit by one chunk at most before
        // the loop stops.
        if (output.size() > limit) return Z_MEM_ERROR;
        if (code == Z_STREAM_END) return code;
        // No progress with everything handed over: the stream stops short of its end.
        if (code != Z_OK && !(code == Z_BUF_ERROR && stream.avail_in == 0 && !last)) return code;
    }
}

} // namespace

const char* ToString(DataStage stage)
{
    switch (stage) {
    case DataStage::Base64: return "Base64";
    case DataStage::Deflate: return "DEFLATE";
    case DataStage::Json: return "JSON";
    }
    return "";
}

std::vector<std::uint8_t> DataCompressor::ZipByte2Byte(std::span<const std::uint8_t> bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, kMemLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw DataCompressorException(DataStage::Deflate, "the compressor could not start");
    std::vector<std::uint8_t> output;
    const int code = CopyTo(stream, bytes, output,
                            [](z_stream& s, bool last) { return deflate(&s, last ? Z_FINISH : Z_NO_FLUSH); },
                            static_cast<std::size_t>(-1));
    // The message is taken while the stream is still open, and the throw waits until after
    // deflateEnd, so a zlib error does not leak the state.
    const std::string message = code == Z_STREAM_END ? std::string() : ZlibMessage(stream, code);
    deflateEnd(&stream);
    if (code != Z_STREAM_END) throw DataCompressorException(DataStage::Deflate, "compression failed: " + message);
    return output;
}

std::vector<std::uint8_t> DataCompressor::UnZipByte2Byte(std::span<const std::uint8_t> bytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, kRawWindowBits) != Z_OK)
        throw DataCompressorException(DataStage::Deflate, "the decompressor could not start");
    std::vector<std::uint8_t> output;
    const int code = CopyTo(stream, bytes, output, [](z_stream& s, bool) { return inflate(&s, Z_NO_FLUSH); },
                            MaxUnpackedBytes);
    std::string message;
    if (code == Z_STREAM_END) {
        // total_in counts what inflate consumed: 100 bytes given and 97 consumed leave 3, and the
        // stream is refused.
        const std::size_t rest = bytes.size() - static_cast<std::size_t>(stream.total_in);
        if (rest != 0) message = std::to_string(rest) + " bytes follow the end of the stream";
    } else if (code == Z_MEM_ERROR && output.size() > MaxUnpackedBytes) {
        // CopyTo reports the limit as Z_MEM_ERROR too, so only the output's size tells it from
        // zlib running out of memory.
        message = "it unpacks to more than " + std::to_string(MaxUnpackedBytes) + " bytes";
    } else {
        message = ZlibMessage(stream, code);
    }
    inflateEnd(&stream);
    if (!message.empty()) throw DataCompressorException(DataStage::Deflate, "not a raw DEFLATE stream: " + message);
    return output;
}

std::string DataCompressor::ZipStr2Str(std::string_view text)
{
    const auto packed = ZipByte2Byte({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    return Corvel::Base64Encode(packed);
}

std::string DataCompressor::UnzipStr2Str(std::string_view text)
{
    std::vector<std::uint8_t> packed;
    try {
        packed = Corvel::Base64Decode(text);
    } catch (const std::exception& e) {
        throw DataCompressorException(DataStage::Base64, std::string("not Base64 text: ") + e.what());
    }
    // Kept outside the try, so a failure here keeps its Deflate stage and is not reported as
    // Base64.
    const auto bytes = UnZipByte2Byte(packed);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace Brimrock::Flow
