// Where a web request's body goes (memory or a file) and where an upload's body comes from.
#pragma once

#include "engine/types/Object.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

namespace Internal {
struct WebAccess;
}

class DownloadHandler : public Object {
public:
    // The body received, for handlers that keep it in memory (empty for a file handler);
    // filled when the request completes.
    std::span<const std::uint8_t> Data() const
    {
        return {reinterpret_cast<const std::uint8_t*>(data_.data()), data_.size()};
    }
    // The body as UTF-8 text (a leading byte-order mark is dropped).
    std::string Text() const;
    // The same text, handed over: the handler keeps nothing afterwards, so that a large
    // body is held once, not twice.
    std::string TakeText();
    bool IsDone() const { return done_; }
    virtual bool KeepsData() const { return true; }

private:
    friend struct Internal::WebAccess;
    std::string data_;
    bool done_ = false;
};

// Keeps the body in memory.
class DownloadHandlerBuffer final : public DownloadHandler {};

// Streams the body into a file. The file is written beside the target under a temporary
// name of its own (created exclusively: nothing already at that name, a planted link
// included, is opened or followed) and renamed over the target only when a 2xx answer
// arrived whole. Anything else (no answer, an abort, 304, an HTTP error, a redirect not
// followed) leaves a file already at the target exactly as it was, and writes none.
// Missing folders are created.
class DownloadHandlerFile final : public DownloadHandler {
public:
    explicit DownloadHandlerFile(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }
    bool KeepsData() const override { return false; }
    // Whether this request's answer replaced the file at Path (known once it is done).
    bool FileWritten() const { return written_; }

private:
    friend struct Internal::WebAccess;
    std::string path_;
    bool written_ = false;
};

// A request body given as bytes.
class UploadHandlerRaw final : public Object {
public:
    explicit UploadHandlerRaw(std::vector<std::uint8_t> data) : data_(std::move(data)) {}
    explicit UploadHandlerRaw(std::string_view text) : data_(text.begin(), text.end()) {}

    const std::vector<std::uint8_t>& Data() const { return data_; }
    // Sent as the Content-Type header unless the request sets its own.
    std::string contentType = "application/octet-stream";

private:
    std::vector<std::uint8_t> data_;
};

} // namespace Engine
