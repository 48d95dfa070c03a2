/*
 * Splits absolute URLs into scheme, host and port with libcurl's own URL parser and tells whether
 * a host is this machine. ParseOrigin normalises case and brackets, and OriginText puts the parts
 * back into text. IsLoopbackHost expects that normalised form, so "LOCALHOST" or "[::1]" would not
 * match. No state is kept between calls.
 */
#include "engine/web/internal/Url.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace Engine::Internal {

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

std::optional<std::string> Part(CURLU* handle, CURLUPart part, unsigned flags = 0)
{
    char* text = nullptr;
    // libcurl allocates the text, so it is copied and then released with curl_free.
    if (curl_url_get(handle, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

std::string Lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

} // namespace

std::optional<UrlOrigin> ParseOrigin(std::string_view url)
{
    std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl_url());
    if (!handle) return std::nullopt;
    // The URL API wants a terminated string without embedded zeros.
    const std::string text(url);
    if (text.find('\0') != std::string::npos) return std::nullopt;
    // Schemes libcurl cannot transfer still parse here; judging them is left to the caller.
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
    auto scheme = Part(handle.get(), CURLUPART_SCHEME);
    auto host = Part(handle.get(), CURLUPART_HOST);
    auto port = Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty()) return std::nullopt;
    UrlOrigin origin;
    origin.scheme = Lowered(*scheme);
    origin.host = Lowered(*host);
    // "[::1]" becomes "::1", the form inet_pton accepts.
    if (origin.host.size() >= 2 && origin.host.front() == '[' && origin.host.back() == ']')
        origin.host = origin.host.substr(1, origin.host.size() - 2);
    origin.port = port ? std::strtol(port->c_str(), nullptr, 10) : 0;
    return origin;
}

bool IsLoopbackHost(std::string_view host)
{
    if (host == "localhost") return true;
    // Address literals only: a name such as "127.0.0.1.example.org" is somebody else's.
    const std::string text(host);
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string OriginText(const UrlOrigin& origin)
{
    // Only an IPv6 literal has a colon once the port is split off.
    const bool v6 = origin.host.find(':') != std::string::npos;
    return origin.scheme + "://" + (v6 ? "[" + origin.host + "]" : origin.host) + ":" + std::to_string(origin.port);
}

} // namespace Engine::Internal
