// The origin of an absolute URL (scheme, host, port), parsed as libcurl parses it, so that
// what a policy compares is what the transfer will connect to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine::Internal {

struct UrlOrigin {
    std::string scheme;  // lower case
    std::string host;    // lower case, IPv6 without brackets
    long port = 0;       // the scheme's default when the URL names none
};

// Empty for text that is not an absolute URL with a host.
std::optional<UrlOrigin> ParseOrigin(std::string_view url);
// "localhost", an address in 127.0.0.0/8 or ::1.
bool IsLoopbackHost(std::string_view host);
// "scheme://host:port", for messages.
std::string OriginText(const UrlOrigin& origin);

} // namespace Engine::Internal
