// Shared by the client and its extension operations.
#pragma once

#include "platform/http/HttpInterfaces.h"

#include <string>
#include <string_view>

namespace Http::Internal {

// Header names compare without regard to case on the wire.
bool IsHeaderName(std::string_view name, std::string_view wanted);

// Whether the client's "Authorization" header may go with a request for `url`; logs the
// warning that names the other host when it may not.
bool MaySendClientAuthorization(const IHttpClient& client, const std::string& url);

} // namespace Http::Internal
