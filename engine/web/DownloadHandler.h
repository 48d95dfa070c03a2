// Where a web request's body goes (memory or a file) and where an upload's body comes from.
#pragma once

#include "engine/types/Object.h"

#include <cstdint>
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
    const std::vector<std::uint8_t>& Data() const { return data_; }
    // The body as UTF-8 text (a leading byte-order mark is dropped).
    std::string Text() const;
    bool IsDone() const { return done_; }
    virtual bool KeepsData() const { return true; }

private:
    friend struct Internal::WebAccess;
    std::vector<std::uint8_t> data_;
    bool done_ = false;
};

// Keeps the body in memory.
class DownloadHandlerBuffer final : public DownloadHandler {};

// Streams the body into a file. The file is written beside the target under a temporary
// name and renamed over the target only when the request succeeds, so a failed, aborted
// or refused (HTTP error) download never leaves a partial or wrong file behind.
// Missing folders are created.
class DownloadHandlerFile final : public DownloadHandler {
public:
    explicit DownloadHandlerFile(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }
    bool KeepsData() const override { return false; }

private:
    std::string path_;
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
