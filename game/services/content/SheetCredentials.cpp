/*
 * Builds a credentials record from two sources in a fixed order: the JSON file first, then the
 * environment variables, which overwrite single fields. A file that cannot be used leaves the
 * fields empty, so the environment alone can still supply them. Nothing is cached, so each Load
 * reads both sources again.
 */
#include "game/services/content/SheetCredentials.h"

#include "engine/content/Json.h"
#include "engine/io/AppPaths.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "framework/common/CustomDebug.h"

#include <cstdlib>
#include <filesystem>

namespace Brimrock::Content {

using Corvel::CustomDebug;

namespace {

void FromEnvironment(const char* name, std::string& field)
{
    const char* value = std::getenv(name);
    // A variable set to empty text counts as unset, so it cannot blank a value that the file gave.
    if (value && *value) field = value;
}

void FromMember(const Engine::Json::Value& object, const char* name, std::string& field)
{
    const auto member = object.find(name);
    // A member of another type, such as a number or null, is skipped without a warning and the
    // field keeps its value.
    if (member != object.end() && member->is_string()) field = member->get<std::string>();
}

void ReadFile(const std::string& path, SheetCredentials& credentials)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Having no file is a normal case, so it returns without a warning, as does a failed status
    // query.
    if (error || !fs::exists(status)) return;
    // Like a private key: a copy others could read may have leaked already, so it is not used.
    const fs::perms open = fs::perms::group_all | fs::perms::others_all;
    // One group or other bit is enough to refuse the file: mode 640 masked with 077 leaves 040 and
    // is ignored, while 600 leaves 0 and passes.
    if ((status.permissions() & open) != fs::perms::none) {
        CustomDebug::LogWarning("[SheetCredentials] " + path +
                                " may be read by other users and is ignored; make it readable by its owner only (chmod 600)");
        return;
    }
    const std::optional<std::string> text = Engine::File::TryReadAllText(path);
    // The parser's own message would quote the text, so it is not passed on.
    const Engine::Json::Value object =
        text ? Engine::Json::Value::parse(*text, nullptr, false) : Engine::Json::Value(Engine::Json::Value::value_t::discarded);
    // A failed read and text that does not parse both arrive here as a discarded value; valid JSON
    // of another kind, such as an array, is caught by the second test.
    if (object.is_discarded() || !object.is_object()) {
        CustomDebug::LogWarning("[SheetCredentials] " + path + " is not a JSON object and is ignored");
        return;
    }
    FromMember(object, "clientID", credentials.clientID);
    FromMember(object, "clientSecret", credentials.clientSecret);
    FromMember(object, "refreshToken", credentials.refreshToken);
    FromMember(object, "accessToken", credentials.accessToken);
    FromMember(object, "googleSheetId", credentials.googleSheetId);
}

} // namespace

std::string SheetCredentials::FilePath() { return Engine::Path::Combine(Engine::AppPaths::PersistentDataPath(), FileName); }

SheetCredentials SheetCredentials::Load()
{
    SheetCredentials credentials;
    ReadFile(FilePath(), credentials);
    // These must follow ReadFile, since the later write wins: a clientID of "a" in the file and
    // "b" in the variable gives "b".
    FromEnvironment("BRIM_SHEETS_CLIENT_ID", credentials.clientID);
    FromEnvironment("BRIM_SHEETS_CLIENT_SECRET", credentials.clientSecret);
    FromEnvironment("BRIM_SHEETS_REFRESH_TOKEN", credentials.refreshToken);
    FromEnvironment("BRIM_SHEETS_ACCESS_TOKEN", credentials.accessToken);
    FromEnvironment("BRIM_SHEETS_DOC_ID", credentials.googleSheetId);
    return credentials;
}

} // namespace Brimrock::Content
