// The developer's by-hand access to one sheet: a settings record naming a spreadsheet and a
// sheet, with the two operations a tool or the developer menu offers as buttons ("Refresh
// Token", "Access Google Sheet"). The credentials and the tokens are not content: they are
// read from the developer settings outside the package (SheetCredentials) and kept in
// memory only, so a saved record never carries them.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "engine/threading/Task.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Brimrock::Content {

// The caption of a button that runs an operation of the settings record.
struct GoogleApiSheetAccessButtonAttribute {
    GoogleApiSheetAccessButtonAttribute() = default;
    explicit GoogleApiSheetAccessButtonAttribute(std::string name) : Name(std::move(name)) {}
    std::string Name;
};

class GoogleApiSheetAccessSettings final : public Engine::ScriptableObject {
public:
    // Custom fields: the document and the sheet to read.
    std::string googleSheetId;
    int32_t googleSheetGId = 0;
    BRIM_FIELDS(googleSheetId, googleSheetGId)

    // Common fields; those left empty are taken from the developer settings at the first
    // operation. Never saved.
    std::string clientID;
    std::string clientSecret;
    std::string refreshToken;
    std::string accessToken;      // overwritten by RefreshToken
    std::string googleSheetOutput; // overwritten by AccessGoogleSheet

    // accessToken = the renewed token (the empty text when refused). A tool may leave the
    // task alone: a failure is logged when the task is dropped, and the field keeps its value.
    Engine::Task<void> RefreshToken();
    // googleSheetOutput = the sheet's CSV text.
    Engine::Task<void> AccessGoogleSheet();

    struct Button {
        GoogleApiSheetAccessButtonAttribute caption;
        std::function<Engine::Task<void>(GoogleApiSheetAccessSettings&)> run;
    };
    // The two operations with their captions, in the order a tool shows them.
    static const std::vector<Button>& Buttons();

private:
    void LoadCredentialsOnce();
    bool credentialsLoaded_ = false;
};

} // namespace Brimrock::Content
