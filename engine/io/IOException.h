// Error type of the file and folder helpers; the message names the path involved.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

class IOException : public std::runtime_error {
public:
    IOException(const std::string& message, std::string path)
        : std::runtime_error(message), path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace Engine
