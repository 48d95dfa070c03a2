// Closes a stream however the scope ends. Close() on the way out reports the close's own
// error (a write that failed at the flush); when the scope is left by an exception, the
// close runs quietly so that the first error is the one that propagates.
#pragma once

#include "engine/io/Stream.h"

namespace Corvel::Internal {

class StreamCloser {
public:
    explicit StreamCloser(Engine::Stream& stream) : stream_(stream) {}
    StreamCloser(const StreamCloser&) = delete;
    StreamCloser& operator=(const StreamCloser&) = delete;
    ~StreamCloser()
    {
        if (closed_) return;
        try {
            stream_.Close();
        } catch (...) {
        }
    }

    void Close()
    {
        closed_ = true;
        stream_.Close();
    }

private:
    Engine::Stream& stream_;
    bool closed_ = false;
};

} // namespace Corvel::Internal

#include <string>
#include <string_view>

namespace Corvel::Internal {

// The rest of the stream as UTF-8 text (a leading byte-order mark dropped), then closed.
std::string ReadTextAndClose(Engine::Stream& stream);
// The text's bytes, then closed.
void WriteTextAndClose(Engine::Stream& stream, std::string_view text);

} // namespace Corvel::Internal
