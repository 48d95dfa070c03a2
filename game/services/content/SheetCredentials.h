// The developer settings of the content spreadsheet: the OAuth 2.0 client credentials,
// the refresh token, the last access token and the document id. They never ship in the
// content: they come from a file of the developer's own in the persistent-data folder,
// readable by its owner only, and from environment variables, which win field by field.
//
//   <persistent data>/spreadsheet_credentials.json   (chmod 600)
//     {"clientID": "...", "clientSecret": "...", "refreshToken": "...",
//      "accessToken": "...", "googleSheetId": "..."}
//   $BRIM_SHEETS_CLIENT_ID  $BRIM_SHEETS_CLIENT_SECRET  $BRIM_SHEETS_REFRESH_TOKEN
//   $BRIM_SHEETS_ACCESS_TOKEN  $BRIM_SHEETS_DOC_ID
//
// Every field is empty when neither gives it. A file that others may read, or that is not
// a JSON object, is ignored with a warning; no log line quotes a value or the file.
#pragma once

#include <string>

namespace Brimrock::Content {

struct SheetCredentials {
    static constexpr const char* FileName = "spreadsheet_credentials.json";

    std::string clientID;
    std::string clientSecret;
    std::string refreshToken;
    std::string accessToken;
    std::string googleSheetId;

    // The file (when usable), then the environment.
    static SheetCredentials Load();
    // <persistent data>/spreadsheet_credentials.json.
    static std::string FilePath();
};

} // namespace Brimrock::Content
