/*
 * Reads and sets headers through client, request and response handles, refusing a null handle
 * before touching it. The Internal functions do the non-template work that the request templates
 * in the header call into. A change to a client reaches only requests it makes later, while a
 * change to a request stays with that request.
 */
#include "platform/http/HttpExtensions.h"

#include "engine/types/Exceptions.h"
#include "platform/http/internal/HttpInternal.h"

namespace Http {

namespace Internal {

void RequireArgument(bool present, const char* name)
{
    if (!present) throw Engine::ArgumentNullException(name);
}

const std::string& RequireKey(const NullableString& key)
{
    if (!key) throw Engine::ArgumentNullException("key");
    // The reference points into the caller's optional, so it must not be kept after that key is
    // gone.
    return *key;
}

void CopyClientAuthorization(IHttpClient& client, const std::string& url, StringDictionary& headers)
{
    const auto authorization = client.Headers().Get("Authorization");
    // With nothing to copy, the host check is skipped and an Authorization header already on the
    // request stays.
    if (!authorization || authorization->empty()) return;
    if (MaySendClientAuthorization(client, url)) headers.Set("Authorization", *authorization);
}

void SetTagHeader(StringDictionary& headers, const NullableString& eTag)
{
    // Puts back the quotes that a response's ETag() strips: a tag abc goes out as "abc".
    headers.Set("If-None-Match", "\"" + eTag.value_or("") + "\"");
}

} // namespace Internal

NullableString HttpClientExtensions::GetHeader(const std::shared_ptr<IHttpClient>& client, std::string_view key)
{
    Internal::RequireArgument(client != nullptr, "client");
    return client->Headers().Get(key);
}

void HttpClientExtensions::SetHeader(const std::shared_ptr<IHttpClient>& client, std::string key, std::string value)
{
    Internal::RequireArgument(client != nullptr, "client");
    client->Headers().Set(std::move(key), std::move(value));
}

void HttpClientExtensions::SetBasicAuthorizationToken(const std::shared_ptr<IHttpClient>& client, const std::string& token)
{
    // The token is not encoded here, so it must already be in Base64 form.
    SetHeader(client, "Authorization", "Basic " + token);
}

std::shared_ptr<IHttpGetRequest> HttpGetRequestExtensions::IfNonMatch(const std::shared_ptr<IHttpGetRequest>& request,
                                                                      const NullableString& eTag)
{
    Internal::RequireArgument(request != nullptr, "request");
    Internal::SetTagHeader(request->Headers(), eTag);
    return request;
}

std::shared_ptr<IHttpDownloadFileRequest> HttpDownloadFileRequestExtensions::IfNonMatch(
    const std::shared_ptr<IHttpDownloadFileRequest>& request, const NullableString& eTag)
{
    Internal::RequireArgument(request != nullptr, "request");
    // Without a tag, an If-None-Match already on the request stays in force.
    if (eTag) Internal::SetTagHeader(request->Headers(), eTag);
    return request;
}

NullableString HttpResponseExtensions::GetHeader(const std::shared_ptr<IHttpResponse>& response, std::string_view key)
{
    Internal::RequireArgument(response != nullptr, "response");
    const auto& headers = response->Headers();
    auto it = headers.find(key);
    // A header that is present but empty gives an empty text, not null.
    return it == headers.end() ? std::nullopt : NullableString(it->second);
}

} // namespace Http
